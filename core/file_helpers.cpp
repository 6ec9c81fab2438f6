/*
 * Checks for files and folders and creates a folder, turning stored paths into disk paths first.
 */
#include "core/file_helpers.h"

#include "platform/program_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    QFile file(platform::toDiskPath(path));
    // A file counts as present only if it opens for reading, so an unreadable existing file
    // reports false.
    return file.open(QIODevice::ReadOnly);
}

bool DirectoryExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    return QFileInfo(platform::toDiskPath(path)).isDir();
}

bool EnsureDirectory(const QString &path)
{
    if (DirectoryExists(path))
        return true;
    if (path.isEmpty())
        return false;
    return QDir().mkdir(platform::toDiskPath(path));
}
