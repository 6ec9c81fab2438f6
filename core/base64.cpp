/*
 * Converts bytes to standard Base64 text and back, and wraps text in code page 936 before
 * encoding. Encoding writes the UTF-16 result directly. Decoding skips every character outside the
 * alphabet and returns the bytes of each complete or partial group.
 */
#include "core/base64.h"

#include "platform/codepage.h"

#include <array>

namespace {

// Maps each ASCII code to its 6-bit alphabet value; every other entry stays -1 so the decoder can
// skip it.
constexpr std::array<qint8, 128> decodeTable = [] {
    std::array<qint8, 128> table{};
    table.fill(-1);
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        table[size_t(alphabet[i])] = qint8(i);
    return table;
}();

} // namespace

QString BytesToBase64(const char *bytes, qsizetype count)
{
    if (count <= 0)
        return QString();
    // Written straight into the text: a design or a stored file is hundreds of
    // kilobytes, and an 8-bit copy converted afterwards would double the memory
    // touched on the way.
    static constexpr char16_t alphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Four characters per started group of three bytes: 5 bytes give 8 characters.
    QString text((count + 2) / 3 * 4, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const auto *in = reinterpret_cast<const unsigned char *>(bytes);
    const unsigned char *const whole = in + count / 3 * 3;
    for (; in != whole; in += 3) {
        const quint32 group = quint32(in[0]) << 16 | quint32(in[1]) << 8 | in[2];
        out[0] = alphabet[group >> 18];
        out[1] = alphabet[(group >> 12) & 63];
        out[2] = alphabet[(group >> 6) & 63];
        out[3] = alphabet[group & 63];
        out += 4;
    }
    const qsizetype rest = count % 3;
    if (rest > 0) {
        // A missing second byte counts as zero bits. For "Ma" the group is 0x4D6100, giving T, W,
        // E and one "=".
        const quint32 group = quint32(in[0]) << 16 | (rest == 2 ? quint32(in[1]) << 8 : 0u);
        out[0] = alphabet[group >> 18];
        out[1] = alphabet[(group >> 12) & 63];
        out[2] = rest == 2 ? alphabet[(group >> 6) & 63] : u'=';
        out[3] = u'=';
    }
    return text;
}

QString BytesToBase64(const QByteArray &bytes)
{
    return BytesToBase64(bytes.constData(), bytes.size());
}

QByteArray Base64ToBytes(const QString &text)
{
    // Every four kept characters give three bytes, plus room for a partial group, so the writes
    // never pass the end.
    QByteArray out(text.size() / 4 * 3 + 3, Qt::Uninitialized);
    char *written = out.data();
    quint32 group = 0;
    int valid = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        const int value = unit < 128 ? decodeTable[unit] : -1;
        if (value < 0)
            continue;
        group = (group << 6) | quint32(value);
        if (++valid == 4) {
            written[0] = char(group >> 16);
            written[1] = char(group >> 8);
            written[2] = char(group);
            written += 3;
            group = 0;
            valid = 0;
        }
    }
    // A short last group gives the whole bytes its bits carry.
    if (valid == 3) {
        // Three characters carry 18 bits; shifting to 24 exposes two whole bytes. A single
        // leftover character carries too few bits for a byte and is dropped.
        group <<= 6;
        *written++ = char(group >> 16);
        *written++ = char(group >> 8);
    } else if (valid == 2) {
        group <<= 12;
        *written++ = char(group >> 16);
    }
    out.truncate(written - out.constData());
    return out;
}

QString TextToBase64(const QString &text)
{
    if (text.isEmpty())
        return QString();
    QByteArray bytes = platform::toCodePage936(text);
    // The two zero bytes are part of the encoded data, so the decoded text ends in a NUL.
    bytes.append(2, '\0');
    return BytesToBase64(bytes);
}
