/*
 * Locates the single dump in the program's SQL folder. Files are listed by name and filtered by
 * extension, the matches are counted, and the first match's file name is cut down to a database
 * name. FindDatabaseFiles chains these steps and gives the reason as text when there is not
 * exactly one file.
 */
#include "data/database_files.h"

#include "data/data_dialog.h"
#include "platform/program_folder.h"
#include "platform/shell_open.h"

#include <QDir>
#include <QFileInfo>

namespace {

QFileInfoList filesWithExtension(const QString &folder, const QString &extension)
{
    QFileInfoList matching;
    // Hidden files count too, and QDir::Name ordering makes "first" the first match by name.
    const QFileInfoList all = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &file : all) {
        const QString name = file.fileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // Only the text after the last dot is compared: "a.b.MDF" gives "MDF", which matches
        // "mdf".
        const QString after = dot < 0 ? QString() : name.mid(dot + 1);
        if (extension.isEmpty() || after.compare(extension, Qt::CaseInsensitive) == 0)
            matching << file;
    }
    return matching;
}

} // namespace

QString ShippedDatabaseFolder()
{
    return platform::programFolder() + QStringLiteral("/SQL");
}

int CountFilesWithExtension(const QString &folder, const QString &extension)
{
    return int(filesWithExtension(folder, extension).size());
}

QString FindFileWithExtension(const QString &folder, const QString &extension)
{
    const QFileInfoList files = filesWithExtension(folder, extension);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

QString DatabaseNameFromFile(const QString &fileName)
{
    // A "_" at position 0 is not a cut: "shop_v2.mdf" gives "shop", but "_x.mdf" falls through to
    // the dot and gives "_x".
    const qsizetype underscore = fileName.indexOf(QLatin1Char('_'));
    if (underscore > 0)
        return fileName.left(underscore);
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.left(dot);
}

int FindDatabaseFiles(QWidget *, ShippedDatabase *found, QString *problem)
{
    const QString folder = ShippedDatabaseFolder();
    if (!QFileInfo(folder).isDir()) {
        *problem = QStringLiteral("安装文件夹下的SQL文件夹不存在,找不到要附加的数据库文件");
        return 0;
    }
    const int count = CountFilesWithExtension(folder, QStringLiteral("mdf"));
    if (count == 0) {
        *problem = QStringLiteral("安装文件夹下的SQL文件夹里没有MDF数据库文件");
        return 0;
    }
    if (count > 1) {
        *problem = QStringLiteral("安装文件夹下的SQL文件夹里有不止一个MDF文件,无法确认附加哪一个");
        return 0;
    }
    // Exactly one match was counted, so this is that file.
    found->DataFile = FindFileWithExtension(folder, QStringLiteral("mdf"));
    found->Name = DatabaseNameFromFile(QFileInfo(found->DataFile).fileName());
    return 1;
}

void ShowAttachProblem(QWidget *parent, const QString &text)
{
    ShowNotice(parent, text);
    platform::shellOpen(ShippedDatabaseFolder() + QLatin1Char('/'));
}
