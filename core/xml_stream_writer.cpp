#include "core/xml_stream_writer.h"

#include "core/xml_escape.h"
#include "platform/huge_pages.h"
#include "platform/plain_utf8.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

inline bool isTextSpecial(char c)
{
    return c == '<' || c == '&' || c == '>';
}

// Whether any byte of the word is `c`.
bool hasByte(std::uint64_t word, unsigned char c)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const std::uint64_t x = word ^ (kOnes * c);
    return ((x - kOnes) & ~x & kHighs) != 0;
}

// An ASCII byte other than < & >.
bool plainAscii(char c)
{
    return !(c & 0x80) && !isTextSpecial(c);
}

// Eight such bytes.
bool plainAsciiWord(std::uint64_t word)
{
    return !(word & 0x8080808080808080ull) && !hasByte(word, '<') && !hasByte(word, '&') && !hasByte(word, '>');
}

// Four bytes spread to four 16-bit units, the first byte lowest.
std::uint64_t spreadBytes(std::uint32_t four)
{
    std::uint64_t x = four;
    x = (x | x << 16) & 0x0000FFFF0000FFFFull;
    return (x | x << 8) & 0x00FF00FF00FF00FFull;
}

// Names and line breaks are a few units long: copied here rather than by a
// call of the library's.
char16_t *writeUnits(char16_t *dst, QStringView units)
{
    const char16_t *src = units.utf16();
    for (qsizetype i = 0, n = units.size(); i < n; ++i)
        dst[i] = src[i];
    return dst + units.size();
}

} // namespace

XmlStreamWriter::XmlStreamWriter(const QString &root)
{
    if (char16_t *dst = Extend(1 + root.size())) {
        *dst++ = u'<';
        writeUnits(dst, root);
    }
    open_.push_back({root, false});
}

char16_t *XmlStreamWriter::Extend(qsizetype units)
{
    // One resize per piece of markup: a row of a large document is a handful
    // of them, where appending each part costs a call of its own. The room is
    // counted in the request's memory before the text grows; a document that
    // would not fit writes nothing more.
    const qsizetype at = text_.size();
    if (refused_ || !room_.Ensure(text_, at + units)) {
        refused_ = true;
        return nullptr;
    }
    text_.resize(at + units);
    return reinterpret_cast<char16_t *>(text_.data()) + at;
}

bool XmlStreamWriter::OpenContent()
{
    Open &parent = open_.back();
    if (!parent.hasContent) {
        char16_t *dst = Extend(1 + kXmlLineBreak.size());
        if (!dst)
            return false;
        *dst++ = u'>';
        writeUnits(dst, kXmlLineBreak);
        parent.hasContent = true;
    }
    return true;
}

void XmlStreamWriter::BeginElement(QStringView name)
{
    if (OpenContent()) {
        if (char16_t *dst = Extend(1 + name.size())) {
            *dst++ = u'<';
            writeUnits(dst, name);
        }
    }
    open_.push_back({closed_ == name ? std::move(closed_) : name.toString(), false});
}

void XmlStreamWriter::BeginElement(QStringView name, QStringView attribute, QStringView value)
{
    if (attribute.isEmpty()) {
        BeginElement(name);
        return;
    }
    if (OpenContent()) {
        // The start tag of an element without text, less its "/>".
        const qsizetype units = XmlElementSize(name, QStringView(), attribute, value) - 2;
        if (char16_t *dst = Extend(units + 2)) {
            dst = XmlWriteElement(dst, name, QStringView(), attribute, value) - 2;
            text_.resize(dst - reinterpret_cast<const char16_t *>(text_.constData()));
        }
    }
    open_.push_back({name.toString(), false});
}

qsizetype XmlStreamWriter::Mark()
{
    OpenContent();
    return text_.size();
}

void XmlStreamWriter::Truncate(qsizetype mark)
{
    if (mark >= 0 && mark < text_.size())
        text_.resize(mark);
}

bool XmlStreamWriter::MakeRoom(qsizetype units, QString *refusal)
{
    return !refused_ && room_.Hold(text_, text_.size() + units, refusal);
}

void XmlStreamWriter::EndElement()
{
    if (open_.empty())
        return;
    const Open &element = open_.back();
    if (element.hasContent) {
        if (char16_t *dst = Extend(3 + element.name.size() + kXmlLineBreak.size())) {
            *dst++ = u'<';
            *dst++ = u'/';
            dst = writeUnits(dst, element.name);
            *dst++ = u'>';
            writeUnits(dst, kXmlLineBreak);
        }
    } else if (char16_t *dst = Extend(2 + kXmlLineBreak.size())) {
        *dst++ = u'/';
        *dst++ = u'>';
        writeUnits(dst, kXmlLineBreak);
    }
    closed_ = std::move(open_.back().name);
    open_.pop_back();
}

void XmlStreamWriter::AddElement(QStringView name, QStringView text)
{
    AddElement(name, text, QStringView(), QStringView());
}

void XmlStreamWriter::AddElement(QStringView name, QStringView text, QStringView attribute, QStringView value)
{
    if (!OpenContent())
        return;
    // Sized first: the element's escapes (five units for each "&") are room
    // the document takes as well.
    char16_t *dst = Extend(XmlElementSize(name, text, attribute, value) + kXmlLineBreak.size());
    if (!dst)
        return;
    dst = XmlWriteElement(dst, name, text, attribute, value);
    writeUnits(dst, kXmlLineBreak);
}

void XmlStreamWriter::AddElementUtf8(QStringView name, QByteArrayView text)
{
    const char *const bytes = text.data();
    const qsizetype size = text.size();
    if (size == 0) {
        AddElement(name, QStringView());
        return;
    }
    if (!OpenContent())
        return;
    // Room for the element as if every byte were a unit of its own, the most
    // UTF-8 decodes to. Most cells are ASCII without a character to escape:
    // widened as they are read, eight bytes at a time where they can be.
    const qsizetype at = text_.size();
    char16_t *dst = Extend(2 * name.size() + 5 + size + kXmlLineBreak.size());
    if (!dst)
        return;
    *dst++ = u'<';
    dst = writeUnits(dst, name);
    *dst++ = u'>';
    qsizetype i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= size; i += 8, dst += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, sizeof word);
            if (!plainAsciiWord(word))
                break;
            const std::uint64_t units[2] = {spreadBytes(std::uint32_t(word)), spreadBytes(std::uint32_t(word >> 32))};
            std::memcpy(dst, units, sizeof units);
        }
    }
    for (; i < size && plainAscii(bytes[i]); ++i)
        *dst++ = char16_t(bytes[i]);
    bool shorter = false;
    if (i < size) {
        // Bytes Qt reads in a way of its own, and texts that need escaping,
        // take the common path, through a text of their own that counts too.
        if (platform::plainUtf8Units(bytes + i, size - i) < 0
            || std::any_of(bytes + i, bytes + size, [](char c) { return isTextSpecial(c); })) {
            text_.resize(at);
            platform::ResultMeasure decoded;
            if (!decoded.grow(platform::textBytes(size))) {
                refused_ = true;
                return;
            }
            AddElement(name, QString::fromUtf8(text));
            return;
        }
        dst = platform::decodePlainUtf8(dst, bytes + i, size - i);
        shorter = true;
    }
    *dst++ = u'<';
    *dst++ = u'/';
    dst = writeUnits(dst, name);
    *dst++ = u'>';
    dst = writeUnits(dst, kXmlLineBreak);
    if (shorter)
        text_.resize(dst - reinterpret_cast<const char16_t *>(text_.constData()));
}

void XmlStreamWriter::Reserve(qsizetype characters)
{
    const qsizetype before = text_.capacity();
    room_.Reserve(text_, characters);
    // A large document is written once from front to back, on fresh memory.
    if (characters >= qsizetype(platform::kHugePageBytes) && text_.capacity() > before)
        platform::AdviseHugePages(text_.data(), size_t(text_.capacity()) * sizeof(QChar));
}

QString XmlStreamWriter::Finish()
{
    while (!open_.empty())
        EndElement();
    // The document goes on into the request's reply.
    room_.Keep();
    return std::move(text_);
}
