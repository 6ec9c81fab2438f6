#include "core/pinyin_initials.h"

#include "platform/codepage.h"

namespace {

struct InitialRange {
    quint16 first;
    quint16 last;
    char letter;
};

// GB2312 orders its first-level characters by pinyin; each letter owns a range.
constexpr InitialRange initialRanges[] = {
    {0xB0A1, 0xB0C4, 'A'}, {0xB0C5, 0xB2C0, 'B'}, {0xB2C1, 0xB4ED, 'C'}, {0xB4EE, 0xB6E9, 'D'},
    {0xB6EA, 0xB7A1, 'E'}, {0xB7A2, 0xB8C0, 'F'}, {0xB8C1, 0xB9FD, 'G'}, {0xB9FE, 0xBBF6, 'H'},
    {0xBBF7, 0xBFA5, 'J'}, {0xBFA6, 0xC0AB, 'K'}, {0xC0AC, 0xC2E7, 'L'}, {0xC2EB, 0xC4C2, 'M'},
    {0xC4C3, 0xC5B5, 'N'}, {0xC5B6, 0xC5BD, 'O'}, {0xC5BE, 0xC6D9, 'P'}, {0xC6DA, 0xC8BA, 'Q'},
    {0xC8BB, 0xC8F5, 'R'}, {0xC8F6, 0xCBF9, 'S'}, {0xCBFA, 0xCDD9, 'T'}, {0xCDDA, 0xCEF3, 'W'},
    {0xCEF4, 0xD188, 'X'}, {0xD1B9, 0xD4D0, 'Y'}, {0xD4D1, 0xD7F9, 'Z'},
};

char initialOf(quint16 code)
{
    for (const InitialRange &range : initialRanges) {
        if (code >= range.first && code <= range.last)
            return range.letter;
    }
    return 0;
}

} // namespace

namespace {

void appendInitials(QString &result, const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar lead = uchar(bytes.at(i));
        if (lead < 0x80) {
            result += QLatin1Char(char(lead));
            continue;
        }
        // 0x80 is the one single-byte character above ASCII (the euro sign): it
        // must not take the next character with it.
        if (lead == 0x80 || i + 1 >= bytes.size())
            continue;
        const quint16 code = quint16(lead << 8 | uchar(bytes.at(i + 1)));
        ++i;
        if (const char letter = initialOf(code))
            result += QLatin1Char(letter);
    }
}

} // namespace

QString PinyinInitials(const QString &text)
{
    // A character code page 936 lacks is no Chinese character of GB2312: it
    // stays as it is (both halves of a pair), never the "?" it would be written as.
    QString result;
    result.reserve(text.size());
    qsizetype run = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && platform::inCodePage936(text.at(i).unicode()))
            continue;
        if (i > run)
            appendInitials(result, platform::toCodePage936(text.mid(run, i - run)));
        if (i < text.size())
            result += text.at(i);
        run = i + 1;
    }
    return result;
}
