/*
 * Converts an image file to another format beside it: the source, loaded from its disk path, is
 * drawn onto a transparent ARGB32 canvas and written under its base name with the extension and
 * encoder picked by the format text.
 */
#include "core/image_convert.h"

#include "platform/image_encoders.h"
#include "platform/program_folder.h"

#include <QImage>
#include <QPainter>

namespace {

struct TargetFormat {
    const char *mimeType;
    const char *extension;
};

TargetFormat chooseFormat(const QString &format)
{
    // Only the second character counts, in either case: ".png" picks PNG, but "png" reads 'n' and
    // falls to JPEG, as does a text shorter than two characters.
    const QChar key = format.size() >= 2 ? format.at(1).toLower() : QChar();
    if (key == QLatin1Char('b'))
        return {"image/bmp", ".bmp"};
    if (key == QLatin1Char('g'))
        return {"image/gif", ".gif"};
    if (key == QLatin1Char('p'))
        return {"image/png", ".png"};
    if (key == QLatin1Char('t'))
        return {"image/tiff", ".tiff"};
    return {"image/jpeg", ".jpeg"};
}

// The path without its extension, when the file name has one after at least one character.
QString withoutExtension(const QString &path)
{
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot at the name's start or inside a folder name is no extension, so "/dir/.cfg" stays as
    // it is.
    if (dot > nameStart)
        return path.left(dot);
    return path;
}

} // namespace

bool GetEncoderClsid(const QString &mimeType, QByteArray &encoder)
{
    for (const platform::ImageEncoder &candidate : platform::imageEncoders()) {
        if (candidate.mimeType == mimeType) {
            encoder = candidate.format;
            return true;
        }
    }
    return false;
}

bool SaveImageAs(const QString &sourcePath, const QString &format, QString &outputPath)
{
    const QString source = platform::toDiskPath(sourcePath);
    const QImage loaded(source);
    if (loaded.isNull())
        return false;

    QImage bitmap(loaded.size(), QImage::Format_ARGB32);
    bitmap.fill(Qt::transparent);
    {
        QPainter painter(&bitmap);
        painter.drawImage(QRect(QPoint(0, 0), loaded.size()), loaded);
    }

    const TargetFormat target = chooseFormat(format);
    const QString targetPath = withoutExtension(source) + QLatin1String(target.extension);
    QByteArray encoder;
    const bool saved = GetEncoderClsid(QLatin1String(target.mimeType), encoder)
                       && platform::writeImageFile(bitmap, targetPath, encoder);
    // Set whenever the image loaded, even when no encoder matched or the write failed.
    outputPath = targetPath;
    return saved;
}
