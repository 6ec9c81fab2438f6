#include "platform/file_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QObject>

#include <gtest/gtest.h>

namespace {

TEST(FileDialogTest, WindowsFiltersBecomeQtFilters)
{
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

} // namespace
