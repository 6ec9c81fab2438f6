#include "runtime/enciphered_transfer_document.h"

#include "core/xml_escape.h"
#include "platform/codepage.h"

#include <algorithm>
#include <cstdint>

namespace export_document {

namespace {

// Whether eight bytes are all ASCII that element text keeps as it is (no < & >).
bool PlainAscii8(std::uint64_t v)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const auto zeroByte = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
    return !((v & highs) | zeroByte(v ^ (ones * '<')) | zeroByte(v ^ (ones * '&')) | zeroByte(v ^ (ones * '>')));
}

// Element text from UTF-8 bytes, escaped and converted to code page 936 in one
// pass; dst has room for five bytes per byte. nullptr for bytes that are no plain
// UTF-8 (QString::fromUtf8 decides what they read as). *lacking is set for a
// character code page 936 lacks.
char *WriteEscapedUtf8(char *dst, const char *at, const char *end, bool *lacking)
{
    while (at < end) {
        std::uint64_t eight;
        if (end - at >= 8 && (std::memcpy(&eight, at, 8), PlainAscii8(eight))) {
            std::memcpy(dst, &eight, 8);
            dst += 8;
            at += 8;
            continue;
        }
        const char c = *at;
        if (c & 0x80) {
            // A run of characters beyond ASCII, a code page 936 byte or two each.
            const char *run = at;
            while (run < end && (*run & 0x80))
                ++run;
            dst = platform::writeCodePage936FromUtf8(dst, at, run - at, lacking);
            if (!dst)
                return nullptr;
            at = run;
            continue;
        }
        ++at;
        if (c == '<' || c == '&' || c == '>') {
            const char *entity = c == '<' ? "&lt;" : c == '&' ? "&amp;" : "&gt;";
            while (*entity)
                *dst++ = *entity++;
        } else {
            *dst++ = c;
        }
    }
    return dst;
}

} // namespace

Tag::Tag(const QByteArray &bytes) : Bytes(bytes)
{
    std::copy_n(bytes.constData(), std::min<qsizetype>(bytes.size(), qsizetype(Block.size())), Block.data());
}

void DocumentBytes::Escaped(QStringView text, bool attribute)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'<' || u == u'&' || u == u'>' || (attribute && (u == u'\'' || u == u'"'))) {
            QString escaped;
            XmlAppendEscaped(escaped, text, attribute);
            CodePage(escaped);
            return;
        }
    }
    CodePage(text);
}

bool DocumentBytes::EscapedUtf8(const char *text, qsizetype n)
{
    // Room for the worst case, "&amp;" for every byte; counted for a long text.
    qsizetype room = n * 5;
    if (n > 4096) {
        room = n;
        for (qsizetype i = 0; i < n; ++i)
            room += text[i] == '<' || text[i] == '>' ? 3 : text[i] == '&' ? 4 : 0;
    }
    bool lacking = false;
    char *end = WriteEscapedUtf8(Room(room), text, text + n, &lacking);
    if (!end)
        return false;
    used_ = end - buffer_.data();
    if (lacking && refusal_.isEmpty())
        refusal_ = platform::codePage936Refusal(QString::fromUtf8(text, n));
    return true;
}

void DocumentBytes::CodePage(QStringView text)
{
    bool lacking = false;
    used_ = platform::writeCodePage936(Room(text.size() * 2), text, &lacking) - buffer_.data();
    if (lacking && refusal_.isEmpty())
        refusal_ = platform::codePage936Refusal(text);
}

} // namespace export_document
