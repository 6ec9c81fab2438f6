#pragma once

#include <QByteArray>
#include <QString>

// Loads the image and saves it beside the source under the same name with the
// extension chosen by the second character of the format text ("B" BMP, "G" GIF,
// "J" JPEG, "P" PNG, "T" TIFF, anything else JPEG): ".jpg" gives "name.jpeg".
// The output path receives the written file's path; it is left alone when the
// source cannot be loaded.
bool SaveImageAs(const QString &sourcePath, const QString &format, QString &outputPath);

// The imaging library's encoder for a MIME type (exact match).
bool GetEncoderClsid(const QString &mimeType, QByteArray &encoder);
