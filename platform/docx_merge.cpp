/*
 * Appends another document's body to this one and brings along what the copied XML refers to.
 * appendDocument copies the body and renumbers bookmark and drawing ids. For each relationship
 * attribute it calls importRelationship, which copies the relationship and, for an internal
 * target, the part and its content type. At the end, importStyles copies the styles the copied
 * text names. This document's relationships and styles are parsed on first need by loadRels and
 * loadStyles and kept in Data, while the other document's are only read, through relsRoot and
 * stylesRoot, into scratch documents.
 */
#include "platform/docx_document.h"

#include "platform/docx_document_data.h"

// Appending one document at the end of another, with the relationships, parts,
// content types and styles the appended text needs.

namespace platform {

namespace {

// Relationship ids in the main part are attributes in this namespace; its prefix in the other
// document marks the attributes whose values must be remapped.
constexpr const char *kRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

} // namespace

void DocxDocument::Data::loadRels()
{
    // Runs once; later calls keep the tree as it has been edited.
    if (relsLoaded)
        return;
    relsLoaded = true;
    const QByteArray bytes = parts.value(packageRelsOf(mainPart));
    // A relationships part that is missing or cannot be parsed is replaced by an empty
    // Relationships root, and its part name is added to order if absent.
    if (bytes.isEmpty() || !rels.load_buffer(bytes.constData(), size_t(bytes.size()), docx::kParse)) {
        rels.reset();
        pugi::xml_node root = rels.append_child("Relationships");
        root.append_attribute("xmlns") = "http://schemas.openxmlformats.org/package/2006/relationships";
        if (!order.contains(packageRelsOf(mainPart)))
            order.append(packageRelsOf(mainPart));
    }
}

void DocxDocument::Data::loadStyles()
{
    if (stylesLoaded)
        return;
    stylesLoaded = true;
    // Finds the styles part through the main part's relationships; when several relationships
    // match, the last one wins.
    loadRels();
    for (const pugi::xml_node &rel : rels.document_element().children("Relationship")) {
        if (QString::fromUtf8(rel.attribute("Type").value()).endsWith(QLatin1String("/styles")))
            stylesPart = packagePartPath(packageFolderOf(mainPart), docx::qs(rel.attribute("Target").value()));
    }
    const QByteArray bytes = parts.value(stylesPart);
    // A cleared stylesPart means there are no styles to edit, and importStyles then does nothing.
    if (stylesPart.isEmpty() || bytes.isEmpty()
        || !styles.load_buffer(bytes.constData(), size_t(bytes.size()), docx::kParse))
        stylesPart.clear();
}

// The relationships of the main part, as they stand.
pugi::xml_node DocxDocument::Data::relsRoot(pugi::xml_document &scratch) const
{
    // Once this document's relationships are loaded, the live tree is returned, so ids added by
    // imports are seen. Otherwise the part is parsed into scratch, which must outlive the returned
    // node.
    if (relsLoaded)
        return rels.document_element();
    const QByteArray bytes = parts.value(packageRelsOf(mainPart));
    // A failed parse leaves an empty root, whose children loop then runs zero times.
    scratch.load_buffer(bytes.constData(), size_t(bytes.size()), docx::kParse);
    return scratch.document_element();
}

// The styles, as they stand; empty when the document has none.
pugi::xml_node DocxDocument::Data::stylesRoot(pugi::xml_document &scratch) const
{
    if (stylesLoaded)
        return stylesPart.isEmpty() ? pugi::xml_node() : styles.document_element();
    pugi::xml_document relsScratch;
    for (const pugi::xml_node &rel : relsRoot(relsScratch).children("Relationship")) {
        if (!QString::fromUtf8(rel.attribute("Type").value()).endsWith(QLatin1String("/styles")))
            continue;
        const QByteArray bytes = parts.value(packagePartPath(packageFolderOf(mainPart), docx::qs(rel.attribute("Target").value())));
        // Returns the first styles relationship whose part is present and parses.
        if (!bytes.isEmpty() && scratch.load_buffer(bytes.constData(), size_t(bytes.size()), docx::kParse))
            return scratch.document_element();
    }
    return pugi::xml_node();
}

// A relationship of another document's main part made here under an id of its
// own: a link as it is, a part (a picture) copied under a name of its own.
QString DocxDocument::Data::importRelationship(const Data &o, const QString &oldId)
{
    pugi::xml_document scratch;
    pugi::xml_node source;
    // When several relationships share the id, the last one is taken.
    for (const pugi::xml_node &rel : o.relsRoot(scratch).children("Relationship"))
        if (oldId == docx::qs(rel.attribute("Id").value()))
            source = rel;
    if (!source)
        throw DocxError(QStringLiteral("子模板引用的关系%1不存在").arg(oldId));
    loadRels();
    pugi::xml_node root = rels.document_element();
    QSet<QString> ids;
    for (const pugi::xml_node &rel : root.children("Relationship"))
        ids.insert(docx::qs(rel.attribute("Id").value()));
    QString newId;
    // For example, with 5 ids already here, the first candidate is rIdV6, and n rises until an id
    // is free.
    for (int n = int(ids.size()) + 1; newId.isEmpty() || ids.contains(newId); ++n)
        newId = QStringLiteral("rIdV%1").arg(n);
    pugi::xml_node added = root.append_copy(source);
    added.attribute("Id").set_value(docx::utf8(newId).c_str());
    // External targets such as links need no part copied.
    if (std::strcmp(source.attribute("TargetMode").value(), "External") == 0)
        return newId;
    const QString sourcePart = packagePartPath(packageFolderOf(o.mainPart), docx::qs(source.attribute("Target").value()));
    // A part that has relationships of its own is refused, and so is a part missing from the other
    // package; both throw DocxError.
    if (o.parts.contains(packageRelsOf(sourcePart)))
        throw DocxError(QStringLiteral("子模板中的%1带有自己的关系，无法并入文档").arg(sourcePart));
    if (!o.parts.contains(sourcePart))
        throw DocxError(QStringLiteral("子模板缺少%1").arg(sourcePart));
    const QString folder = packageFolderOf(sourcePart);
    const QString file = sourcePart.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    QString target;
    // For example, media/image1.png is copied as media/v1_image1.png, or as v2_ and so on when
    // that name is taken.
    for (int k = 1; target.isEmpty() || parts.contains(target); ++k)
        target = (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("v%1_").arg(k) + file;
    parts.insert(target, o.parts.value(sourcePart));
    order.append(target);
    // The target is written relative to the main part's folder when the copy lies under it, and
    // otherwise as an absolute part name starting with '/'.
    const QString mainFolder = packageFolderOf(mainPart);
    const QString relative = !mainFolder.isEmpty() && target.startsWith(mainFolder + u'/')
                                 ? target.mid(mainFolder.size() + 1)
                                 : u'/' + target;
    added.attribute("Target").set_value(docx::utf8(relative).c_str());
    importContentType(o, sourcePart, target);
    return newId;
}

void DocxDocument::Data::importContentType(const Data &o, const QString &sourcePart, const QString &target)
{
    pugi::xml_node types = contentTypes.document_element();
    // A Default here for the copy's extension already covers it, so nothing is added.
    const std::string extension = docx::utf8(target.section(u'.', -1).toLower());
    for (const pugi::xml_node &def : types.children("Default"))
        if (QString::fromUtf8(def.attribute("Extension").value()).toLower() == docx::qs(extension.c_str()))
            return;
    const pugi::xml_node theirs = o.contentTypes.document_element();
    const std::string sourceName = '/' + docx::utf8(sourcePart);
    // Otherwise, an Override for the source part is copied under the new name; failing that, the
    // other document's Default for the extension is copied. When neither exists, nothing is added.
    for (const pugi::xml_node &over : theirs.children("Override")) {
        if (sourceName == over.attribute("PartName").value()) {
            pugi::xml_node added = types.append_copy(over);
            added.attribute("PartName").set_value(('/' + docx::utf8(target)).c_str());
            return;
        }
    }
    for (const pugi::xml_node &def : theirs.children("Default")) {
        if (QString::fromUtf8(def.attribute("Extension").value()).toLower() == docx::qs(extension.c_str())) {
            types.prepend_copy(def);
            return;
        }
    }
}

// Styles of another document that the appended text names and this document
// lacks, with the styles they are based on.
void DocxDocument::Data::importStyles(const Data &o, QSet<QString> wanted)
{
    // With no styles wanted, nothing is loaded or changed.
    if (wanted.isEmpty())
        return;
    loadStyles();
    // Without a styles part here, nothing is imported.
    if (stylesPart.isEmpty())
        return;
    pugi::xml_document scratch;
    const pugi::xml_node theirs = o.stylesRoot(scratch);
    if (!theirs)
        return;
    QSet<QString> ours;
    for (const pugi::xml_node &s : styles.document_element().children(style.c_str()))
        ours.insert(docx::qs(s.attribute(styleId.c_str()).value()));
    // Works breadth first over the wanted ids. Each id goes into ours before it is copied, so a
    // style is copied at most once, and cycles through basedOn, link or next come to an end.
    QStringList queue(wanted.begin(), wanted.end());
    while (!queue.isEmpty()) {
        const QString wantedId = queue.takeFirst();
        // Empty ids and ids this document already has are skipped, so this document's own
        // definitions win.
        if (wantedId.isEmpty() || ours.contains(wantedId))
            continue;
        ours.insert(wantedId);
        for (const pugi::xml_node &s : theirs.children(style.c_str())) {
            if (wantedId != docx::qs(s.attribute(styleId.c_str()).value()))
                continue;
            styles.document_element().append_copy(s);
            // The styles it refers to through basedOn, link or next are queued as well.
            for (const std::string *ref : {&basedOn, &link, &next})
                if (const pugi::xml_node c = s.child(ref->c_str()))
                    queue.append(docx::qs(c.attribute(val.c_str()).value()));
            break;
        }
    }
}

void DocxDocument::appendDocument(const DocxDocument &other)
{
    Data &x = *d;
    const Data &o = *other.d;
    // Element names are compared as strings that include this document's prefix, so both documents
    // must use the same prefix.
    if (x.prefix != o.prefix)
        throw DocxError(QStringLiteral("子模板与文档的格式不一致，无法合并"));
    pugi::xml_node body = x.bodyNode();
    pugi::xml_node tail = body.last_child();
    // tail is the body's closing sectPr, before which the copied content is inserted.
    if (!x.is(tail, x.sectPr))
        tail = pugi::xml_node();
    // An empty last paragraph is where the appended text goes.
    pugi::xml_node lastPara = tail ? tail.previous_sibling() : body.last_child();
    // A paragraph counts as empty when it has only pPr children and none of them holds a sectPr; a
    // paragraph with no children counts as empty too.
    if (x.is(lastPara, x.p)) {
        bool empty = true;
        for (const pugi::xml_node &c : lastPara.children())
            empty = empty && x.is(c, x.pPr) && !c.child(x.sectPr.c_str());
        if (empty)
            body.remove_child(lastPara);
    }

    // Names and numbers this document uses already.
    QSet<QString> bookmarks;
    // maxBookmark starts at -1, so the first new id is 0 when this document has no bookmarks.
    long long maxBookmark = -1;
    long long maxDrawing = 0;
    for (pugi::xml_node n = x.doc.first_child(); n; n = Data::nextInOrder(n, false)) {
        if (x.is(n, x.bookmarkStart)) {
            bookmarks.insert(docx::qs(n.attribute(x.nameAttr.c_str()).value()));
            maxBookmark = qMax(maxBookmark, n.attribute(x.id.c_str()).as_llong(-1));
        } else if (n.type() == pugi::node_element && std::strcmp(docx::localName(n.name()), "docPr") == 0) {
            maxDrawing = qMax(maxDrawing, n.attribute("id").as_llong(0));
        }
    }

    std::vector<pugi::xml_node> copied;
    // The other body's closing sectPr is not copied, so this document's section stays.
    for (pugi::xml_node c = o.bodyNode().first_child(); c; c = c.next_sibling()) {
        if (o.is(c, o.sectPr))
            continue;
        copied.push_back(tail ? body.insert_copy_before(c, tail) : body.append_copy(c));
    }

    const std::optional<std::string> relPrefix = docx::prefixOf(o.doc.document_element(), kRelationships);
    QHash<QString, QString> relIds;
    QSet<QString> usedStyles;
    std::unordered_map<std::string, std::string> bookmarkIds;
    std::vector<pugi::xml_node> removed;
    // Each copied top node's subtree is walked, and the walk stops as soon as nextInOrder leaves
    // it.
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
                // A start whose name exists here maps to an empty id, so it and its end are
                // removed; other starts get the next free id. An end whose start was not met is
                // removed too.
                if (x.is(n, x.bookmarkStart)) {
                    if (bookmarks.contains(docx::qs(n.attribute(x.nameAttr.c_str()).value()))) {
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
            // Drawing ids are numbered on from the highest docPr id here.
            if (std::strcmp(docx::localName(n.name()), "docPr") == 0)
                n.attribute("id").set_value(++maxDrawing);
            if (x.is(n, x.pStyle) || x.is(n, x.rStyle) || x.is(n, x.tblStyle))
                usedStyles.insert(docx::qs(n.attribute(x.val.c_str()).value()));
            std::vector<pugi::xml_attribute> stale;
            for (pugi::xml_attribute a : n.attributes()) {
                const char *local = docx::localName(a.name());
                // paraId and textId attributes are removed from every copied element.
                if (std::strcmp(local, "paraId") == 0 || std::strcmp(local, "textId") == 0) {
                    stale.push_back(a);
                } else if (relPrefix && !relPrefix->empty() && std::strncmp(a.name(), relPrefix->c_str(), relPrefix->size()) == 0
                           && a.name()[relPrefix->size()] == ':') {
                    const QString oldId = docx::qs(a.value());
                    if (!relIds.contains(oldId))
                        relIds.insert(oldId, x.importRelationship(o, oldId));
                    a.set_value(docx::utf8(relIds.value(oldId)).c_str());
                }
            }
            for (const pugi::xml_attribute &a : stale)
                n.remove_attribute(a);
        }
    }
    // Removals wait until the walk is done, so it never continues from a detached node.
    for (pugi::xml_node &n : removed)
        n.parent().remove_child(n);

    // Namespaces the appended text uses and this document does not declare.
    pugi::xml_node root = x.doc.document_element();
    // Prefixes declared on the other root but not here are copied, so the copied elements stay
    // bound. A prefix this root already declares is left as it is, even when its URI differs.
    for (const pugi::xml_attribute &a : o.doc.document_element().attributes())
        if (std::strncmp(a.name(), "xmlns:", 6) == 0 && !root.attribute(a.name()))
            root.append_attribute(a.name()) = a.value();

    x.importStyles(o, usedStyles);
    // The row cache and the bookmark index are dropped because tables and bookmarks were added.
    x.rowCache.clear();
    x.forgetBookmarks();
}

} // namespace platform
