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

// The image encoded in the encoder's format; empty when it cannot be.
QByteArray encodeImage(const QImage &image, const QByteArray &format);
// Writes the image to the file with the encoder's format, whole or not at all;
// true when it was written, else false with the system's words when the disk
// refused it.
bool writeImageFile(const QImage &image, const QString &path, const QByteArray &format, QString *error = nullptr);

} // namespace platform
