/*
 * Checks the program's file dialog. qtFileFilter turns Windows-style filter strings into Qt name
 * filters. A handler set with setFileDialogHandler answers chooseFile in place of any dialog;
 * without one, chooseFile runs a modal QFileDialog. While that dialog's event loop runs, a QTimer
 * polls for the active modal widget, reads what it shows and rejects it, so chooseFile returns an
 * empty string. The handler is global and the last test installs translators and a default locale,
 * so each test puts back what it changed.
 */
#include "platform/file_dialog.h"
#include "platform/qt_translations.h"

#include "support/grab_png.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

TEST(FileDialogTest, WindowsFiltersBecomeQtFilters)
{
    // Windows filters are description|patterns pairs ended by "||". Each pair becomes "description
    // (patterns)" and pairs are joined by ";;". A ";" between patterns becomes a space and "*.*"
    // becomes "*". A string with no "|" is kept as it is, and a missing final "||" is accepted.
    const struct {
        const char *windows;
        const char *qt;
    } cases[] = {
        {"jpg Files (*.jpg)|*.jpg|BMP Files (*.bmp)|*.bmp|All Files (*.*)|*.*||",
         "jpg Files (*.jpg) (*.jpg);;BMP Files (*.bmp) (*.bmp);;All Files (*.*) (*)"},
        {"Pictures|*.jpg;*.png||", "Pictures (*.jpg *.png)"},
        {"Access(*.dvi)", "Access(*.dvi)"},
        {"Text|*.txt", "Text (*.txt)"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::qtFileFilter(QString::fromUtf8(c.windows)), QString::fromUtf8(c.qt)) << c.windows;
}

TEST(FileDialogTest, HandlerAnswersInsteadOfTheDialog)
{
    platform::FileDialogRequest seen;
    // The previous handler is returned so it can be put back below; until then chooseFile opens no
    // dialog.
    auto previous = platform::setFileDialogHandler([&](const platform::FileDialogRequest &request) {
        seen = request;
        return QStringLiteral("/tmp/chosen.dvi");
    });
    platform::FileDialogRequest request;
    request.save = true;
    request.defaultSuffix = QStringLiteral("dvi");
    request.filter = QStringLiteral("Access(*.dvi)");
    EXPECT_EQ(platform::chooseFile(request), QStringLiteral("/tmp/chosen.dvi"));
    EXPECT_TRUE(seen.save);
    EXPECT_EQ(seen.defaultSuffix, QStringLiteral("dvi"));
    platform::setFileDialogHandler(previous);

    // Without a handler the real dialog runs; cancelling it gives nothing.
    QTimer poll;
    int shown = 0;
    // chooseFile blocks until the dialog closes, so the timer fires inside the dialog's event
    // loop. The count checks that exactly one dialog was seen.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        ++shown;
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Access(*.dvi)")});
        dialog->reject();
    });
    poll.start(10);
    EXPECT_EQ(platform::chooseFile(request), QString());
    EXPECT_EQ(shown, 1);
}

// What the user reads in the program's file dialog: Qt's own texts in Chinese,
// a folder's type and the dates as in China (the machine's locale is "C"), the
// filter's text as the program wrote it, the list in the folder asked for.
// Before, folders read "Folder" and dates "7 Mar 2025 09:05:00".
TEST(FileDialogTest, TheListReadsAsInChinaAndStartsInTheFolderAsked)
{
    // Its destructor runs even when an ASSERT returns early. It removes and deletes the
    // translators that are direct children of the application and resets the default locale, so
    // later tests are not left with them.
    struct Restored {
        ~Restored()
        {
            for (QTranslator *translator : qApp->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly)) {
                QCoreApplication::removeTranslator(translator);
                delete translator;
            }
            QLocale::setDefault(QLocale::system());
        }
    } restored;
    ASSERT_TRUE(platform::installQtTranslations()) << "qt6-translations-l10n is installed by scripts/deps";
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("图片")));
    {
        QFile icon(folder.filePath(QStringLiteral("提交.ico")));
        ASSERT_TRUE(icon.open(QIODevice::WriteOnly));
        icon.write("ico");
        ASSERT_TRUE(icon.flush());
        // A fixed modification time makes the date column predictable.
        ASSERT_TRUE(icon.setFileTime(QDateTime(QDate(2025, 3, 7), QTime(9, 5)), QFileDevice::FileModificationTime));
        QFile larger(folder.filePath(QStringLiteral("大图.ico")));
        ASSERT_TRUE(larger.open(QIODevice::WriteOnly));
        // 4290 bytes is 4290 / 1024 = 4.19 KB in the size column.
        larger.write(QByteArray(4290, 'x'));
        QFile largest(folder.filePath(QStringLiteral("底图.ico")));
        ASSERT_TRUE(largest.open(QIODevice::WriteOnly));
        // 3 * 1024 * 1024 + 512 * 1024 bytes is exactly 3.5 MiB, shown as 3.50 MB.
        ASSERT_TRUE(largest.resize(3 * 1024 * 1024 + 512 * 1024));
    }

    QString shownFolder, shownFilter, cancel;
    QMap<QString, QStringList> rows; // by name: size, type, date
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto *files = dialog->findChild<QFileSystemModel *>();
        if (!files)
            return;
        // What the dialog's views show: its list over Qt's file model, if any.
        const QAbstractProxyModel *proxy = dialog->proxyModel();
        // Row indexes must come from the model the views show, so the folder's index is mapped
        // into the proxy when there is one.
        const QAbstractItemModel *list = proxy ? static_cast<const QAbstractItemModel *>(proxy) : files;
        const QModelIndex root = proxy ? proxy->mapFromSource(files->index(folder.path())) : files->index(folder.path());
        // The folder is read in the background; a dialog that never lists it still ends.
        if (list->rowCount(root) < 4 && waited.elapsed() < 30000)
            return;
        // Columns 1 to 3 are size, type and date; column 0, the name, is the key.
        for (int row = 0; row < list->rowCount(root); ++row) {
            QStringList texts;
            for (int column = 1; column < 4; ++column)
                texts.append(list->index(row, column, root).data().toString());
            rows.insert(list->index(row, 0, root).data().toString(), texts);
        }
        shownFolder = dialog->directory().absolutePath();
        if (auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
            shownFilter = types->currentText();
        // A translated cancel button shows that Qt's translations reached the dialog.
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
            if (button->text().contains(QStringLiteral("取消")))
                cancel = button->text();
        dialog->resize(720, 420);
        vesk::test::grabToPng(dialog, QStringLiteral("file-dialog-chinese"));
        dialog->reject();
    });
    poll.start(50);
    platform::FileDialogRequest request;
    // The filter's description, as the program wrote it, must show in the type list without the
    // pattern list added by the conversion.
    request.filter = QStringLiteral("icon Files (*.icon)|*.ico||");
    request.initialFolder = folder.path();
    EXPECT_EQ(platform::chooseFile(request), QString());

    EXPECT_EQ(shownFolder, QDir(folder.path()).absolutePath());
    EXPECT_EQ(shownFilter, QStringLiteral("icon Files (*.icon)"));
    EXPECT_FALSE(cancel.isEmpty());
    // ASSERT stops the test before the rows are indexed if a name is missing, printing the names
    // that were seen.
    ASSERT_TRUE(rows.contains(QStringLiteral("图片"))) << qPrintable(rows.keys().join(u'|'));
    ASSERT_TRUE(rows.contains(QStringLiteral("提交.ico"))) << qPrintable(rows.keys().join(u'|'));
    EXPECT_EQ(rows[QStringLiteral("图片")].value(1), QStringLiteral("文件夹"));
    EXPECT_EQ(rows[QStringLiteral("提交.ico")].value(0), QStringLiteral("3 字节"));
    EXPECT_EQ(rows[QStringLiteral("大图.ico")].value(0), QStringLiteral("4.19 KB"));
    EXPECT_EQ(rows[QStringLiteral("底图.ico")].value(0), QStringLiteral("3.50 MB"));
    EXPECT_EQ(rows[QStringLiteral("提交.ico")].value(2), QStringLiteral("2025/3/7 09:05"));
}

} // namespace
