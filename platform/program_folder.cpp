/*
 * Resolves the program's folder and paths relative to it. programFolder prefers a folder set
 * through setProgramFolder, then the VESK_HOME environment variable, then the executable's folder.
 * Stored paths may use backslashes, and they are turned into forward-slash paths before use.
 */
#include "platform/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace platform {

namespace {

// Lets setProgramFolder and programFolder touch overrideFolder from different threads without
// interleaving.
QMutex folderMutex;
QString overrideFolder;

QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without a QCoreApplication, the folder comes from the /proc/self/exe link: its canonical
    // path minus the last part.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

QString withoutTrailingSlash(QString folder)
{
    // Stops at one character, so a root "/" stays as it is.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

} // namespace

QString programFolder()
{
    {
        QMutexLocker lock(&folderMutex);
        if (!overrideFolder.isEmpty())
            return overrideFolder;
    }
    const QString home = qEnvironmentVariable("VESK_HOME");
    if (!home.isEmpty())
        return withoutTrailingSlash(QDir::cleanPath(home));
    return withoutTrailingSlash(executableFolder());
}

QString setProgramFolder(const QString &folder)
{
    QMutexLocker lock(&folderMutex);
    QString previous = overrideFolder;
    // An empty folder clears the override, which returns the result to the environment variable or
    // the executable folder.
    overrideFolder = folder.isEmpty() ? QString() : withoutTrailingSlash(QDir::cleanPath(folder));
    return previous;
}

QString toDiskPath(const QString &storedPath)
{
    QString path = storedPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

QString programPath(const QString &storedRelative)
{
    QString path = toDiskPath(storedRelative);
    // A ":" as the second character is taken as a drive letter; such a path, like an absolute one,
    // is returned as it is.
    const bool driveLetter = path.size() >= 2 && path.at(1) == QLatin1Char(':');
    if (path.startsWith(QLatin1Char('/')) || driveLetter)
        return path;
    while (path.startsWith(QLatin1String("./")))
        path.remove(0, 2);
    // An empty path after stripping "./" means the program folder itself; "data/x.ini" becomes
    // programFolder() + "/data/x.ini".
    return path.isEmpty() ? programFolder() : programFolder() + QLatin1Char('/') + path;
}

} // namespace platform
