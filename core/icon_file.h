#pragma once

#include <QByteArray>
#include <QIcon>

// An icon of 32 x 32 pixels made from the bytes of an ".ico" file (the image
// closest to that size); a null icon for no bytes, a length of 0 or less, or
// bytes that hold no icon.
QIcon LoadIconFile(const char *bytes, qsizetype length);
inline QIcon LoadIconFile(const QByteArray &bytes)
{
    return LoadIconFile(bytes.constData(), bytes.size());
}

// The bytes of a one-image ".ico" file of the icon: 32-bit colour bits and a 1-bit
// mask (set where the icon is fully transparent). Empty for a null icon.
QByteArray IconToIcoBytes(const QIcon &icon);
