#pragma once

#include <QByteArray>
#include <QIcon>
#include <QPixmap>
#include <QString>

// An icon of 32 x 32 pixels made from the bytes of an ".ico" file (the image
// closest to that size); a null icon for no bytes, a length of 0 or less, or
// bytes that hold no icon.
QIcon LoadIconFile(const char *bytes, qsizetype length);
inline QIcon LoadIconFile(const QByteArray &bytes)
{
    return LoadIconFile(bytes.constData(), bytes.size());
}

// The image of the ".ico" file at `path` closest to side x side pixels, scaled to
// that size; a null pixmap when the file does not open or holds no icon.
QPixmap LoadIconFileAt(const QString &path, int side);

// The bytes of a one-image ".ico" file of the icon: 32-bit colour bits and a 1-bit
// mask (set where the icon is fully transparent). Empty for a null icon.
QByteArray IconToIcoBytes(const QIcon &icon);
