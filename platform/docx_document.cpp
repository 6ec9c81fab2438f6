#include "platform/docx_document.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#include <pugixml.hpp>

#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

constexpr const char *kWordMain = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char *kWordStrict = "http://purl.oclc.org/ooxml/wordprocessingml/main";
constexpr const char *kRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char *kDocumentType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
constexpr const char *kContentTypes = "[Content_Types].xml";
constexpr unsigned kParse = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

std::string utf8(const QString &text)
{
    return text.toStdString();
}

QString qs(const char *text)
{
    return QString::fromUtf8(text);
}

// The text as XML 1.0 can hold it: characters it cannot (control characters other
// than tab and line breaks, unpaired surrogates, U+FFFE and U+FFFF) are dropped.
QString xmlSafe(const QString &text)
{
    QString safe;
    safe.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            safe += c;
            safe += text[++i];
            continue;
        }
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF || (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r'))
            continue;
        safe += c;
    }
    return safe;
}

// The prefix under which the root declares a namespace; none when it does not.
std::optional<std::string> prefixOf(const pugi::xml_node &root, const char *uri)
{
    for (const pugi::xml_attribute &a : root.attributes()) {
        const char *name = a.name();
        if (std::strcmp(a.value(), uri) != 0)
            continue;
        if (std::strcmp(name, "xmlns") == 0)
            return std::string();
        if (std::strncmp(name, "xmlns:", 6) == 0)
            return std::string(name + 6);
    }
    return std::nullopt;
}

const char *localName(const char *name)
{
    const char *colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

QByteArray saveXml(const pugi::xml_document &doc)
{
    struct Writer : pugi::xml_writer {
        QByteArray out;
        void write(const void *data, size_t size) override { out.append(static_cast<const char *>(data), qsizetype(size)); }
    } writer;
    doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.out;
}

} // namespace

struct DocxDocument::Data {
    ZipLimits limits;
    QStringList order;
    QHash<QString, QByteArray> parts;
    QString mainPart;
    pugi::xml_document doc;
    pugi::xml_document contentTypes;
    // Parsed when an edit needs them; written back then.
    pugi::xml_document rels;
    bool relsLoaded = false;
    pugi::xml_document styles;
    bool stylesLoaded = false;
    QString stylesPart;

    // Element names of the document's own prefix.
    std::string prefix;
    std::string body, p, r, t, br, tab, pPr, rPr, tbl, tr, tc, tcPr, trPr, tblPrEx, vMerge, gridSpan, gridBefore,
        bookmarkStart, bookmarkEnd, sectPr, hyperlink, val, id, nameAttr, pStyle, rStyle, tblStyle, style, styleId,
        basedOn, link, next;
    // Rows of each table, as cells are addressed; dropped on every change of rows.
    mutable std::unordered_map<pugi::xml_node_struct *, std::vector<pugi::xml_node>> rowCache;

    void setPrefix(const std::string &pfx)
    {
        prefix = pfx;
        const auto n = [&](const char *local) { return pfx.empty() ? std::string(local) : pfx + ':' + local; };
        body = n("body"), p = n("p"), r = n("r"), t = n("t"), br = n("br"), tab = n("tab"), pPr = n("pPr");
        rPr = n("rPr"), tbl = n("tbl"), tr = n("tr"), tc = n("tc"), tcPr = n("tcPr"), trPr = n("trPr");
        tblPrEx = n("tblPrEx"), vMerge = n("vMerge"), gridSpan = n("gridSpan"), gridBefore = n("gridBefore");
        bookmarkStart = n("bookmarkStart"), bookmarkEnd = n("bookmarkEnd"), sectPr = n("sectPr");
        hyperlink = n("hyperlink"), val = n("val"), id = n("id"), nameAttr = n("name"), pStyle = n("pStyle");
        rStyle = n("rStyle"), tblStyle = n("tblStyle"), style = n("style"), styleId = n("styleId");
        basedOn = n("basedOn"), link = n("link"), next = n("next");
    }

    pugi::xml_node bodyNode() const { return doc.document_element().child(body.c_str()); }

    bool is(const pugi::xml_node &node, const std::string &name) const
    {
        return node.type() == pugi::node_element && name == node.name();
    }

    pugi::xml_node findBookmarkStart(const QString &name) const
    {
        const std::string wanted = utf8(name);
        return doc.find_node([&](const pugi::xml_node &n) {
            return is(n, bookmarkStart) && wanted == n.attribute(nameAttr.c_str()).value();
        });
    }

    pugi::xml_node findBookmarkEnd(const pugi::xml_node &start) const
    {
        const std::string bid = start.attribute(id.c_str()).value();
        // The end follows the start in document order.
        for (pugi::xml_node n = nextInOrder(start, true); n; n = nextInOrder(n, false))
            if (is(n, bookmarkEnd) && bid == n.attribute(id.c_str()).value())
                return n;
        return pugi::xml_node();
    }

    // The next node in document order; with `skipChildren` the node's own
    // descendants are passed over.
    static pugi::xml_node nextInOrder(pugi::xml_node node, bool skipChildren)
    {
        if (!skipChildren && node.first_child())
            return node.first_child();
        while (node && !node.next_sibling())
            node = node.parent();
        return node ? node.next_sibling() : pugi::xml_node();
    }

    static bool isAncestorOf(const pugi::xml_node &maybe, pugi::xml_node node)
    {
        for (node = node.parent(); node; node = node.parent())
            if (node == maybe)
                return true;
        return false;
    }

    pugi::xml_node ancestor(pugi::xml_node node, const std::string &name) const
    {
        for (node = node.parent(); node; node = node.parent())
            if (is(node, name))
                return node;
        return pugi::xml_node();
    }

    // Whether text runs may stand in the node (a paragraph or an element inside one).
    bool holdsRuns(const pugi::xml_node &node) const { return is(node, p) || bool(ancestor(node, p)); }

    // A run of the text, in a copy of the formatting given.
    pugi::xml_node makeRun(pugi::xml_node parent, pugi::xml_node before, const QString &text,
                           const pugi::xml_node &format) const
    {
        pugi::xml_node run = before ? parent.insert_child_before(r.c_str(), before) : parent.append_child(r.c_str());
        if (format)
            run.append_copy(format);
        const QString safe = xmlSafe(text);
        QString piece;
        const auto flush = [&] {
            if (piece.isEmpty())
                return;
            pugi::xml_node tn = run.append_child(t.c_str());
            if (piece.front().isSpace() || piece.back().isSpace())
                tn.append_attribute("xml:space") = "preserve";
            tn.append_child(pugi::node_pcdata).set_value(utf8(piece).c_str());
            piece.clear();
        };
        for (qsizetype i = 0; i < safe.size(); ++i) {
            const QChar c = safe[i];
            if (c == u'\r' || c == u'\n') {
                flush();
                run.append_child(br.c_str());
                if (c == u'\r' && i + 1 < safe.size() && safe[i + 1] == u'\n')
                    ++i;
            } else if (c == u'\t') {
                flush();
                run.append_child(tab.c_str());
            } else {
                piece += c;
            }
        }
        flush();
        return run;
    }

    // The first run inside the node or its descendants.
    pugi::xml_node firstRun(const pugi::xml_node &node) const
    {
        if (is(node, r))
            return node;
        return node.find_node([&](const pugi::xml_node &n) { return is(n, r); });
    }

    // Notes the bookmark marks inside a node about to go: by id, 1 for a start, 2
    // for an end.
    void noteMarks(const pugi::xml_node &node, std::unordered_map<std::string, int> &gone) const
    {
        const auto note = [&](const pugi::xml_node &n) {
            if (is(n, bookmarkStart) || is(n, bookmarkEnd))
                gone[n.attribute(id.c_str()).value()] |= is(n, bookmarkStart) ? 1 : 2;
            return false;
        };
        note(node);
        node.find_node(note);
    }

    // Bookmarks of which only the start or only the end went are removed whole.
    void dropOrphanBookmarks(const std::unordered_map<std::string, int> &gone)
    {
        std::unordered_map<std::string, int> halves;
        for (const auto &[mark, sides] : gone)
            if (sides != 3)
                halves.insert({mark, sides});
        if (halves.empty())
            return;
        std::vector<pugi::xml_node> marks;
        for (pugi::xml_node n = doc.first_child(); n; n = nextInOrder(n, false))
            if ((is(n, bookmarkStart) || is(n, bookmarkEnd)) && halves.count(n.attribute(id.c_str()).value()))
                marks.push_back(n);
        for (pugi::xml_node &n : marks)
            n.parent().remove_child(n);
    }

    const std::vector<pugi::xml_node> &rowsOf(const DocxTable &table) const
    {
        auto found = rowCache.find(table.node);
        if (found != rowCache.end())
            return found->second;
        std::vector<pugi::xml_node> rows;
        for (pugi::xml_node row = pugi::xml_node(table.node).child(tr.c_str()); row; row = row.next_sibling(tr.c_str()))
            rows.push_back(row);
        return rowCache.emplace(table.node, std::move(rows)).first->second;
    }

    pugi::xml_node cellAt(const DocxTable &table, int row, int column) const
    {
        if (!table.node)
            throw DocxError(QStringLiteral("表格不存在"));
        const std::vector<pugi::xml_node> &rows = rowsOf(table);
        if (row >= 1 && row <= int(rows.size())) {
            int n = 0;
            for (pugi::xml_node cell = rows[row - 1].child(tc.c_str()); cell; cell = cell.next_sibling(tc.c_str()))
                if (++n == column)
                    return cell;
        }
        throw DocxError(QStringLiteral("表格中没有第%1行第%2列的单元格").arg(row).arg(column));
    }

    int intAttr(const pugi::xml_node &node, const std::string &child, int fallback) const
    {
        const pugi::xml_node c = node.child(child.c_str());
        return c ? c.attribute(val.c_str()).as_int(fallback) : fallback;
    }

    int span(const pugi::xml_node &cell) const { return qMax(1, intAttr(cell.child(tcPr.c_str()), gridSpan, 1)); }

    int gridStart(const pugi::xml_node &cell) const
    {
        const pugi::xml_node row = cell.parent();
        int g = intAttr(row.child(trPr.c_str()), gridBefore, 0);
        for (pugi::xml_node c = row.child(tc.c_str()); c && c != cell; c = c.next_sibling(tc.c_str()))
            g += span(c);
        return g;
    }

    pugi::xml_node cellAtGrid(const pugi::xml_node &row, int grid) const
    {
        int g = intAttr(row.child(trPr.c_str()), gridBefore, 0);
        for (pugi::xml_node c = row.child(tc.c_str()); c; c = c.next_sibling(tc.c_str())) {
            if (g == grid)
                return c;
            g += span(c);
        }
        return pugi::xml_node();
    }

    // "restart", "continue" or "" for a cell outside vertical merges.
    std::string mergeOf(const pugi::xml_node &cell) const
    {
        const pugi::xml_node merge = cell.child(tcPr.c_str()).child(vMerge.c_str());
        if (!merge)
            return std::string();
        const char *v = merge.attribute(val.c_str()).value();
        return *v ? std::string(v) : std::string("continue");
    }

    void setMerge(pugi::xml_node cell, const char *value) const
    {
        pugi::xml_node props = cell.child(tcPr.c_str());
        if (!value) {
            if (props)
                props.remove_child(vMerge.c_str());
            return;
        }
        if (!props)
            props = cell.prepend_child(tcPr.c_str());
        pugi::xml_node merge = props.child(vMerge.c_str());
        if (!merge)
            merge = props.append_child(vMerge.c_str());
        merge.remove_attribute(val.c_str());
        if (*value)
            merge.append_attribute(val.c_str()) = value;
    }

    void ensureParagraph(pugi::xml_node cell) const
    {
        if (!cell.child(p.c_str()))
            cell.append_child(p.c_str());
    }

    void loadRels()
    {
        if (relsLoaded)
            return;
        relsLoaded = true;
        const QByteArray bytes = parts.value(packageRelsOf(mainPart));
        if (bytes.isEmpty() || !rels.load_buffer(bytes.constData(), size_t(bytes.size()), kParse)) {
            rels.reset();
            pugi::xml_node root = rels.append_child("Relationships");
            root.append_attribute("xmlns") = "http://schemas.openxmlformats.org/package/2006/relationships";
            if (!order.contains(packageRelsOf(mainPart)))
                order.append(packageRelsOf(mainPart));
        }
    }

    void loadStyles()
    {
        if (stylesLoaded)
            return;
        stylesLoaded = true;
        loadRels();
        for (const pugi::xml_node &rel : rels.document_element().children("Relationship")) {
            if (QString::fromUtf8(rel.attribute("Type").value()).endsWith(QLatin1String("/styles")))
                stylesPart = packagePartPath(packageFolderOf(mainPart), qs(rel.attribute("Target").value()));
        }
        const QByteArray bytes = parts.value(stylesPart);
        if (stylesPart.isEmpty() || bytes.isEmpty()
            || !styles.load_buffer(bytes.constData(), size_t(bytes.size()), kParse))
            stylesPart.clear();
    }

    // The relationships of the main part, as they stand.
    pugi::xml_node relsRoot(pugi::xml_document &scratch) const
    {
        if (relsLoaded)
            return rels.document_element();
        const QByteArray bytes = parts.value(packageRelsOf(mainPart));
        scratch.load_buffer(bytes.constData(), size_t(bytes.size()), kParse);
        return scratch.document_element();
    }

    // The styles, as they stand; empty when the document has none.
    pugi::xml_node stylesRoot(pugi::xml_document &scratch) const
    {
        if (stylesLoaded)
            return stylesPart.isEmpty() ? pugi::xml_node() : styles.document_element();
        pugi::xml_document relsScratch;
        for (const pugi::xml_node &rel : relsRoot(relsScratch).children("Relationship")) {
            if (!QString::fromUtf8(rel.attribute("Type").value()).endsWith(QLatin1String("/styles")))
                continue;
            const QByteArray bytes = parts.value(packagePartPath(packageFolderOf(mainPart), qs(rel.attribute("Target").value())));
            if (!bytes.isEmpty() && scratch.load_buffer(bytes.constData(), size_t(bytes.size()), kParse))
                return scratch.document_element();
        }
        return pugi::xml_node();
    }

    // A relationship of another document's main part made here under an id of its
    // own: a link as it is, a part (a picture) copied under a name of its own.
    QString importRelationship(const Data &o, const QString &oldId)
    {
        pugi::xml_document scratch;
        pugi::xml_node source;
        for (const pugi::xml_node &rel : o.relsRoot(scratch).children("Relationship"))
            if (oldId == qs(rel.attribute("Id").value()))
                source = rel;
        if (!source)
            throw DocxError(QStringLiteral("子模板引用的关系%1不存在").arg(oldId));
        loadRels();
        pugi::xml_node root = rels.document_element();
        QSet<QString> ids;
        for (const pugi::xml_node &rel : root.children("Relationship"))
            ids.insert(qs(rel.attribute("Id").value()));
        QString newId;
        for (int n = int(ids.size()) + 1; newId.isEmpty() || ids.contains(newId); ++n)
            newId = QStringLiteral("rIdV%1").arg(n);
        pugi::xml_node added = root.append_copy(source);
        added.attribute("Id").set_value(utf8(newId).c_str());
        if (std::strcmp(source.attribute("TargetMode").value(), "External") == 0)
            return newId;
        const QString sourcePart = packagePartPath(packageFolderOf(o.mainPart), qs(source.attribute("Target").value()));
        if (o.parts.contains(packageRelsOf(sourcePart)))
            throw DocxError(QStringLiteral("子模板中的%1带有自己的关系，无法并入文档").arg(sourcePart));
        if (!o.parts.contains(sourcePart))
            throw DocxError(QStringLiteral("子模板缺少%1").arg(sourcePart));
        const QString folder = packageFolderOf(sourcePart);
        const QString file = sourcePart.mid(folder.isEmpty() ? 0 : folder.size() + 1);
        QString target;
        for (int k = 1; target.isEmpty() || parts.contains(target); ++k)
            target = (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("v%1_").arg(k) + file;
        parts.insert(target, o.parts.value(sourcePart));
        order.append(target);
        const QString mainFolder = packageFolderOf(mainPart);
        const QString relative = !mainFolder.isEmpty() && target.startsWith(mainFolder + u'/')
                                     ? target.mid(mainFolder.size() + 1)
                                     : u'/' + target;
        added.attribute("Target").set_value(utf8(relative).c_str());
        importContentType(o, sourcePart, target);
        return newId;
    }

    void importContentType(const Data &o, const QString &sourcePart, const QString &target)
    {
        pugi::xml_node types = contentTypes.document_element();
        const std::string extension = utf8(target.section(u'.', -1).toLower());
        for (const pugi::xml_node &def : types.children("Default"))
            if (QString::fromUtf8(def.attribute("Extension").value()).toLower() == qs(extension.c_str()))
                return;
        const pugi::xml_node theirs = o.contentTypes.document_element();
        const std::string sourceName = '/' + utf8(sourcePart);
        for (const pugi::xml_node &over : theirs.children("Override")) {
            if (sourceName == over.attribute("PartName").value()) {
                pugi::xml_node added = types.append_copy(over);
                added.attribute("PartName").set_value(('/' + utf8(target)).c_str());
                return;
            }
        }
        for (const pugi::xml_node &def : theirs.children("Default")) {
            if (QString::fromUtf8(def.attribute("Extension").value()).toLower() == qs(extension.c_str())) {
                types.prepend_copy(def);
                return;
            }
        }
    }

    // Styles of another document that the appended text names and this document
    // lacks, with the styles they are based on.
    void importStyles(const Data &o, QSet<QString> wanted)
    {
        if (wanted.isEmpty())
            return;
        loadStyles();
        if (stylesPart.isEmpty())
            return;
        pugi::xml_document scratch;
        const pugi::xml_node theirs = o.stylesRoot(scratch);
        if (!theirs)
            return;
        QSet<QString> ours;
        for (const pugi::xml_node &s : styles.document_element().children(style.c_str()))
            ours.insert(qs(s.attribute(styleId.c_str()).value()));
        QStringList queue(wanted.begin(), wanted.end());
        while (!queue.isEmpty()) {
            const QString wantedId = queue.takeFirst();
            if (wantedId.isEmpty() || ours.contains(wantedId))
                continue;
            ours.insert(wantedId);
            for (const pugi::xml_node &s : theirs.children(style.c_str())) {
                if (wantedId != qs(s.attribute(styleId.c_str()).value()))
                    continue;
                styles.document_element().append_copy(s);
                for (const std::string *ref : {&basedOn, &link, &next})
                    if (const pugi::xml_node c = s.child(ref->c_str()))
                        queue.append(qs(c.attribute(val.c_str()).value()));
                break;
            }
        }
    }
};

DocxDocument::DocxDocument() : d(std::make_unique<Data>()) {}
DocxDocument::DocxDocument(DocxDocument &&) noexcept = default;
DocxDocument &DocxDocument::operator=(DocxDocument &&) noexcept = default;
DocxDocument::~DocxDocument() = default;

DocxDocument DocxDocument::load(const QString &path, const ZipLimits &limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DocxError(QStringLiteral("无法打开Word文档%1").arg(path));
    if (file.size() > limits.maxTotalSize)
        throw DocxError(QStringLiteral("Word文档%1过大").arg(path));
    return fromBytes(file.readAll(), limits, path);
}

DocxDocument DocxDocument::fromBytes(const QByteArray &bytes, const ZipLimits &limits)
{
    return fromBytes(bytes, limits, QStringLiteral("Word文档"));
}

DocxDocument DocxDocument::fromBytes(const QByteArray &bytes, const ZipLimits &limits, const QString &path)
{
    ZipReader reader(limits);
    if (!reader.openBytes(bytes))
        throw DocxError(QStringLiteral("无法读取%1: %2").arg(path, reader.errorString()));
    DocxDocument document;
    Data &d = *document.d;
    d.limits = limits;
    for (const ZipEntryInfo &entry : reader.entries()) {
        if (entry.name.endsWith(u'/'))
            continue; // folders carry nothing
        const std::optional<QByteArray> bytes = reader.read(entry.name);
        if (!bytes)
            throw DocxError(QStringLiteral("无法读取%1: %2").arg(path, reader.errorString()));
        d.order.append(entry.name);
        d.parts.insert(entry.name, *bytes);
    }
    const QByteArray types = d.parts.value(QString::fromLatin1(kContentTypes));
    if (types.isEmpty() || !d.contentTypes.load_buffer(types.constData(), size_t(types.size()), kParse))
        throw DocxError(QStringLiteral("%1不是Word文档").arg(path));
    // The main part is what the package's relationships name as the office document.
    d.mainPart = QStringLiteral("word/document.xml");
    pugi::xml_document packageRels;
    const QByteArray rootRels = d.parts.value(QStringLiteral("_rels/.rels"));
    if (!rootRels.isEmpty() && packageRels.load_buffer(rootRels.constData(), size_t(rootRels.size()), kParse)) {
        for (const pugi::xml_node &rel : packageRels.document_element().children("Relationship"))
            if (QString::fromUtf8(rel.attribute("Type").value()).endsWith(QLatin1String("/officeDocument")))
                d.mainPart = packagePartPath(QString(), qs(rel.attribute("Target").value()));
    }
    const QByteArray main = d.parts.value(d.mainPart);
    const pugi::xml_parse_result parsed = d.doc.load_buffer(main.constData(), size_t(main.size()), kParse);
    if (main.isEmpty() || !parsed)
        throw DocxError(QStringLiteral("%1不是Word文档").arg(path));
    const pugi::xml_node root = d.doc.document_element();
    std::optional<std::string> prefix = prefixOf(root, kWordMain);
    if (!prefix)
        prefix = prefixOf(root, kWordStrict);
    if (!prefix || std::strcmp(localName(root.name()), "document") != 0)
        throw DocxError(QStringLiteral("%1不是Word文档").arg(path));
    d.setPrefix(*prefix);
    if (!d.bodyNode())
        throw DocxError(QStringLiteral("%1不是Word文档").arg(path));
    // A new document from a template is a document, not a template.
    const std::string partName = '/' + utf8(d.mainPart);
    for (pugi::xml_node over : d.contentTypes.document_element().children("Override"))
        if (partName == over.attribute("PartName").value())
            over.attribute("ContentType").set_value(kDocumentType);
    return document;
}

DocxDocument DocxDocument::clone() const
{
    DocxDocument copy;
    Data &c = *copy.d;
    c.limits = d->limits;
    c.order = d->order;
    c.parts = d->parts;
    c.mainPart = d->mainPart;
    c.doc.reset(d->doc);
    c.contentTypes.reset(d->contentTypes);
    if (d->relsLoaded) {
        c.rels.reset(d->rels);
        c.relsLoaded = true;
    }
    if (d->stylesLoaded) {
        c.styles.reset(d->styles);
        c.stylesLoaded = true;
        c.stylesPart = d->stylesPart;
    }
    c.setPrefix(d->prefix);
    return copy;
}

QStringList DocxDocument::bookmarkNames() const
{
    QStringList names;
    for (pugi::xml_node n = d->doc.first_child(); n; n = Data::nextInOrder(n, false))
        if (d->is(n, d->bookmarkStart))
            names.append(qs(n.attribute(d->nameAttr.c_str()).value()));
    return names;
}

bool DocxDocument::hasBookmark(const QString &name) const
{
    return bool(d->findBookmarkStart(name));
}

void DocxDocument::setBookmarkText(const QString &name, const QString &text)
{
    Data &x = *d;
    pugi::xml_node start = x.findBookmarkStart(name);
    if (!start)
        throw DocxError(QStringLiteral("模板中没有书签%1").arg(name));
    pugi::xml_node end = x.findBookmarkEnd(start);
    // Marks between paragraphs are taken into the paragraph next to them.
    if (!x.holdsRuns(start) && x.is(start.next_sibling(), x.p)) {
        pugi::xml_node para = start.next_sibling();
        pugi::xml_node props = para.child(x.pPr.c_str());
        start = props ? para.insert_move_after(start, props) : para.prepend_move(start);
    }
    if (end && !x.holdsRuns(end) && x.is(end.previous_sibling(), x.p))
        end = end.previous_sibling().append_move(end);

    // What lies between the marks goes, apart from the marks of other bookmarks;
    // the first run met gives the new text its formatting.
    pugi::xml_document holder;
    pugi::xml_node format;
    if (end) {
        std::vector<pugi::xml_node> doomed;
        std::unordered_map<std::string, int> gone;
        for (pugi::xml_node n = Data::nextInOrder(start, true); n && n != end;) {
            if (Data::isAncestorOf(n, end)) {
                n = n.first_child();
                continue;
            }
            if (!x.is(n, x.bookmarkStart) && !x.is(n, x.bookmarkEnd)) {
                if (!format) {
                    if (const pugi::xml_node props = x.firstRun(n).child(x.rPr.c_str()))
                        format = holder.append_copy(props);
                }
                x.noteMarks(n, gone);
                doomed.push_back(n);
            }
            n = Data::nextInOrder(n, true);
        }
        for (pugi::xml_node &n : doomed)
            n.parent().remove_child(n);
        // A bookmark over several paragraphs leaves one.
        pugi::xml_node first = x.is(start.parent(), x.p) ? start.parent() : x.ancestor(start, x.p);
        const pugi::xml_node last = x.is(end.parent(), x.p) ? end.parent() : x.ancestor(end, x.p);
        if (first && last && first != last && first.parent() == last.parent()) {
            for (pugi::xml_node c = last.first_child(); c;) {
                const pugi::xml_node following = c.next_sibling();
                if (!x.is(c, x.pPr))
                    first.append_move(c);
                c = following;
            }
            last.parent().remove_child(last);
        }
        x.dropOrphanBookmarks(gone);
    }
    if (!format) {
        for (pugi::xml_node prev = start.previous_sibling(); prev && !format; prev = prev.previous_sibling())
            if (x.is(prev, x.r))
                format = prev.child(x.rPr.c_str());
    }
    if (end && x.holdsRuns(end))
        x.makeRun(end.parent(), end, text, format);
    else if (x.holdsRuns(start))
        x.makeRun(start.parent(), start.next_sibling(), text, format);
    else
        throw DocxError(QStringLiteral("书签%1不在段落中，无法写入").arg(name));
}

DocxCell DocxDocument::bookmarkCell(const QString &name) const
{
    const Data &x = *d;
    const pugi::xml_node start = x.findBookmarkStart(name);
    if (!start)
        throw DocxError(QStringLiteral("模板中没有书签%1").arg(name));
    pugi::xml_node cell = x.is(start.parent(), x.tr) ? start.next_sibling(x.tc.c_str()) : x.ancestor(start, x.tc);
    if (!cell || !x.is(cell.parent(), x.tr) || !x.is(cell.parent().parent(), x.tbl))
        throw DocxError(QStringLiteral("书签%1不在表格中").arg(name));
    const pugi::xml_node row = cell.parent();
    DocxCell found;
    found.table.node = row.parent().internal_object();
    for (pugi::xml_node r = row; r; r = r.previous_sibling(x.tr.c_str()))
        ++found.row;
    for (pugi::xml_node c = cell; c; c = c.previous_sibling(x.tc.c_str()))
        ++found.column;
    return found;
}

void DocxDocument::splitCell(const DocxCell &cell, int rows)
{
    Data &x = *d;
    const pugi::xml_node target = x.cellAt(cell.table, cell.row, cell.column);
    if (rows <= 1)
        return;
    const int grid = x.gridStart(target);
    std::vector<pugi::xml_node> tableRows = x.rowsOf(cell.table);
    const int first = cell.row - 1;
    // The rows the cell spans now.
    int spanned = 1;
    if (x.mergeOf(target) == "restart") {
        while (first + spanned < int(tableRows.size())) {
            const pugi::xml_node below = x.cellAtGrid(tableRows[first + spanned], grid);
            if (!below || x.mergeOf(below) != "continue")
                break;
            ++spanned;
        }
    }
    // Rows added below the last spanned one: there the row's other cells continue
    // vertically, and the split column has cells of its own.
    pugi::xml_node model = tableRows[first + spanned - 1];
    struct Source {
        pugi::xml_node cell;
        bool split;
    };
    std::vector<Source> sources;
    for (pugi::xml_node source = model.child(x.tc.c_str()); source; source = source.next_sibling(x.tc.c_str())) {
        const bool split = x.gridStart(source) == grid;
        if (!split && rows > spanned && x.mergeOf(source).empty())
            x.setMerge(source, "restart");
        sources.push_back({source, split});
    }
    pugi::xml_node after = model;
    for (int added = spanned; added < rows; ++added) {
        pugi::xml_node row = model.parent().insert_child_after(x.tr.c_str(), after);
        for (const char *part : {x.tblPrEx.c_str(), x.trPr.c_str()})
            if (const pugi::xml_node props = model.child(part))
                row.append_copy(props);
        for (const Source &source : sources) {
            pugi::xml_node copy = row.append_child(x.tc.c_str());
            if (const pugi::xml_node props = source.cell.child(x.tcPr.c_str()))
                copy.append_copy(props);
            pugi::xml_node para = copy.append_child(x.p.c_str());
            if (const pugi::xml_node props = source.cell.child(x.p.c_str()).child(x.pPr.c_str()))
                para.append_copy(props);
            x.setMerge(copy, source.split ? nullptr : "");
        }
        after = row;
    }
    x.rowCache.erase(cell.table.node);
    tableRows = x.rowsOf(cell.table);
    // The split column: one cell per row; a cell that spanned more rows than
    // wanted keeps the rest in its last piece.
    for (int i = 0; i < rows && first + i < int(tableRows.size()); ++i) {
        pugi::xml_node piece = x.cellAtGrid(tableRows[first + i], grid);
        if (!piece)
            continue;
        const bool restOfSpan = i == rows - 1 && spanned > rows;
        x.setMerge(piece, restOfSpan ? "restart" : nullptr);
        x.ensureParagraph(piece);
    }
}

void DocxDocument::setCellText(const DocxTable &table, int row, int column, const QString &text)
{
    Data &x = *d;
    pugi::xml_node cell = x.cellAt(table, row, column);
    pugi::xml_node para = cell.child(x.p.c_str());
    pugi::xml_node format;
    if (para)
        format = x.firstRun(para).child(x.rPr.c_str());
    pugi::xml_node keptFormat;
    pugi::xml_document holder;
    if (format)
        keptFormat = holder.append_copy(format);
    // The cell keeps its properties and its first paragraph's; everything else
    // in it is replaced, the bookmarks in it included.
    std::unordered_map<std::string, int> gone;
    for (pugi::xml_node c = cell.first_child(); c;) {
        const pugi::xml_node following = c.next_sibling();
        if (!x.is(c, x.tcPr) && c != para) {
            x.noteMarks(c, gone);
            cell.remove_child(c);
        }
        c = following;
    }
    if (!para)
        para = cell.append_child(x.p.c_str());
    for (pugi::xml_node c = para.first_child(); c;) {
        const pugi::xml_node following = c.next_sibling();
        if (!x.is(c, x.pPr)) {
            x.noteMarks(c, gone);
            para.remove_child(c);
        }
        c = following;
    }
    x.makeRun(para, pugi::xml_node(), text, keptFormat);
    x.dropOrphanBookmarks(gone);
}

QString DocxDocument::cellText(const DocxTable &table, int row, int column) const
{
    const Data &x = *d;
    const pugi::xml_node cell = x.cellAt(table, row, column);
    QString text;
    for (pugi::xml_node n = cell.first_child(); n && n != cell; n = Data::nextInOrder(n, false)) {
        if (!Data::isAncestorOf(cell, n))
            break;
        if (x.is(n, x.t))
            text += qs(n.child_value());
    }
    return text;
}

int DocxDocument::rowCount(const DocxTable &table) const
{
    if (!table.node)
        throw DocxError(QStringLiteral("表格不存在"));
    return int(d->rowsOf(table).size());
}

void DocxDocument::appendDocument(const DocxDocument &other)
{
    Data &x = *d;
    const Data &o = *other.d;
    if (x.prefix != o.prefix)
        throw DocxError(QStringLiteral("子模板与文档的格式不一致，无法合并"));
    pugi::xml_node body = x.bodyNode();
    pugi::xml_node tail = body.last_child();
    if (!x.is(tail, x.sectPr))
        tail = pugi::xml_node();
    // An empty last paragraph is where the appended text goes.
    pugi::xml_node lastPara = tail ? tail.previous_sibling() : body.last_child();
    if (x.is(lastPara, x.p)) {
        bool empty = true;
        for (const pugi::xml_node &c : lastPara.children())
            empty = empty && x.is(c, x.pPr) && !c.child(x.sectPr.c_str());
        if (empty)
            body.remove_child(lastPara);
    }

    // Names and numbers this document uses already.
    QSet<QString> bookmarks;
    long long maxBookmark = -1;
    long long maxDrawing = 0;
    for (pugi::xml_node n = x.doc.first_child(); n; n = Data::nextInOrder(n, false)) {
        if (x.is(n, x.bookmarkStart)) {
            bookmarks.insert(qs(n.attribute(x.nameAttr.c_str()).value()));
            maxBookmark = qMax(maxBookmark, n.attribute(x.id.c_str()).as_llong(-1));
        } else if (n.type() == pugi::node_element && std::strcmp(localName(n.name()), "docPr") == 0) {
            maxDrawing = qMax(maxDrawing, n.attribute("id").as_llong(0));
        }
    }

    std::vector<pugi::xml_node> copied;
    for (pugi::xml_node c = o.bodyNode().first_child(); c; c = c.next_sibling()) {
        if (o.is(c, o.sectPr))
            continue;
        copied.push_back(tail ? body.insert_copy_before(c, tail) : body.append_copy(c));
    }

    const std::optional<std::string> relPrefix = prefixOf(o.doc.document_element(), kRelationships);
    QHash<QString, QString> relIds;
    QSet<QString> usedStyles;
    std::unordered_map<std::string, std::string> bookmarkIds;
    std::vector<pugi::xml_node> removed;
    for (pugi::xml_node top : copied) {
        for (pugi::xml_node n = top; n; n = Data::nextInOrder(n, false)) {
            if (n != top && !Data::isAncestorOf(top, n))
                break;
            if (n.type() != pugi::node_element)
                continue;
            if (x.is(n, x.sectPr) && x.is(n.parent(), x.pPr)) {
                removed.push_back(n); // the text joins this document's section
                continue;
            }
            if (x.is(n, x.bookmarkStart) || x.is(n, x.bookmarkEnd)) {
                const std::string oldId = n.attribute(x.id.c_str()).value();
                if (x.is(n, x.bookmarkStart)) {
                    if (bookmarks.contains(qs(n.attribute(x.nameAttr.c_str()).value()))) {
                        bookmarkIds[oldId] = std::string();
                    } else {
                        bookmarkIds[oldId] = std::to_string(++maxBookmark);
                    }
                }
                const auto mapped = bookmarkIds.find(oldId);
                if (mapped == bookmarkIds.end() || mapped->second.empty())
                    removed.push_back(n);
                else
                    n.attribute(x.id.c_str()).set_value(mapped->second.c_str());
                continue;
            }
            if (std::strcmp(localName(n.name()), "docPr") == 0)
                n.attribute("id").set_value(++maxDrawing);
            if (x.is(n, x.pStyle) || x.is(n, x.rStyle) || x.is(n, x.tblStyle))
                usedStyles.insert(qs(n.attribute(x.val.c_str()).value()));
            std::vector<pugi::xml_attribute> stale;
            for (pugi::xml_attribute a : n.attributes()) {
                const char *local = localName(a.name());
                if (std::strcmp(local, "paraId") == 0 || std::strcmp(local, "textId") == 0) {
                    stale.push_back(a);
                } else if (relPrefix && !relPrefix->empty() && std::strncmp(a.name(), relPrefix->c_str(), relPrefix->size()) == 0
                           && a.name()[relPrefix->size()] == ':') {
                    const QString oldId = qs(a.value());
                    if (!relIds.contains(oldId))
                        relIds.insert(oldId, x.importRelationship(o, oldId));
                    a.set_value(utf8(relIds.value(oldId)).c_str());
                }
            }
            for (const pugi::xml_attribute &a : stale)
                n.remove_attribute(a);
        }
    }
    for (pugi::xml_node &n : removed)
        n.parent().remove_child(n);

    // Namespaces the appended text uses and this document does not declare.
    pugi::xml_node root = x.doc.document_element();
    for (const pugi::xml_attribute &a : o.doc.document_element().attributes())
        if (std::strncmp(a.name(), "xmlns:", 6) == 0 && !root.attribute(a.name()))
            root.append_attribute(a.name()) = a.value();

    x.importStyles(o, usedStyles);
    x.rowCache.clear();
}

QByteArray DocxDocument::documentXml() const
{
    return saveXml(d->doc);
}

QByteArray DocxDocument::toBytes() const
{
    ZipWriter writer;
    const QString relsPart = packageRelsOf(d->mainPart);
    for (const QString &name : d->order) {
        if (name == d->mainPart)
            writer.add(name, saveXml(d->doc));
        else if (name == QLatin1String(kContentTypes))
            writer.add(name, saveXml(d->contentTypes));
        else if (d->relsLoaded && name == relsPart)
            writer.add(name, saveXml(d->rels));
        else if (d->stylesLoaded && !d->stylesPart.isEmpty() && name == d->stylesPart)
            writer.add(name, saveXml(d->styles));
        else
            writer.add(name, d->parts.value(name));
    }
    const QByteArray bytes = writer.toBytes();
    if (bytes.isEmpty())
        throw DocxError(QStringLiteral("无法生成Word文档: %1").arg(writer.errorString()));
    return bytes;
}

void DocxDocument::save(const QString &path) const
{
    const QByteArray bytes = toBytes();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw DocxError(QStringLiteral("无法保存Word文档%1: %2").arg(path, file.errorString()));
}

} // namespace platform
