/*
 * Reads a Word package from a file or bytes into memory, copies it, and writes it back as zip
 * bytes or a file. fromBytes unzips every entry into parts keyed by name, keeps the zip order,
 * parses the content types, finds the main part through the package relationships, and requires
 * its root to be a document in the transitional or strict namespace with a body. toBytes writes
 * the entries in that same order, putting serialised trees (main part, content types, and
 * relationships and styles once loaded) in place of their stored bytes. Every failure throws
 * DocxError with a message naming the path.
 */
#include "platform/docx_document.h"

#include "platform/docx_document_data.h"

#include <QFile>
#include "platform/whole_file.h"

namespace platform {

namespace {

constexpr const char *kWordMain = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char *kWordStrict = "http://purl.oclc.org/ooxml/wordprocessingml/main";
constexpr const char *kDocumentType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
constexpr const char *kContentTypes = "[Content_Types].xml";

// Serialises a tree unindented and in UTF-8, collecting the output in a QByteArray through a
// pugixml writer.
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

DocxDocument::DocxDocument() : d(std::make_unique<Data>()) {}
DocxDocument::DocxDocument(DocxDocument &&) noexcept = default;
DocxDocument &DocxDocument::operator=(DocxDocument &&) noexcept = default;
DocxDocument::~DocxDocument() = default;

DocxDocument DocxDocument::load(const QString &path, const ZipLimits &limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DocxError(QStringLiteral("无法打开Word文档%1").arg(path));
    // The size is checked before readAll, so an over-limit file is never read into memory.
    if (file.size() > limits.maxTotalSize)
        throw DocxError(QStringLiteral("Word文档%1过大").arg(path));
    return fromBytes(file.readAll(), limits, path);
}

DocxDocument DocxDocument::fromBytes(const QByteArray &bytes, const ZipLimits &limits)
{
    return fromBytes(bytes, limits, QStringLiteral("Word文档"));
}

// Here path only names the document in error messages.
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
        // A failed read of any single entry refuses the whole package.
        const std::optional<QByteArray> bytes = reader.read(entry.name);
        if (!bytes)
            throw DocxError(QStringLiteral("无法读取%1: %2").arg(path, reader.errorString()));
        d.order.append(entry.name);
        d.parts.insert(entry.name, *bytes);
    }
    // A missing content types part yields an empty array and is refused the same way as one that
    // does not parse.
    const QByteArray types = d.parts.value(QString::fromLatin1(kContentTypes));
    if (types.isEmpty() || !d.contentTypes.load_buffer(types.constData(), size_t(types.size()), docx::kParse))
        throw DocxError(QStringLiteral("%1不是Word文档").arg(path));
    // The main part is what the package's relationships name as the office document.
    d.mainPart = QStringLiteral("word/document.xml");
    // This default stands when the package relationships are missing, unparsable or name no office
    // document; if several relationships do, the last one's Target wins.
    pugi::xml_document packageRels;
    const QByteArray rootRels = d.parts.value(QStringLiteral("_rels/.rels"));
    if (!rootRels.isEmpty() && packageRels.load_buffer(rootRels.constData(), size_t(rootRels.size()), docx::kParse)) {
        for (const pugi::xml_node &rel : packageRels.document_element().children("Relationship"))
            if (QString::fromUtf8(rel.attribute("Type").value()).endsWith(QLatin1String("/officeDocument")))
                d.mainPart = packagePartPath(QString(), docx::qs(rel.attribute("Target").value()));
    }
    const QByteArray main = d.parts.value(d.mainPart);
    const pugi::xml_parse_result parsed = d.doc.load_buffer(main.constData(), size_t(main.size()), docx::kParse);
    if (main.isEmpty() || !parsed)
        throw DocxError(QStringLiteral("%1不是Word文档").arg(path));
    const pugi::xml_node root = d.doc.document_element();
    // The transitional namespace is tried first, then the strict one; the root's local name must
    // also be "document".
    std::optional<std::string> prefix = docx::prefixOf(root, kWordMain);
    if (!prefix)
        prefix = docx::prefixOf(root, kWordStrict);
    if (!prefix || std::strcmp(docx::localName(root.name()), "document") != 0)
        throw DocxError(QStringLiteral("%1不是Word文档").arg(path));
    // The body is looked for only after the prefix is set; a document without one is refused.
    d.setPrefix(*prefix);
    if (!d.bodyNode())
        throw DocxError(QStringLiteral("%1不是Word文档").arg(path));
    // A new document from a template is a document, not a template.
    const std::string partName = '/' + docx::utf8(d.mainPart);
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
    // reset copies each tree deeply, so edits to the copy leave this document unchanged;
    // relationships and styles are copied only when loaded, leaving the copy's flags false
    // otherwise.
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

QByteArray DocxDocument::documentXml() const
{
    return saveXml(d->doc);
}

QByteArray DocxDocument::toBytes() const
{
    ZipWriter writer;
    const QString relsPart = packageRelsOf(d->mainPart);
    // Walking order rather than the parts hash keeps the entries in their original zip order.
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
    // An empty result from the zip writer counts as failure.
    if (bytes.isEmpty())
        throw DocxError(QStringLiteral("无法生成Word文档: %1").arg(writer.errorString()));
    return bytes;
}

void DocxDocument::save(const QString &path) const
{
    // The bytes are built completely before the file is opened, so a failure in toBytes leaves the
    // target file untouched.
    const QByteArray bytes = toBytes();
    WholeFileWriter file(path);
    if (!file.open() || !file.write(bytes) || !file.commit())
        throw DocxError(QStringLiteral("无法保存Word文档%1: %2").arg(path, file.reason()));
}

} // namespace platform
