#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QSaveFile>
#include <QString>
#include <QWidget>

namespace vesk::test {

// Saves a grab of the widget as <temp>/vesk-dialogs/<name>.png and returns the path.
inline QString grabToPng(QWidget *widget, const QString &name)
{
    const QString folder = QDir::temp().filePath(QStringLiteral("vesk-dialogs"));
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    // Tests of both engines and of other checkouts may grab the same name at once: the
    // picture is replaced whole, so a reader never meets one half written.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && widget->grab().save(&file, "PNG"))
        file.commit();
    return path;
}

// Pixels of a grab of the widget within `spread` of the colour in each channel.
inline int pixelsNear(QWidget *widget, const QColor &colour, int spread = 12)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            count += qAbs(c.red() - colour.red()) <= spread && qAbs(c.green() - colour.green()) <= spread
                             && qAbs(c.blue() - colour.blue()) <= spread
                         ? 1
                         : 0;
        }
    return count;
}

} // namespace vesk::test
