#include "core/base64.h"

#include "platform/codepage.h"

#include <array>

namespace {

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
    return QString::fromLatin1(QByteArray::fromRawData(bytes, count).toBase64());
}

QString BytesToBase64(const QByteArray &bytes)
{
    return BytesToBase64(bytes.constData(), bytes.size());
}

QByteArray Base64ToBytes(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() / 4 * 3 + 3);
    quint32 group = 0;
    int valid = 0;
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        const int value = unit < 128 ? decodeTable[unit] : -1;
        if (value < 0)
            continue;
        group = (group << 6) | quint32(value);
        if (++valid == 4) {
            out.append(char(group >> 16));
            out.append(char(group >> 8));
            out.append(char(group));
            group = 0;
            valid = 0;
        }
    }
    // A short last group gives the whole bytes its bits carry.
    if (valid == 3) {
        group <<= 6;
        out.append(char(group >> 16));
        out.append(char(group >> 8));
    } else if (valid == 2) {
        group <<= 12;
        out.append(char(group >> 16));
    }
    return out;
}

QString TextToBase64(const QString &text)
{
    if (text.isEmpty())
        return QString();
    QByteArray bytes = platform::toCodePage936(text);
    bytes.append(2, '\0');
    return BytesToBase64(bytes);
}
