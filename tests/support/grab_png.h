#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

namespace vesk::test {

// Saves a grab of the widget as <temp>/vesk-dialogs/<name>.png and returns the path.
inline QString grabToPng(QWidget *widget, const QString &name)
{
    const QString folder = QDir::temp().filePath(QStringLiteral("vesk-dialogs"));
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
}

} // namespace vesk::test
