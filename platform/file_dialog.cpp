#include "platform/file_dialog.h"

#include "platform/program_folder.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QStringList>
#include <QTreeView>

#include <algorithm>

namespace platform {

namespace {

// A file's size as the Chinese desktop writes it: bytes in the locale's word, larger
// sizes in KB, MB, GB or TB of 1024 with two decimals (Qt's own list writes "KiB").
QString FileSizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QLocale().formattedDataSize(bytes);
    static const char *const units[] = {"KB", "MB", "GB", "TB"};
    double amount = double(bytes) / 1024;
    int unit = 0;
    for (; amount >= 1024 && unit < 3; ++unit)
        amount /= 1024;
    return QLocale().toString(amount, 'f', 2) + u' ' + QLatin1String(units[unit]);
}

// Qt's file model names a folder's type by an English text its translations lack,
// and writes sizes and dates in the machine's locale (here "C": "14 Dec 2026");
// its list shows them in the program's locale instead.
class LocaleFileList : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case 1:
            if (!files->isDir(source))
                return FileSizeText(files->size(source));
            break;
        case 2:
            if (files->isDir(source))
                return QStringLiteral("文件夹");
            break;
        case 3:
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

FileDialogHandler &installedHandler()
{
    static FileDialogHandler handler;
    return handler;
}

} // namespace

QString qtFileFilter(const QString &windowsFilter)
{
    if (!windowsFilter.contains(QLatin1Char('|')))
        return windowsFilter;
    const QStringList parts = windowsFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // "*.*" means every file, with or without a dot.
        patterns.replace(QLatin1String("*.*"), QLatin1String("*"));
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return filters.join(QLatin1String(";;"));
}

QString pictureFolder()
{
    return programPath(QStringLiteral("Res"));
}

void prepareFileDialog(QFileDialog &dialog)
{
    // The list is Qt's own dialog's, which the proxy needs.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new LocaleFileList(&dialog));
    // Qt sizes the type and date columns for English texts; these are wider.
    if (auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        const QFontMetrics metrics(list->font());
        const int margin = 2 * metrics.horizontalAdvance(u'0');
        list->header()->resizeSection(1, metrics.horizontalAdvance(FileSizeText(1023'990'000))
                                             + margin);
        list->header()->resizeSection(2, metrics.horizontalAdvance(QStringLiteral("Windows 图标文件")) + margin);
        const QDateTime widest(QDate(2000, 12, 28), QTime(23, 59));
        list->header()->resizeSection(3, metrics.horizontalAdvance(QLocale().toString(widest, QLocale::ShortFormat))
                                             + margin);
        // Room for the wider columns beside a readable name.
        dialog.resize(std::max(dialog.width(), 800), std::max(dialog.height(), 460));
    }
}

FileDialogHandler setFileDialogHandler(FileDialogHandler handler)
{
    std::swap(installedHandler(), handler);
    return handler;
}

QString chooseFile(const FileDialogRequest &request)
{
    if (installedHandler())
        return installedHandler()(request);
    QFileDialog dialog(request.parent);
    prepareFileDialog(dialog);
    if (!request.initialFolder.isEmpty())
        dialog.setDirectory(request.initialFolder);
    // Patterns given apart from their texts are not shown, as the texts name them.
    if (request.filter.contains(QLatin1Char('|')))
        dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(qtFileFilter(request.filter).split(QLatin1String(";;")));
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    // A name with wildcards is a pattern, not a file to pick.
    if (!request.initialName.isEmpty() && !request.initialName.contains(QLatin1Char('*')))
        dialog.selectFile(request.initialName);
    if (!request.overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace platform
