// A network client's attachment: the file goes to the application server on
// 127.0.0.1 (request command 50), the record keeps it (an update through the
// server), and the download (51) brings the same bytes back to the place the
// user chose; both replies arrive later, on the user-interface thread. A picture
// of a record is fetched and shown the same way.
#include "control_test_support.h"
#include "server/server_fixture.h"
#include "support/event_wait.h"
#include "support/full_folder.h"

#include "controls/ole_container.h"
#include "controls/picture_ch.h"

#include "core/request_command.h"
#include "core/request_workers.h"
#include "core/result_rows.h"
#include "core/xml_stream_writer.h"
#include "platform/file_dialog.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QThread>

#include <algorithm>

namespace vesk::test {
namespace {

class AttachmentServerTest : public ServerTest {};

TEST_P(AttachmentServerTest, AnAttachmentRoundTripsThroughTheServer)
{
    const bool postgres = GetParam() == platform::db::Engine::Postgres;
    exec(QStringLiteral("create table 档案(ID int primary key, 附件 %1)").arg(postgres ? "bytea" : "LongBinary"));
    exec(QStringLiteral("insert into 档案(ID) values(1)"));
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(logIn());

    const QString source = folder.file(QStringLiteral("合同.pdf"));
    QByteArray bytes;
    for (int i = 0; i < 70000; ++i)
        bytes.append(char(i * 7 % 251));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const QString target = folder.file(QStringLiteral("下载/合同副本.pdf"));
    QStringList answers = {source, target};
    const auto previous = platform::setFileDialogHandler([&](const platform::FileDialogRequest &) {
        return answers.isEmpty() ? QString() : answers.takeFirst();
    });

    RecordingParent parent;
    CDlgFile design;
    SlotS(design, 0) = QStringLiteral("附件");
    design.Width = 160;
    design.Height = 40;
    auto *control = CreateFromDesign<COleContainer>(design, &parent);
    control->OnMenuCommand(COleContainer::ID_INSERT);
    ASSERT_TRUE(waitUntil([&] { return !control->StoredName().isEmpty(); }));
    EXPECT_EQ(control->FileName(), QStringLiteral("合同.pdf"));

    // The record keeps it: the server moves the file into "UserData".
    XmlStreamWriter row(QStringLiteral("Contents"));
    row.AddElement(u"ITEM", control->GetValue(), u"KEY", QStringLiteral("附件"));
    CSendData update = request(RequestCommand::UpdateRow);
    update.TableName = QStringLiteral("档案");
    update.KeyField = QStringLiteral("ID");
    update.KeyValue = QStringLiteral("1");
    update.XmlData = row.Finish();
    const auto saved = submit(update);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->Status, 1) << qPrintable(saved->Message);
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("UserData/") + control->StoredName())));

    control->OnMenuCommand(COleContainer::ID_DOWNLOAD);
    ASSERT_TRUE(waitUntil([&] { return boxes.count() > 0; }));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("文件已经保存在'%1'").arg(target)});
    QFile copy(target);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), bytes);

    // A picture of the record comes the same way into "Temporary", is shown, and
    // its copy there is removed.
    const QString jpeg = folder.file(QStringLiteral("照片.jpg"));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(0x15, 0x65, 0xC0));
    ASSERT_TRUE(image.save(jpeg, "JPEG"));
    QDir(folder.path()).mkpath(QStringLiteral("UserData"));
    ASSERT_TRUE(QFile::copy(jpeg, folder.file(QStringLiteral("UserData/p1.jpg"))));
    SlotS(design, 0) = QStringLiteral("照片");
    auto *photo = CreateFromDesign<CPictureCh>(design, &parent, 2);
    EXPECT_EQ(Command(photo, CMD_SET_VALUE, QStringLiteral("照片.jpg:p1.jpg")), 1);
    ASSERT_TRUE(waitUntil([&] { return photo->Picture().HasPicture(); }));
    EXPECT_EQ(photo->Picture().Image().size(), QSize(64, 48));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Temporary/照片.jpg"))));
    EXPECT_EQ(photo->GetValue(), QStringLiteral("照片.jpg:p1.jpg"));
    platform::setFileDialogHandler(previous);
}

// A file whose own name holds ":" ("会议:纪要.txt") is kept whole: the record takes
// it, the value read back names the file and its stored name (which holds no ":"),
// and it downloads again; a picture's value is cut the same way.
TEST_P(AttachmentServerTest, AFileNameWithAColonIsKeptWhole)
{
    const bool postgres = GetParam() == platform::db::Engine::Postgres;
    exec(QStringLiteral("create table 档案(ID int primary key, 附件 %1)").arg(postgres ? "bytea" : "LongBinary"));
    exec(QStringLiteral("insert into 档案(ID) values(1)"));
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(logIn());
    const QString source = folder.file(QStringLiteral("会议:纪要.txt"));
    const QByteArray bytes = QStringLiteral("一月的纪要").toUtf8();
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const QString target = folder.file(QStringLiteral("下载/纪要.txt"));
    QStringList answers = {source, target};
    const auto previous = platform::setFileDialogHandler([&](const platform::FileDialogRequest &) {
        return answers.isEmpty() ? QString() : answers.takeFirst();
    });

    RecordingParent parent;
    CDlgFile design;
    SlotS(design, 0) = QStringLiteral("附件");
    design.Width = 160;
    design.Height = 40;
    auto *control = CreateFromDesign<COleContainer>(design, &parent);
    control->OnMenuCommand(COleContainer::ID_INSERT);
    ASSERT_TRUE(waitUntil([&] { return !control->StoredName().isEmpty(); }));
    EXPECT_EQ(control->FileName(), QStringLiteral("会议:纪要.txt"));
    EXPECT_FALSE(control->StoredName().contains(u':'));

    XmlStreamWriter row(QStringLiteral("Contents"));
    row.AddElement(u"ITEM", control->GetValue(), u"KEY", QStringLiteral("附件"));
    CSendData update = request(RequestCommand::UpdateRow);
    update.TableName = QStringLiteral("档案");
    update.KeyField = QStringLiteral("ID");
    update.KeyValue = QStringLiteral("1");
    update.XmlData = row.Finish();
    const auto saved = submit(update);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->Status, 1) << qPrintable(saved->Message);

    // The value as a panel reads it back.
    const auto read = submit(request(RequestCommand::Query, QStringLiteral("select 附件 from 档案 where ID=1")));
    ASSERT_TRUE(read);
    QList<ResultRow> rows;
    ASSERT_TRUE(ReadResultRows(read->ResultXml, &rows));
    ASSERT_EQ(rows.size(), 1);
    const QString value = rows[0].value(QStringLiteral("附件"));
    EXPECT_EQ(value, QStringLiteral("会议:纪要.txt:") + control->StoredName());
    SlotS(design, 0) = QStringLiteral("附件二");
    auto *shown = CreateFromDesign<COleContainer>(design, &parent, 2);
    EXPECT_EQ(Command(shown, CMD_SET_VALUE, value), 1);
    EXPECT_EQ(shown->FileName(), QStringLiteral("会议:纪要.txt"));
    EXPECT_EQ(shown->StoredName(), control->StoredName());
    EXPECT_EQ(shown->GetValue(), value);
    shown->OnMenuCommand(COleContainer::ID_DOWNLOAD);
    ASSERT_TRUE(waitUntil([&] { return boxes.count() > 0; }));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("文件已经保存在'%1'").arg(target)});
    QFile copy(target);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), bytes);

    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(0x15, 0x65, 0xC0));
    ASSERT_TRUE(image.save(folder.file(QStringLiteral("UserData/p1.jpg")), "JPEG"));
    SlotS(design, 0) = QStringLiteral("照片");
    auto *photo = CreateFromDesign<CPictureCh>(design, &parent, 3);
    EXPECT_EQ(Command(photo, CMD_SET_VALUE, QStringLiteral("图:一.jpg:p1.jpg")), 1);
    ASSERT_TRUE(waitUntil([&] { return photo->Picture().HasPicture(); }));
    EXPECT_EQ(photo->FileName(), QStringLiteral("图:一.jpg"));
    EXPECT_EQ(photo->GetValue(), QStringLiteral("图:一.jpg:p1.jpg"));
    platform::setFileDialogHandler(previous);
}

// Records that follow each other quickly: each download arrives into
// "Temporary" and is removed there, and the picture shown is the latest value's.
TEST_P(AttachmentServerTest, PicturesAskedForAtOnceEachArriveAndTheLatestIsShown)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(logIn());
    QDir(folder.path()).mkpath(QStringLiteral("UserData"));
    const QList<QSize> sizes = {QSize(64, 48), QSize(40, 30), QSize(24, 18)};
    for (int i = 0; i < sizes.size(); ++i) {
        QImage image(sizes[i], QImage::Format_RGB32);
        image.fill(QColor(0x20 * (i + 1), 0x65, 0xC0));
        ASSERT_TRUE(image.save(folder.file(QStringLiteral("UserData/p%1.jpg").arg(i + 1)), "JPEG"));
    }
    const auto temporaryFiles = [&] {
        return QDir(folder.file(QStringLiteral("Temporary"))).entryList(QDir::Files);
    };

    RecordingParent parent;
    CDlgFile design;
    SlotS(design, 0) = QStringLiteral("照片");
    design.Width = 160;
    design.Height = 120;
    auto *photo = CreateFromDesign<CPictureCh>(design, &parent);
    EXPECT_EQ(Command(photo, CMD_SET_VALUE, QStringLiteral("甲.jpg:p1.jpg")), 1);
    EXPECT_EQ(Command(photo, CMD_SET_VALUE, QStringLiteral("乙.jpg:p2.jpg")), 1);
    EXPECT_EQ(Command(photo, CMD_SET_VALUE, QStringLiteral("丙.jpg:p3.jpg")), 1);
    // Every reply delivered to the control.
    ASSERT_TRUE(WaitForRequestWorkers(kPatienceMs));
    runEventsFor(50);
    EXPECT_TRUE(temporaryFiles().isEmpty()) << qPrintable(temporaryFiles().join(u' '));
    ASSERT_TRUE(photo->Picture().HasPicture());
    EXPECT_EQ(photo->Picture().Image().size(), QSize(24, 18));
    EXPECT_EQ(photo->GetValue(), QStringLiteral("丙.jpg:p3.jpg"));

    // A value without a stored file after one with it: the download that still
    // comes is removed and shows nothing.
    EXPECT_EQ(Command(photo, CMD_SET_VALUE, QStringLiteral("甲.jpg:p1.jpg")), 1);
    EXPECT_EQ(Command(photo, CMD_SET_VALUE, QStringLiteral("只有名字.jpg")), 1);
    ASSERT_TRUE(WaitForRequestWorkers(kPatienceMs));
    runEventsFor(50);
    EXPECT_TRUE(temporaryFiles().isEmpty()) << qPrintable(temporaryFiles().join(u' '));
    EXPECT_FALSE(photo->Picture().HasPicture());
    EXPECT_EQ(photo->FileName(), QStringLiteral("只有名字.jpg"));
}

// Two pictures of one record whose files share a name (every scan is
// "MyScanPic.jpeg"): each downloads in its turn, shows its own picture and leaves
// nothing behind.
TEST_P(AttachmentServerTest, TwoPicturesOfOneFileNameEachShowTheirOwn)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(logIn());
    QDir(folder.path()).mkpath(QStringLiteral("UserData"));
    const QList<QSize> sizes = {QSize(64, 48), QSize(40, 30)};
    for (int i = 0; i < sizes.size(); ++i) {
        QImage image(sizes[i], QImage::Format_RGB32);
        image.fill(QColor(0x40 * (i + 1), 0x65, 0xC0));
        ASSERT_TRUE(image.save(folder.file(QStringLiteral("UserData/scan%1.jpeg").arg(i + 1)), "JPEG"));
    }

    RecordingParent parent;
    CDlgFile design;
    design.Width = 160;
    design.Height = 120;
    SlotS(design, 0) = QStringLiteral("正面");
    auto *front = CreateFromDesign<CPictureCh>(design, &parent);
    SlotS(design, 0) = QStringLiteral("背面");
    auto *back = CreateFromDesign<CPictureCh>(design, &parent, 2);
    EXPECT_EQ(Command(front, CMD_SET_VALUE, QStringLiteral("MyScanPic.jpeg:scan1.jpeg")), 1);
    EXPECT_EQ(Command(back, CMD_SET_VALUE, QStringLiteral("MyScanPic.jpeg:scan2.jpeg")), 1);
    ASSERT_TRUE(WaitForRequestWorkers(kPatienceMs));
    runEventsFor(50);
    ASSERT_TRUE(front->Picture().HasPicture());
    ASSERT_TRUE(back->Picture().HasPicture());
    EXPECT_EQ(front->Picture().Image().size(), sizes[0]);
    EXPECT_EQ(back->Picture().Image().size(), sizes[1]);
    EXPECT_EQ(front->GetValue(), QStringLiteral("MyScanPic.jpeg:scan1.jpeg"));
    EXPECT_EQ(back->GetValue(), QStringLiteral("MyScanPic.jpeg:scan2.jpeg"));
    EXPECT_TRUE(QDir(folder.file(QStringLiteral("Temporary"))).entryList(QDir::Files).isEmpty());
}

// A download the client's disk cannot take whole: the attachment says so in the
// system's words rather than "文件已经保存在…", and leaves no cut file where the
// user chose to keep it.
TEST_P(AttachmentServerTest, ADownloadTheDiskCannotTakeWholeSaysSoAndLeavesNoFile)
{
    FullFolder full;
    VESK_REQUIRE_FULL_FOLDER(full);
    ASSERT_TRUE(full.Fill(16 * 1024));
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(logIn());
    QDir(folder.path()).mkpath(QStringLiteral("UserData"));
    QFile stored(folder.file(QStringLiteral("UserData/c1.pdf")));
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
    ASSERT_EQ(stored.write(QByteArray(100 * 1024, 'c')), 100 * 1024);
    stored.close();
    const QString target = full.file(QStringLiteral("合同副本.pdf"));
    const auto previous = platform::setFileDialogHandler([&](const platform::FileDialogRequest &) { return target; });

    RecordingParent parent;
    CDlgFile design;
    SlotS(design, 0) = QStringLiteral("附件");
    design.Width = 160;
    design.Height = 40;
    auto *control = CreateFromDesign<COleContainer>(design, &parent);
    EXPECT_EQ(Command(control, CMD_SET_VALUE, QStringLiteral("合同.pdf:c1.pdf")), 1);
    control->OnMenuCommand(COleContainer::ID_DOWNLOAD);
    ASSERT_TRUE(waitUntil([&] { return boxes.count() > 0; }));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("文件下载失败\r\n无法写入文件%1(No space left on device)")
                                             .arg(QDir::toNativeSeparators(target))});
    EXPECT_EQ(full.entries(), QStringList());
    platform::setFileDialogHandler(previous);
}

VESK_SERVER_TEST_SUITE(AttachmentServerTest);

} // namespace
} // namespace vesk::test
