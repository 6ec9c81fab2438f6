#include "runtime/enciphered_transfer_reader.h"

#include "core/xml_chars.h"
#include "core/xml_doc.h"
#include "platform/codepage.h"

#include <QIODevice>

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace export_document {

using namespace frame;

namespace {

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

FileReader::FileReader(QIODevice &in, const ExportKey &key)
    : in_(in), schedule_(DesKeySchedule(key.data(), DesDecrypt)), total_(in.size() - in.pos())
{
    crc_ = crc32(0L, Z_NULL, 0);
    foreign_ = total_ < 2;
}

bool FileReader::Next(QByteArray &out)
{
    if (foreign_ || read_ >= total_)
        return false;
    constexpr qint64 kPiece = qint64(1) << 16; // whole blocks, so that blocks never straddle pieces
    const qint64 start = read_;
    const qint64 size = std::min(kPiece, total_ - start);
    const qsizetype at = out.size();
    out.resize(at + size);
    char *piece = out.data() + at;
    if (in_.read(piece, size) != size) {
        out.truncate(at);
        foreign_ = true;
        return false;
    }
    read_ += size;
    const qint64 blocks = (std::min(read_, total_ / 8 * 8) - start) / 8;
    auto *data = reinterpret_cast<std::uint8_t *>(piece);
    DesEcb(std::size_t(std::max<qint64>(blocks, 0)), data, schedule_, data);
    // The text ends at the two zero bytes that end the file, and nowhere before.
    const qint64 documentEnd = total_ - 2;
    const qint64 text = std::clamp<qint64>(documentEnd - start, 0, size);
    if (std::memchr(piece, 0, size_t(text)) != nullptr) {
        foreign_ = true;
        out.truncate(at);
        return false;
    }
    for (qint64 i = text; i < size; ++i)
        foreign_ = foreign_ || piece[i] != '\0';
    if (head_.size() < kBodyStart)
        head_.append(piece, std::min<qint64>(kBodyStart - head_.size(), text));
    const qint64 bodyFrom = std::max<qint64>(start, kBodyStart);
    const qint64 bodyTo = std::min<qint64>(start + text, documentEnd - kRootEndLength);
    if (bodyTo > bodyFrom)
        crc_ = crc32(crc_, reinterpret_cast<const Bytef *>(piece + (bodyFrom - start)), uInt(bodyTo - bodyFrom));
    tail_.append(piece, text);
    if (tail_.size() > kRootEndLength)
        tail_.remove(0, tail_.size() - kRootEndLength);
    out.truncate(at + text);
    return !foreign_;
}

bool FileReader::Whole() const
{
    if (foreign_ || read_ != total_)
        return false;
    if (!head_.startsWith(kDigestStart))
        return true;
    return total_ - 2 >= kBodyStart + kRootEndLength && head_.mid(kBodyStart - 2, 2) == kDigestEnd
           && tail_ == kRootEnd
           && QByteArray::number(qulonglong(crc_), 16).rightJustified(kDigestLength, '0')
                  == head_.mid(kDigestStartLength, kDigestLength).toLower();
}

void FileReader::Drain()
{
    QByteArray sink;
    while (Next(sink))
        sink.clear();
}

bool FileReader::StartsWithDigest() const
{
    return head_.startsWith(kDigestStart);
}

bool DecodeText(const char *bytes, qsizetype n, QString *text)
{
    *text = platform::fromCodePage936(QByteArray::fromRawData(bytes, n));
    return !text->contains(QChar::ReplacementCharacter);
}

const QString *FindValue(const RowValues &row, const QString &name)
{
    for (const auto &[element, text] : row)
        if (element == name)
            return &text;
    return nullptr;
}

// Reads more of the file; false at its end. Positions stay valid.
bool DocumentReader::More()
{
    return file_.Next(buffer_);
}

// Drops what is no longer needed (between items only).
void DocumentReader::Compact()
{
    const qsizetype keep = fragment_ >= 0 ? fragment_ : at_;
    if (keep < (qsizetype(1) << 20) || keep < buffer_.size() / 2)
        return;
    buffer_.remove(0, keep);
    at_ -= keep;
    if (fragment_ >= 0)
        fragment_ -= keep;
}

// Where `what` next stands at or after `from`, reading on as needed; -1 at the end.
qsizetype DocumentReader::Find(QByteArrayView what, qsizetype from)
{
    for (;;) {
        const qsizetype found = buffer_.indexOf(what, from);
        if (found >= 0)
            return found;
        from = std::max(from, buffer_.size() - what.size() + 1);
        if (!More())
            return -1;
    }
}

bool DocumentReader::Starts(const char *what)
{
    const QByteArrayView wanted(what);
    while (buffer_.size() - at_ < wanted.size() && More()) {
    }
    return QByteArrayView(buffer_).sliced(at_).startsWith(wanted);
}

// The '>' that ends the tag starting at at_, quoted attribute values passed
// over; -1 when the file ends first or another tag opens.
qsizetype DocumentReader::TagEnd()
{
    char quote = 0;
    for (qsizetype i = at_ + 1;; ++i) {
        if (i >= buffer_.size() && !More())
            return -1;
        const char c = buffer_[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        } else if (c == '<') {
            return -1;
        }
    }
}

// Moves past the next `close` at or after `from`.
bool DocumentReader::SkipPast(QByteArrayView close, qsizetype from)
{
    const qsizetype end = Find(close, from);
    at_ = end + close.size();
    return end >= 0;
}

// An element of the bytes [from, to) parsed on its own; `close` is added
// when they hold only its start tag.
bool DocumentReader::Parse(qsizetype from, qsizetype to, const QString &name, const QString &close, CXmlDoc &doc)
{
    QString text;
    return DecodeText(buffer_.constData() + from, to - from, &text) && doc.SetDocText(text + close)
           && doc.FindElement(name);
}

// A whole FIELD or ROW.
DocumentReader::Item DocumentReader::Fragment(qsizetype from, qsizetype to)
{
    CXmlDoc doc;
    const bool field = buffer_[from + 1] == 'F';
    if (!Parse(from, to, field ? QStringLiteral("FIELD") : QStringLiteral("ROW"), QString(), doc))
        return Bad;
    if (field) {
        // The first FIELD of a LIST names its columns.
        if (fieldSeen_)
            return Again;
        fieldSeen_ = true;
        Columns.clear();
        while (doc.FindChildElement(QStringLiteral("COL")))
            Columns << doc.GetChildText();
        return Field;
    }
    Values.clear();
    while (doc.FindChildElement(QString())) {
        QString name = doc.GetTagNameAt(doc.ChildPos()).toUpper();
        if (!FindValue(Values, name))
            Values.append({std::move(name), doc.GetChildText()});
    }
    return Row;
}

// A start tag from `from` to at_: the root's, a LIST's, or one inside them.
DocumentReader::Item DocumentReader::StartTag(qsizetype from, const QByteArray &name, bool empty)
{
    const qsizetype depth = open_.size();
    if (fragment_ < 0 && depth == 2 && open_[1] == "LIST" && (name == "FIELD" || name == "ROW")) {
        if (name == "ROW" && !fieldSeen_)
            return Bad; // the columns come first
        if (empty)
            return Fragment(from, at_);
        fragment_ = from;
    }
    if (!empty)
        open_.append(name);
    if (depth > 1 || (depth == 1 && name != "LIST"))
        return Again;
    if (depth == 0 && (rootSeen_ || name != "Contents"))
        return Bad;
    CXmlDoc doc;
    const QString tag = QString::fromLatin1(name);
    if (!Parse(from, at_, tag, empty ? QString() : QStringLiteral("</%1>").arg(tag), doc))
        return Bad;
    if (depth == 0) {
        rootSeen_ = true;
        // A root that names a digest it did not pass is no file of ours.
        if (!file_.StartsWithDigest() && !doc.GetAttributeAt(doc.CurrentPos(), QStringLiteral("Digest")).isEmpty())
            return Bad;
        return Again;
    }
    Table = doc.GetAttributeAt(doc.CurrentPos(), QStringLiteral("Name"));
    Columns.clear();
    fieldSeen_ = false;
    return List;
}

DocumentReader::Item DocumentReader::Next()
{
    for (;;) {
        Compact();
        const qsizetype lt = Find("<", at_);
        const qsizetype textEnd = lt < 0 ? buffer_.size() : lt;
        // Text between the elements read here: only spaces outside the root,
        // and in any case text of the code page (a row's own is read with it).
        if (fragment_ < 0) {
            for (qsizetype i = at_; i < textEnd; ++i) {
                const char c = buffer_[i];
                if (open_.isEmpty() && !IsXmlSpace(c))
                    return Bad;
                QString ignored;
                if (uchar(c) >= 0x80 && !DecodeText(buffer_.constData() + i, textEnd - i, &ignored))
                    return Bad;
                if (uchar(c) >= 0x80)
                    break;
            }
        }
        at_ = textEnd;
        if (lt < 0)
            return open_.isEmpty() && rootSeen_ ? End : Bad;
        if (Starts("<!--")) {
            if (!SkipPast("-->", at_ + 4))
                return Bad;
        } else if (Starts("<![CDATA[")) {
            if (open_.isEmpty() || !SkipPast("]]>", at_ + 9))
                return Bad;
        } else if (Starts("<!")) {
            // A document type, before the root only, with its internal subset.
            const qsizetype gt = Find(">", at_);
            if (rootSeen_ || gt < 0)
                return Bad;
            const qsizetype subset = buffer_.indexOf('[', at_);
            if (subset >= 0 && subset < gt) {
                const qsizetype close = Find("]", subset);
                if (close < 0 || !SkipPast(">", close))
                    return Bad;
            } else {
                at_ = gt + 1;
            }
        } else if (Starts("<?")) {
            if (!SkipPast("?>", at_ + 2))
                return Bad;
        } else if (Starts("</")) {
            const qsizetype gt = Find(">", at_);
            if (gt < 0 || open_.isEmpty() || buffer_.mid(at_ + 2, gt - at_ - 2).trimmed() != open_.last())
                return Bad;
            open_.removeLast();
            at_ = gt + 1;
            if (fragment_ >= 0 && open_.size() == 2) {
                const qsizetype from = fragment_;
                fragment_ = -1;
                if (const Item item = Fragment(from, at_); item != Again)
                    return item;
            }
        } else {
            const qsizetype gt = TagEnd();
            if (gt < 0)
                return Bad;
            qsizetype nameEnd = at_ + 1;
            while (nameEnd < gt && !xmlchars::endsName(char16_t(uchar(buffer_[nameEnd]))))
                ++nameEnd;
            const QByteArray name = buffer_.mid(at_ + 1, nameEnd - at_ - 1);
            if (name.isEmpty() || !xmlchars::opensStartTag(char16_t(uchar(name[0]))))
                return Bad;
            const qsizetype from = at_;
            at_ = gt + 1;
            if (const Item item = StartTag(from, name, buffer_[gt - 1] == '/'); item != Again)
                return item;
        }
    }
}

} // namespace export_document
