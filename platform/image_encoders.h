#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QImage;

namespace platform {

// An image format that can be written, named by its MIME type.
struct ImageEncoder {
    QString mimeType;
    QByteArray format;
};

// Every encoder available, BMP, GIF, JPEG, PNG and TIFF among them.
QList<ImageEncoder> imageEncoders();

// Writes the image to the file with the encoder's format; true when it was written.
bool writeImageFile(const QImage &image, const QString &path, const QByteArray &format);

} // namespace platform
