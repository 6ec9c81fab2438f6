#pragma once

#include <QImage>
#include <QString>

namespace platform {

// One of the program's own pictures (a PNG, a GIF ...), read as the format its
// name ends with and nothing else: a reader left to detect the format loads
// every image plugin there is to ask it, a wait for whatever shows the first
// picture of a process. Null when it does not read as that format.
QImage ResourceImage(const QString &path);
QImage ResourceImage(QByteArray bytes, const char *format);

} // namespace platform
