// The picture and the file attachment in a real panel on both engines: a JPEG
// and a file inserted (uploaded into "Temporary"), the record saved (the files
// kept in "UserData"), the panel opened again (the picture fetched, shown and its
// local copy removed), zoomed, saved as a bitmap. Scanning runs on SANE's test
// scanner; the failure messages on a scanner service that fails on purpose.
#include "control_test_support.h"
#include "panel_record_driver.h"

#include "../runtime/panel_engine_fixture.h"
#include "support/grab_png.h"

#include "controls/control_file_transfer.h"
#include "controls/ole_container.h"
#include "controls/picture_ch.h"
#include "controls/register_controls.h"
#include "runtime/my_log.h"

#include "platform/file_dialog.h"
#include "platform/scanner_service.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>

namespace vesk::test {
namespace {

constexpr int kFilePanelNode = 401;

// A picture with a colour in each quarter, so that a grab shows where it went.
QImage QuarterPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const int w = size.width() / 2, h = size.height() / 2;
    painter.fillRect(0, 0, w, h, QColor(0xC6, 0x28, 0x28));
    painter.fillRect(w, 0, size.width() - w, h, QColor(0x2E, 0x7D, 0x32));
    painter.fillRect(0, h, w, size.height() - h, QColor(0x15, 0x65, 0xC0));
    painter.fillRect(w, h, size.width() - w, size.height() - h, QColor(0xF9, 0xA8, 0x25));
    return image;
}

// Answers every file dialog with the next path of the list (empty: cancel) and
// notes the requests.
class FileDialogs {
public:
    FileDialogs()
    {
        previous_ = platform::setFileDialogHandler([this](const platform::FileDialogRequest &request) {
            requests.append(request);
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
    }
    ~FileDialogs() { platform::setFileDialogHandler(previous_); }
    QStringList answers;
    QList<platform::FileDialogRequest> requests;

private:
    platform::FileDialogHandler previous_;
};

class PictureAttachmentTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        RegisterControls();
        exec(pick("create table 档案(ID int primary key, 名称 varchar(20), 照片 LongBinary, 附件 LongBinary)",
                  "create table 档案(ID int primary key, 名称 varchar(20), 照片 bytea, 附件 bytea)"));
        exec(QStringLiteral("insert into 档案(ID, 名称) values(1, '甲')"));
        auto root = PanelDesign(QSize(420, 300), QStringLiteral("档案"), QStringLiteral("档案面板"), 2);
        root->Str3 = QStringLiteral("select * from 档案 where ID=1");
        root->Str4 = QStringLiteral("档案");
        root->Str5 = QStringLiteral("ID");
        CDlgFile &photo = AddControl(*root, 9, {20, 20, 200, 150}, QStringLiteral("照片"));
        SlotE(photo, 1) = 1; // keep the aspect
        AddControl(*root, 10, {240, 20, 160, 40}, QStringLiteral("附件"));
        ASSERT_NO_FATAL_FAILURE(
            StorePanel(db, ModelNodeRow{kFilePanelNode, 0, QStringLiteral("档案"), 2, 1}, root.get()));

        jpeg = folder.file(QStringLiteral("照片.jpg"));
        ASSERT_TRUE(QuarterPicture(QSize(160, 100)).save(jpeg, "JPEG", 95));
        contract = folder.file(QStringLiteral("合同 第一版.txt"));
        QFile file(contract);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("contract bytes");
    }

    std::unique_ptr<CMyLog> OpenPanel()
    {
        auto host = std::make_unique<CMyLog>();
        host->SetNodeID(kFilePanelNode);
        EXPECT_TRUE(host->LoadPanel());
        return host;
    }

    QStringList FilesIn(const QString &sub) const
    {
        return QDir(folder.file(sub)).entryList(QDir::Files, QDir::Name);
    }

    QString Suffix() const
    {
        return GetParam() == platform::db::Engine::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite");
    }

    QString jpeg;
    QString contract;
    FileDialogs dialogs;
    const PanelRecordDriver driver{QStringLiteral("档案"), {QStringLiteral("照片"), QStringLiteral("附件")},
                                   kFilePanelNode};
};

TEST_P(PictureAttachmentTest, AnInsertedJpegIsKeptShownAgainZoomedAndSavedAsABitmap)
{
    QString photoValue, fileValue;
    {
        std::unique_ptr<CMyLog> panel = OpenPanel();
        auto *photo = PanelRecordDriver::Find<CPictureCh>(panel.get(), QStringLiteral("照片"));
        auto *file = PanelRecordDriver::Find<COleContainer>(panel.get(), QStringLiteral("附件"));
        ASSERT_TRUE(photo && file);
        EXPECT_EQ(photo->GetValue(), QString()); // the record holds no picture yet

        dialogs.answers = {jpeg, contract};
        photo->OnMenuCommand(CPictureCh::ID_INSERT_PICTURE);
        file->OnMenuCommand(COleContainer::ID_INSERT);
        ASSERT_EQ(dialogs.requests.size(), 2);
        EXPECT_EQ(dialogs.requests[0].filter,
                  QStringLiteral("jpg Files (*.jpg)|*.jpg|BMP Files (*.bmp)|*.bmp|All Files (*.*)|*.*||"));
        EXPECT_FALSE(dialogs.requests[0].save);

        // Uploaded: "Temporary" holds both under new names, which the values carry.
        EXPECT_TRUE(photo->Picture().HasPicture());
        EXPECT_EQ(photo->FileName(), QStringLiteral("照片.jpg"));
        EXPECT_EQ(file->FileName(), QStringLiteral("合同 第一版.txt"));
        EXPECT_EQ(FilesIn(QStringLiteral("Temporary")).size(), 2);
        EXPECT_TRUE(FilesIn(QStringLiteral("Temporary")).contains(photo->StoredName()));
        photoValue = photo->GetValue();
        fileValue = file->GetValue();
        EXPECT_EQ(photoValue, QStringLiteral("照片.jpg:") + photo->StoredName());
        EXPECT_EQ(fileValue, QStringLiteral("合同 第一版.txt:") + file->StoredName());
        grabToPng(panel.get(), QStringLiteral("picture_attachment_inserted_") + Suffix());

        ASSERT_TRUE(driver.SaveRecord(panel.get(), 1, {}));
        EXPECT_EQ(FilesIn(QStringLiteral("UserData")).size(), 2);
    }

    // Opened again: the picture comes from "UserData" through "Temporary", whose
    // copy is gone once it is shown.
    std::unique_ptr<CMyLog> panel = OpenPanel();
    auto *photo = PanelRecordDriver::Find<CPictureCh>(panel.get(), QStringLiteral("照片"));
    auto *file = PanelRecordDriver::Find<COleContainer>(panel.get(), QStringLiteral("附件"));
    ASSERT_TRUE(photo && file);
    ASSERT_NO_FATAL_FAILURE(driver.LoadRecord(panel.get(), 1));
    EXPECT_EQ(photo->GetValue(), photoValue);
    EXPECT_EQ(file->GetValue(), fileValue);
    ASSERT_TRUE(photo->Picture().HasPicture());
    EXPECT_EQ(photo->Picture().Image().size(), QSize(160, 100));
    EXPECT_TRUE(FilesIn(QStringLiteral("Temporary")).isEmpty());

    // Kept to its aspect (160:100) inside the border, centred: red at the top left,
    // yellow at the bottom right, the background above.
    const QImage shown = photo->grab().toImage();
    const int cw = photo->width() - 2, ch = photo->height() - 2;
    const int ph = cw * 100 / 160, top = 1 + (ch - ph) / 2;
    ASSERT_GT(top, 4);
    EXPECT_LT(qAbs(QColor(shown.pixel(1 + cw / 4, top + ph / 4)).red() - 0xC6), 24);
    EXPECT_LT(qAbs(QColor(shown.pixel(1 + 3 * cw / 4, top + 3 * ph / 4)).green() - 0xA8), 24);
    EXPECT_NE(QColor(shown.pixel(cw / 2, top / 2)).red(), QColor(shown.pixel(1 + cw / 4, top + ph / 4)).red());
    grabToPng(panel.get(), QStringLiteral("picture_attachment_reopened_") + Suffix());

    // Zoom: in without a limit, out until the drawn width would fall below 70.
    photo->OnMenuCommand(CPictureCh::ID_ZOOM_IN);
    photo->OnMenuCommand(CPictureCh::ID_ZOOM_IN);
    EXPECT_EQ(photo->Zoom(), 20);
    grabToPng(panel.get(), QStringLiteral("picture_attachment_zoomed_") + Suffix());
    for (int i = 0; i < 20; ++i)
        photo->OnMenuCommand(CPictureCh::ID_ZOOM_OUT);
    // It stops at the first step that starts below 70.
    EXPECT_LT(photo->width() + 2 * photo->Zoom(), 70);
    EXPECT_GE(photo->width() + 2 * (photo->Zoom() + 10), 70);

    // Saved as a bitmap: ".bmp" added to a path ending otherwise, kept in any case.
    dialogs.answers = {folder.file(QStringLiteral("out.jpg")), folder.file(QStringLiteral("kept.BMP"))};
    photo->OnMenuCommand(CPictureCh::ID_SAVE_PICTURE);
    photo->OnMenuCommand(CPictureCh::ID_SAVE_PICTURE);
    EXPECT_EQ(dialogs.requests.last().filter, QStringLiteral("BMP Files (*.bmp)|*.bmp"));
    EXPECT_EQ(dialogs.requests.last().initialName, QStringLiteral("照片.jpg"));
    for (const QString &name : {QStringLiteral("out.jpg.bmp"), QStringLiteral("kept.BMP")}) {
        QFile saved(folder.file(name));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << qPrintable(name);
        EXPECT_EQ(saved.read(2), QByteArray("BM"));
        EXPECT_EQ(QImage(folder.file(name)).size(), QSize(160, 100));
    }
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("图片已经保存到") + folder.file(QStringLiteral("out.jpg.bmp")),
                                          QStringLiteral("图片已经保存到") + folder.file(QStringLiteral("kept.BMP"))}));

    // Deleted: no picture, no value; nothing left to save.
    photo->OnMenuCommand(CPictureCh::ID_DELETE_PICTURE);
    EXPECT_FALSE(photo->Picture().HasPicture());
    EXPECT_EQ(photo->GetValue(), QString());
    photo->OnMenuCommand(CPictureCh::ID_SAVE_PICTURE);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("没有图片可以保存!"));

    // The menus as a right press shows them.
    QStringList texts;
    const std::unique_ptr<QMenu> photoMenu = photo->PopupMenu();
    for (QAction *action : photoMenu->actions())
        texts << action->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("插入图像"), QStringLiteral("删除图像"), QStringLiteral("放大图像"),
                                  QStringLiteral("缩小图像"), QStringLiteral("另存图像"), QStringLiteral("使用扫描仪")}));
    texts.clear();
    const std::unique_ptr<QMenu> fileMenu = file->PopupMenu();
    for (QAction *action : fileMenu->actions())
        texts << action->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("插入"), QStringLiteral("删除"), QStringLiteral("下载"),
                                  QStringLiteral("使用扫描仪")}));
}

TEST_P(PictureAttachmentTest, ValuesNamesAndFailuresOfBothControls)
{
    RecordingParent parent;
    CDlgFile design;
    SlotS(design, 0) = QStringLiteral("照片");
    SlotE(design, 1) = 0;
    design.Width = 120;
    design.Height = 90;
    auto *photo = CreateFromDesign<CPictureCh>(design, &parent);
    SlotS(design, 0) = QStringLiteral("附件");
    auto *file = CreateFromDesign<COleContainer>(design, &parent, 2);

    // A stored picture in "UserData", and a file the original name would have hit.
    QDir(folder.path()).mkpath(QStringLiteral("UserData"));
    ASSERT_TRUE(QFile::copy(jpeg, folder.file(QStringLiteral("UserData/2024.jpg"))));
    QFile victim(folder.file(QStringLiteral("victim.jpg")));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("keep me");
    victim.close();

    QString answer;
    // A value with folder parts in its name lands in "Temporary" under the bare name.
    EXPECT_EQ(Command(photo, CMD_SET_VALUE, QStringLiteral("..\\victim.jpg:2024.jpg")), 1);
    EXPECT_TRUE(photo->Picture().HasPicture());
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), QByteArray("keep me"));
    EXPECT_TRUE(FilesIn(QStringLiteral("Temporary")).isEmpty());
    EXPECT_EQ(Command(photo, CMD_GET_VALUE, QString(), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("..\\victim.jpg:2024.jpg"));

    // An empty value (a new record, a record without a picture) clears the picture
    // and its names; a value without ":" asks for nothing.
    EXPECT_EQ(Command(photo, CMD_SET_VALUE, QString()), 1);
    EXPECT_FALSE(photo->Picture().HasPicture());
    EXPECT_EQ(photo->FileName(), QString());
    EXPECT_EQ(photo->GetValue(), QString());
    EXPECT_EQ(Command(photo, CMD_SET_VALUE, QStringLiteral("只有名字.jpg")), 1);
    EXPECT_FALSE(photo->Picture().HasPicture());
    EXPECT_EQ(photo->FileName(), QStringLiteral("只有名字.jpg"));
    EXPECT_EQ(photo->GetValue(), QString());
    // Dragging to the left enlarges by a pixel a move, to the right shrinks; leaving
    // the inner area ends the drag.
    parent.show();
    QTest::mousePress(photo, Qt::LeftButton, Qt::NoModifier, QPoint(60, 45));
    for (int x : {55, 50, 45})
        QTest::mouseMove(photo, QPoint(x, 45));
    EXPECT_EQ(photo->Zoom(), 3);
    QTest::mouseMove(photo, QPoint(70, 45));
    EXPECT_EQ(photo->Zoom(), 2);
    QTest::mouseMove(photo, QPoint(2, 45)); // outside the inner area: one more step, then no more
    QTest::mouseMove(photo, QPoint(40, 45));
    EXPECT_EQ(photo->Zoom(), 3);
    QTest::mouseRelease(photo, Qt::LeftButton, Qt::NoModifier, QPoint(40, 45));

    EXPECT_EQ(Command(photo, CMD_RELOAD), 1);
    EXPECT_EQ(Command(photo, CMD_HIDE), 1);
    EXPECT_FALSE(photo->isVisible());

    // The attachment: the name shown, the value only with both parts, empty clears (1).
    EXPECT_EQ(Command(file, CMD_SET_VALUE, QStringLiteral("报告.doc")), 1);
    EXPECT_EQ(file->FileName(), QStringLiteral("报告.doc"));
    EXPECT_EQ(Command(file, CMD_GET_VALUE, QString(), &answer), 1);
    EXPECT_EQ(answer, QString());
    EXPECT_EQ(Command(file, CMD_SET_VALUE, QString()), 1);
    EXPECT_EQ(file->FileName(), QString());
    EXPECT_EQ(Command(file, CMD_ATTACHMENT_34), 1);
    // Download with no file opens no dialog.
    file->OnMenuCommand(COleContainer::ID_DOWNLOAD);
    EXPECT_TRUE(dialogs.requests.isEmpty());

    // Code 81 uploads the file its part names under the value's name; a missing file says nothing.
    ControlCommandRecord upload;
    upload.part = jpeg;
    upload.value = QStringLiteral("证件.jpg");
    EXPECT_EQ(SendDataChange(file, CMD_SHOW_PICTURE_FILE, &upload), 0);
    EXPECT_EQ(file->FileName(), QStringLiteral("证件.jpg"));
    EXPECT_FALSE(file->StoredName().isEmpty());
    upload.part = folder.file(QStringLiteral("没有.jpg"));
    EXPECT_EQ(SendDataChange(photo, CMD_SHOW_PICTURE_FILE, &upload), 0);
    EXPECT_EQ(photo->FileName(), QStringLiteral("只有名字.jpg"));

    // A long name wraps; a short one stays on one centred line.
    Command(file, CMD_SET_VALUE, QStringLiteral("一份很长很长的合同 附件 第三版 最终 定稿.docx:x"));
    file->resize(120, 60);
    grabToPng(file, QStringLiteral("attachment_long_name"));
    EXPECT_EQ(boxes.count(), 0);
}

// A scanner service whose steps fail where it is told to.
class FailingScanner : public platform::ScannerService {
public:
    explicit FailingScanner(int failAt) : failAt_(failAt) {}
    bool HasScanner() override { return failAt_ != 0; }
    bool Open() override { return failAt_ != 1; }
    bool ScanTo(const QString &) override { return failAt_ != 2; }
    void Close() override {}

private:
    int failAt_;
};

TEST_P(PictureAttachmentTest, ScanningUploadsAJpegFromTheScannerAndTellsItsFailures)
{
    // SANE's test scanner, in colour, from a configuration of the test's own.
    const QString sane = folder.file(QStringLiteral("sane.d"));
    QDir().mkpath(sane);
    QFile dll(sane + QStringLiteral("/dll.conf"));
    ASSERT_TRUE(dll.open(QIODevice::WriteOnly));
    dll.write("test\n");
    dll.close();
    QFile conf(sane + QStringLiteral("/test.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("number_of_devices 1\nmode Color\ndepth 8\nresolution 50.0\ntest-picture \"Color pattern\"\n");
    conf.close();
    qputenv("SANE_CONFIG_DIR", sane.toLocal8Bit());
    auto previous = platform::SetScannerService(platform::MakeSaneScanner());

    std::unique_ptr<CMyLog> panel = OpenPanel();
    auto *photo = PanelRecordDriver::Find<CPictureCh>(panel.get(), QStringLiteral("照片"));
    auto *file = PanelRecordDriver::Find<COleContainer>(panel.get(), QStringLiteral("附件"));
    ASSERT_TRUE(photo && file);
    photo->OnMenuCommand(CPictureCh::ID_USE_SCANNER);
    file->OnMenuCommand(COleContainer::ID_USE_SCANNER);
    EXPECT_EQ(boxes.texts(), QStringList());
    EXPECT_EQ(photo->FileName(), QStringLiteral("MyScanPic.jpeg"));
    EXPECT_EQ(file->FileName(), QStringLiteral("MyScanPic.jpeg"));
    ASSERT_TRUE(photo->Picture().HasPicture());
    EXPECT_GT(photo->Picture().Image().width(), 50);
    // Only the two uploads are left: each scan's bitmap and JPEG are gone.
    EXPECT_EQ(FilesIn(QStringLiteral("Temporary")).size(), 2);
    for (const QString &name : FilesIn(QStringLiteral("Temporary")))
        EXPECT_FALSE(name.startsWith(QLatin1String("MyScanPic"))) << qPrintable(name);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("MyScanPic.bmp"))));
    grabToPng(panel.get(), QStringLiteral("picture_scanned_") + Suffix());

    // The failures, each with its message and nothing uploaded.
    const QString before = photo->GetValue();
    const QStringList messages = {QStringLiteral("未能在您的电脑上找到扫描仪"), QStringLiteral("无法打开扫描仪"),
                                  QStringLiteral("启动扫描失败")};
    for (int step = 0; step < 3; ++step) {
        platform::SetScannerService(std::make_unique<FailingScanner>(step));
        photo->OnMenuCommand(CPictureCh::ID_USE_SCANNER);
        EXPECT_EQ(boxes.texts().value(step), messages[step]);
    }
    EXPECT_EQ(boxes.count(), 3);
    EXPECT_EQ(photo->GetValue(), before);
    EXPECT_EQ(FilesIn(QStringLiteral("Temporary")).size(), 2);
    platform::SetScannerService(std::move(previous));
}

VESK_DATABASE_TEST_SUITE(PictureAttachmentTest);

} // namespace
} // namespace vesk::test
