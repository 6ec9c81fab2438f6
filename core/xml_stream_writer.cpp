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

// How many bytes from the start are ASCII other than < & >, eight at a time
// where it can.
qsizetype plainAsciiPrefix(const char *bytes, qsizetype size)
{
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        if ((word & 0x8080808080808080ull) || hasByte(word, '<') || hasByte(word, '&') || hasByte(word, '>'))
            break;
    }
    for (; i < size; ++i) {
        if ((bytes[i] & 0x80) || isTextSpecial(bytes[i]))
            break;
    }
    return i;
}

// Four bytes spread to four 16-bit units, the first byte lowest.
std::uint64_t spreadBytes(std::uint32_t four)
{
    std::uint64_t x = four;
    x = (x | x << 16) & 0x0000FFFF0000FFFFull;
    return (x | x << 8) & 0x00FF00FF00FF00FFull;
}

char16_t *widenAscii(char16_t *dst, const char *bytes, qsizetype size)
{
    qsizetype i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= size; i += 8, dst += 8) {
            std::uint32_t half[2];
            std::memcpy(half, bytes + i, sizeof half);
            const std::uint64_t units[2] = {spreadBytes(half[0]), spreadBytes(half[1])};
            std::memcpy(dst, units, sizeof units);
        }
    }
    for (; i < size; ++i)
        *dst++ = char16_t(bytes[i]);
    return dst;
}

} // namespace

XmlStreamWriter::XmlStreamWriter(const QString &root)
{
    text_ += u'<';
    text_ += root;
    open_.push_back({root, false});
}

void XmlStreamWriter::OpenContent()
{
    Open &parent = open_.back();
    if (!parent.hasContent) {
        text_ += u'>';
        text_ += kXmlLineBreak;
        parent.hasContent = true;
    }
}

void XmlStreamWriter::BeginElement(QStringView name)
{
    OpenContent();
    text_ += u'<';
    text_ += name;
    open_.push_back({closed_ == name ? std::move(closed_) : name.toString(), false});
}

void XmlStreamWriter::EndElement()
{
    if (open_.empty())
        return;
    const Open &element = open_.back();
    if (element.hasContent) {
        text_ += u"</";
        text_ += element.name;
        text_ += u'>';
    } else {
        text_ += u"/>";
    }
    text_ += kXmlLineBreak;
    closed_ = std::move(open_.back().name);
    open_.pop_back();
}

void XmlStreamWriter::AddElement(QStringView name, QStringView text)
{
    AddElement(name, text, QStringView(), QStringView());
}

void XmlStreamWriter::AddElement(QStringView name, QStringView text, QStringView attribute, QStringView value)
{
    OpenContent();
    XmlAppendElement(text_, name, text, attribute, value);
    text_ += kXmlLineBreak;
}

void XmlStreamWriter::AddElementUtf8(QStringView name, QByteArrayView text)
{
    const char *const bytes = text.data();
    const qsizetype size = text.size();
    // Most cells are ASCII without a character to escape: the length of their
    // text is that of their bytes, widened as they stand. Bytes Qt reads in a
    // way of its own, and texts that need escaping, take the common path.
    const qsizetype ascii = plainAsciiPrefix(bytes, size);
    qsizetype units = size;
    if (ascii < size) {
        units = platform::plainUtf8Units(bytes + ascii, size - ascii);
        if (units >= 0)
            units += ascii;
    }
    if (units <= 0
        || (ascii < size && std::any_of(bytes + ascii, bytes + size, [](char c) { return isTextSpecial(c); }))) {
        AddElement(name, QString::fromUtf8(text));
        return;
    }
    OpenContent();
    const qsizetype at = text_.size();
    text_.resize(at + 2 * name.size() + 5 + units + kXmlLineBreak.size());
    char16_t *dst = reinterpret_cast<char16_t *>(text_.data()) + at;
    const auto copy = [&dst](QStringView part) { dst = std::copy(part.utf16(), part.utf16() + part.size(), dst); };
    *dst++ = u'<';
    copy(name);
    *dst++ = u'>';
    dst = units == size ? widenAscii(dst, bytes, size) : platform::decodePlainUtf8(dst, bytes, size);
    *dst++ = u'<';
    *dst++ = u'/';
    copy(name);
    *dst++ = u'>';
    copy(kXmlLineBreak);
}

void XmlStreamWriter::Reserve(qsizetype characters)
{
    text_.reserve(characters);
    // A large document is written once from front to back, on fresh memory.
    if (characters >= qsizetype(platform::kHugePageBytes))
        platform::AdviseHugePages(text_.data(), size_t(text_.capacity()) * sizeof(QChar));
}

QString XmlStreamWriter::Finish()
{
    while (!open_.empty())
        EndElement();
    return std::move(text_);
}
