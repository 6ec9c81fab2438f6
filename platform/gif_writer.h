#pragma once

#include <QByteArray>

class QImage;

namespace platform {

// A one-frame GIF89a file of the image: up to 256 colours (more are reduced with
// dithering), fully transparent pixels kept transparent. Empty for a null image
// or one larger than GIF's 65535 pixels a side.
QByteArray encodeGif(const QImage &image);

} // namespace platform
