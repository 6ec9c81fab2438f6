#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The Chinese ANSI code page (936, GBK) that settings, connection files, digests
// and exported texts use. Characters GBK lacks become '?'; undecodable bytes U+FFFD.
// A '?' in place of a character is a loss: whatever goes on to a file, a socket
// or a database asks first whether the text fits (fitsCodePage936) and keeps
// that form only then.
QByteArray toCodePage936(const QString &text);
QString fromCodePage936(const QByteArray &bytes);
// Appends the text's code page 936 bytes (large documents are written piece by piece).
void appendCodePage936(QByteArray &out, QStringView text);
// Writes them at dst, which has room for two bytes per UTF-16 unit; returns the end.
// *lacking (when given) is set when a character GBK lacks was written as '?'.
char *writeCodePage936(char *dst, QStringView text, bool *lacking = nullptr);
// The same for UTF-8 bytes, giving what QString::fromUtf8 and writeCodePage936
// give together, without the QString; dst has room for `size` bytes. nullptr,
// with nothing promised at dst, for bytes that are no plain UTF-8 (broken
// sequences, or a byte order mark at the start): convert those through a QString.
char *writeCodePage936FromUtf8(char *dst, const char *src, qsizetype size, bool *lacking = nullptr);

// Whether code page 936 holds the UTF-16 unit (ASCII and U+0000 included; a
// surrogate never).
bool inCodePage936(char16_t unit);
// The position of the first character GBK lacks (the first unit of a pair
// beyond the basic plane), or -1 when the text converts and reads back whole.
qsizetype firstOutsideCodePage936(QStringView text);
inline bool fitsCodePage936(QStringView text)
{
    return firstOutsideCodePage936(text) < 0;
}
// Why the text cannot be written in code page 936, naming its first character
// GBK lacks ("字符"ø"(U+00F8)不能以代码页936写入"); empty when it fits.
QString codePage936Refusal(QStringView text);
// The text in code page 936 when it fits; otherwise in UTF-8 after a byte-order
// mark, the form readers of the program's text files take besides code page 936.
QByteArray toCodePage936OrUtf8(const QString &text);

} // namespace platform
