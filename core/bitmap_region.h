#pragma once

#include <QByteArray>
#include <QImage>
#include <QRegion>

// Pictures that give a window its shape.

// Decodes image bytes (any format the imaging library reads) into `bitmap`,
// replacing what it held: 1 when it loaded; 0, with `bitmap` emptied, for no
// bytes, a length of 0 or less, or bytes that hold no image.
int LoadBitmapFromBytes(const char *bytes, qsizetype length, QImage &bitmap);

// The pixels of the bitmap whose colour lies outside the range from `transparent`
// to `transparent` + `tolerance`, each channel on its own and capped at 255 (both
// colours 0x00BBGGRR), gathered as one-line runs into a region: the shape a window
// takes when that colour is to be left out. Empty for a null bitmap.
QRegion CreateRegionFromBitmap(const QImage &bitmap, quint32 transparent, quint32 tolerance);
