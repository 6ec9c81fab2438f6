#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The Chinese ANSI code page (936, GBK) that settings, connection files, digests
// and exported texts use. Characters GBK lacks become '?'; undecodable bytes U+FFFD.
QByteArray toCodePage936(const QString &text);
QString fromCodePage936(const QByteArray &bytes);

} // namespace platform
