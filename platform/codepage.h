#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The Chinese ANSI code page (936, GBK) that settings, connection files, digests
// and exported texts use. Characters GBK lacks become '?'; undecodable bytes U+FFFD.
QByteArray toCodePage936(const QString &text);
QString fromCodePage936(const QByteArray &bytes);
// Appends the text's code page 936 bytes (large documents are written piece by piece).
void appendCodePage936(QByteArray &out, QStringView text);
// Writes them at dst, which has room for two bytes per UTF-16 unit; returns the end.
char *writeCodePage936(char *dst, QStringView text);
// The same for UTF-8 bytes, giving what QString::fromUtf8 and writeCodePage936
// give together, without the QString; dst has room for `size` bytes. nullptr,
// with nothing promised at dst, for bytes that are no plain UTF-8 (broken
// sequences, or a byte order mark at the start): convert those through a QString.
char *writeCodePage936FromUtf8(char *dst, const char *src, qsizetype size);

} // namespace platform
