// A network client's panel with a picture and an attachment: the uploads' replies
// come later, while the user goes on. A file lands only on the record it was chosen
// on, the file chosen last is the one kept, a save waits for the file of its
// record, and an empty value clears a picture. An upload that must come after
// something else is held back in its worker (ReplyHold) until that is done.
#include "control_test_support.h"
#include "server/server_fixture.h"
#include "support/event_wait.h"
#include "support/grab_png.h"
#include "support/panel_designs.h"
#include "support/reply_hold.h"

#include "controls/ole_container.h"
#include "controls/picture_ch.h"
#include "controls/register_controls.h"
#include "runtime/my_log.h"

#include "core/request_workers.h"
#include "data/ado_connection.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>

namespace vesk::test {
namespace {

constexpr int kFileNode = 421;
const QString kSaved = QStringLiteral("保存成功");

class NetworkFilePanelTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        QGuiApplication::setQuitOnLastWindowClosed(false);
        RegisterControls();
        const bool postgres = GetParam() == platform::db::Engine::Postgres;
        exec(QStringLiteral("create table 档案(ID int primary key, 名称 varchar(20), 照片 %1, 附件 %1)")
                 .arg(postgres ? "bytea" : "LongBinary"));
        exec(QStringLiteral("insert into 档案(ID, 名称) values(1, '甲')"));
        exec(QStringLiteral("insert into 档案(ID, 名称) values(2, '乙')"));
        auto root = PanelDesign(QSize(440, 260), QStringLiteral("档案"), QStringLiteral("档案面板"), 2);
        root->Str3 = QStringLiteral("select * from 档案 order by ID");
        root->Str4 = QStringLiteral("档案");
        root->Str5 = QStringLiteral("ID");
        root->Ext2 = 0; // adding allowed
        AddControl(*root, 3, {20, 20, 80, 22}, QStringLiteral("ID"));
        AddControl(*root, 3, {110, 20, 150, 22}, QStringLiteral("名称"));
        AddControl(*root, 9, {20, 60, 200, 150}, QStringLiteral("照片"));
        AddControl(*root, 10, {240, 60, 180, 40}, QStringLiteral("附件"));
        // Buttons as a designer makes them: "保存" alone, and "保存" then "新增".
        const auto button = [&](const QRect &rect, const QString &caption, const QList<int> &codes) {
            CDlgFile &made = AddControl(*root, 12, rect, caption, caption);
            SlotI(made, 4) = -1;
            SlotI(made, 7) = -1;
            QString messages = QStringLiteral("<Contents>");
            for (const int code : codes)
                messages += QStringLiteral("<ITEM ACCEPT=\"档案面板\" SENDCON=\"0\" MESSAGETYPE=\"%1\"></ITEM>").arg(code);
            SlotS(made, 7) = messages + QStringLiteral("</Contents>");
        };
        button({240, 120, 90, 30}, QStringLiteral("保存"), {CMD_SAVE});
        button({240, 160, 120, 30}, QStringLiteral("保存并新增"), {CMD_SAVE, CMD_ADD});
        CADOConnection db;
        ASSERT_TRUE(db.Open(database->connectionString())) << qPrintable(db.GetLastErrorText());
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kFileNode, 0, QStringLiteral("档案"), 2, 0}, root.get()));
        for (const auto &[name, colour] : {std::pair{QStringLiteral("红.jpg"), QColor(0xC6, 0x28, 0x28)},
                                           std::pair{QStringLiteral("蓝.jpg"), QColor(0x15, 0x65, 0xC0)}}) {
            QImage image(120, 90, QImage::Format_RGB32);
            image.fill(colour);
            ASSERT_TRUE(image.save(folder.file(name), "JPEG", 95));
        }
        for (const QString &name : {QStringLiteral("合同.txt"), QStringLiteral("合同第二版.txt")}) {
            QFile file(folder.file(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(name.toUtf8());
        }
        ASSERT_NO_FATAL_FAILURE(startServer());
        ASSERT_NO_FATAL_FAILURE(logIn());
    }

    void TearDown() override
    {
        SetMainWindow(0);
        ServerTest::TearDown();
    }

    std::unique_ptr<CMyLog> opened()
    {
        auto dialog = std::make_unique<CMyLog>();
        dialog->SetNodeID(kFileNode);
        dialog->OnInitDialog();
        EXPECT_TRUE(waitUntil([&] { return dialog->CurrentKeyValue == QStringLiteral("1"); }));
        // Nothing else on its way: a hold armed next takes the request the test sends.
        EXPECT_TRUE(waitUntil([] { return RequestWorkerCount() == 0; }));
        photo = dynamic_cast<CPictureCh *>(Find(*dialog, QStringLiteral("照片")));
        file = dynamic_cast<COleContainer *>(Find(*dialog, QStringLiteral("附件")));
        EXPECT_TRUE(photo && file);
        return dialog;
    }
    static QWidget *Find(const PanelHost &panel, const QString &name)
    {
        for (const KeyValueItem &item : panel.Controls)
            if (item.Name == name)
                return item.Value.data();
        return nullptr;
    }
    static LRESULT command(PanelHost &panel, int code, const QString &value = QString())
    {
        ControlCommandRecord record;
        record.value = value;
        return SendDataChange(panel.HostWindow(), code, &record);
    }
    // Code 81: the local file uploaded under its own name.
    void upload(QWidget *control, const QString &name)
    {
        ControlCommandRecord record;
        record.part = folder.file(name);
        record.value = name;
        SendDataChange(control, CMD_SHOW_PICTURE_FILE, &record);
    }
    void lookUp(PanelHost &panel, int id)
    {
        ASSERT_EQ(command(panel, CMD_FUZZY_FILTER, QStringLiteral("ID=%1").arg(id)), 1);
        ASSERT_TRUE(waitUntil([&] { return panel.CurrentKeyValue == QString::number(id); }));
    }
    static bool allAnswered()
    {
        return waitUntil([] { return RequestWorkerCount() == 0; });
    }
    QString saved(PanelHost &panel)
    {
        const qsizetype before = boxes.count();
        EXPECT_EQ(panel.SaveRecord(), 1);
        EXPECT_TRUE(waitUntil([&] { return boxes.count() > before; }));
        return boxes.count() > before ? boxes.texts().at(before) : QString();
    }
    QString storedFiles(int id)
    {
        return scalar(QStringLiteral("select (case when 照片 is null then 0 else 1 end) + "
                                     "(case when 附件 is null then 0 else 2 end) from 档案 where ID=%1")
                          .arg(id));
    }

    QString Suffix() const
    {
        return GetParam() == platform::db::Engine::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite");
    }

    CPictureCh *photo = nullptr;
    COleContainer *file = nullptr;
};

// A file chosen on record 1 whose upload is answered once record 2 is shown, or a
// new record begun: it lands on neither, and their saves store no file. A save
// while the file of its own record travels is refused, saying why.
TEST_P(NetworkFilePanelTest, AnUploadLandsOnlyOnTheRecordItWasChosenOn)
{
    const auto dialog = opened();
    {
        ReplyHold hold;
        hold.Arm(ReplyHold::kFileSent);
        upload(file, QStringLiteral("合同.txt"));
        ASSERT_TRUE(hold.WaitHeld(kPatienceMs));
        EXPECT_EQ(dialog->SaveRecord(), 0);
        EXPECT_EQ(boxes.texts().value(0), QStringLiteral("数据保存失败\r\n文件尚未上传完成,请稍候再保存:附件"));
        ASSERT_NO_FATAL_FAILURE(lookUp(*dialog, 2));
        hold.Release();
        ASSERT_TRUE(allAnswered());
    }
    EXPECT_EQ(file->GetValue(), QString());
    EXPECT_EQ(file->FileName(), QString());
    dialog->SetControlValue(QStringLiteral("名称"), QStringLiteral("乙二"));
    EXPECT_EQ(saved(*dialog), kSaved);
    EXPECT_EQ(storedFiles(2), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select 名称 from 档案 where ID=2")), QStringLiteral("乙二"));

    // The picture's upload, a new record begun before its answer.
    upload(photo, QStringLiteral("红.jpg"));
    ASSERT_EQ(command(*dialog, CMD_ADD), 1);
    dialog->SetControlValue(QStringLiteral("ID"), QStringLiteral("3"));
    dialog->SetControlValue(QStringLiteral("名称"), QStringLiteral("丙"));
    ASSERT_TRUE(allAnswered());
    EXPECT_EQ(photo->GetValue(), QString());
    EXPECT_FALSE(photo->Picture().HasPicture());
    EXPECT_EQ(saved(*dialog), kSaved);
    EXPECT_EQ(storedFiles(3), QStringLiteral("0"));
    EXPECT_EQ(boxes.count(), 3) << qPrintable(boxes.texts().join(u'|'));
}

// Two files chosen one after the other, the first answered last: the control keeps
// the second, and the record saved meanwhile stores it.
TEST_P(NetworkFilePanelTest, TheFileChosenLastIsTheOneKept)
{
    const auto dialog = opened();
    {
        ReplyHold hold;
        hold.Arm(ReplyHold::kFileSent);
        upload(file, QStringLiteral("合同.txt"));
        ASSERT_TRUE(hold.WaitHeld(kPatienceMs));
        upload(file, QStringLiteral("合同第二版.txt"));
        ASSERT_TRUE(waitUntil([&] { return file->FileName() == QStringLiteral("合同第二版.txt"); }));
        // Only a superseded upload travels: the record saves with the file chosen last.
        EXPECT_EQ(saved(*dialog), kSaved);
        hold.Release();
        ASSERT_TRUE(allAnswered());
    }
    EXPECT_EQ(file->FileName(), QStringLiteral("合同第二版.txt"));
    EXPECT_EQ(storedFiles(1), QStringLiteral("2"));
    ASSERT_NO_FATAL_FAILURE(lookUp(*dialog, 2));
    EXPECT_EQ(file->FileName(), QString());
    ASSERT_NO_FATAL_FAILURE(lookUp(*dialog, 1));
    EXPECT_EQ(file->FileName(), QStringLiteral("合同第二版.txt"));

    // The same for the picture: blue chosen after red is shown and kept.
    {
        ReplyHold hold;
        hold.Arm(ReplyHold::kFileSent);
        upload(photo, QStringLiteral("红.jpg"));
        ASSERT_TRUE(hold.WaitHeld(kPatienceMs));
        upload(photo, QStringLiteral("蓝.jpg"));
        ASSERT_TRUE(waitUntil([&] { return photo->FileName() == QStringLiteral("蓝.jpg"); }));
        hold.Release();
        ASSERT_TRUE(allAnswered());
    }
    EXPECT_EQ(photo->FileName(), QStringLiteral("蓝.jpg"));
    ASSERT_TRUE(photo->Picture().HasPicture());
    EXPECT_LT(qAbs(photo->Picture().Image().pixelColor(60, 45).blue() - 0xC0), 24);
    EXPECT_EQ(boxes.count(), 1) << qPrintable(boxes.texts().join(u'|'));
}

// A picture shows nothing for an empty value: a record without one reached by a
// look-up, a new record; the new record saves without the other's picture.
TEST_P(NetworkFilePanelTest, APictureClearsOnAnEmptyValue)
{
    const auto dialog = opened();
    upload(photo, QStringLiteral("红.jpg"));
    ASSERT_TRUE(waitUntil([&] { return photo->FileName() == QStringLiteral("红.jpg"); }));
    EXPECT_EQ(saved(*dialog), kSaved);
    EXPECT_EQ(storedFiles(1), QStringLiteral("1"));
    ASSERT_NO_FATAL_FAILURE(lookUp(*dialog, 2));
    ASSERT_TRUE(allAnswered());
    EXPECT_EQ(photo->GetValue(), QString());
    EXPECT_FALSE(photo->Picture().HasPicture());
    ASSERT_NO_FATAL_FAILURE(lookUp(*dialog, 1));
    ASSERT_TRUE(waitUntil([&] { return photo->Picture().HasPicture(); }));
    grabToPng(dialog.get(), QStringLiteral("network_file_panel_record1_") + Suffix());
    ASSERT_EQ(command(*dialog, CMD_ADD), 1);
    EXPECT_EQ(photo->GetValue(), QString());
    EXPECT_FALSE(photo->Picture().HasPicture());
    dialog->SetControlValue(QStringLiteral("ID"), QStringLiteral("4"));
    dialog->SetControlValue(QStringLiteral("名称"), QStringLiteral("丁"));
    grabToPng(dialog.get(), QStringLiteral("network_file_panel_new_") + Suffix());
    EXPECT_EQ(saved(*dialog), kSaved);
    EXPECT_EQ(storedFiles(4), QStringLiteral("0"));
    EXPECT_EQ(storedFiles(1), QStringLiteral("1"));
}

// The panel shown and used as a user does, by its buttons: "保存并新增" twice with
// the next record typed at once, "保存" pressed twice quickly, a file inserted and
// another record looked up before its answer; then the rows stored.
TEST_P(NetworkFilePanelTest, AUserDrivesThePanelByItsButtons)
{
    const auto dialog = opened();
    dialog->show();
    // As a hot key or a click presses it: the press and its release, handled in turn.
    const auto press = [&](const QString &name) {
        QWidget *button = Find(*dialog, name);
        ASSERT_TRUE(button);
        ASSERT_EQ(Command(button, CMD_PRESS), 1);
        QCoreApplication::sendPostedEvents(button);
    };
    ASSERT_EQ(command(*dialog, CMD_ADD), 1);
    dialog->SetControlValue(QStringLiteral("ID"), QStringLiteral("5"));
    dialog->SetControlValue(QStringLiteral("名称"), QStringLiteral("戊"));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("保存并新增")));
    dialog->SetControlValue(QStringLiteral("ID"), QStringLiteral("6"));
    dialog->SetControlValue(QStringLiteral("名称"), QStringLiteral("己"));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("保存并新增")));
    dialog->SetControlValue(QStringLiteral("ID"), QStringLiteral("7"));
    dialog->SetControlValue(QStringLiteral("名称"), QStringLiteral("庚"));
    ASSERT_TRUE(allAnswered());
    EXPECT_EQ(boxes.texts(), (QStringList{kSaved, kSaved}));
    EXPECT_TRUE(dialog->CurrentKeyValue.isEmpty());
    EXPECT_EQ(dialog->GetControlValue(QStringLiteral("名称")), QStringLiteral("庚"));
    grabToPng(dialog.get(), QStringLiteral("network_panel_after_save_and_new_") + Suffix());

    // "保存" twice before the answer: one insert, the second press refused.
    boxes.clear();
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("保存")));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("保存")));
    ASSERT_TRUE(allAnswered());
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("数据保存失败\r\n本记录的保存尚未完成,请稍候"), kSaved}));
    EXPECT_EQ(dialog->CurrentKeyValue, QStringLiteral("7"));

    // A file inserted on record 7, record 1 looked up before its answer.
    boxes.clear();
    upload(file, QStringLiteral("合同.txt"));
    ASSERT_EQ(command(*dialog, CMD_FUZZY_FILTER, QStringLiteral("ID=1")), 1);
    ASSERT_TRUE(allAnswered());
    EXPECT_EQ(dialog->CurrentKeyValue, QStringLiteral("1"));
    EXPECT_EQ(file->FileName(), QString());
    dialog->SetControlValue(QStringLiteral("名称"), QStringLiteral("甲一"));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("保存")));
    ASSERT_TRUE(allAnswered());
    EXPECT_EQ(boxes.texts(), QStringList{kSaved});
    grabToPng(dialog.get(), QStringLiteral("network_panel_after_lookup_") + Suffix());

    // The file inserted again on record 1 and its answer awaited: "保存" stores it.
    boxes.clear();
    upload(file, QStringLiteral("合同.txt"));
    ASSERT_TRUE(allAnswered());
    EXPECT_EQ(file->FileName(), QStringLiteral("合同.txt"));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("保存")));
    ASSERT_TRUE(allAnswered());
    EXPECT_EQ(boxes.texts(), QStringList{kSaved});
    grabToPng(dialog.get(), QStringLiteral("network_panel_file_saved_") + Suffix());

    EXPECT_EQ(scalar(QStringLiteral("select count(*) from 档案")), QStringLiteral("5"));
    for (const auto &[id, name] : {std::pair{5, "戊"}, std::pair{6, "己"}, std::pair{7, "庚"}, std::pair{1, "甲一"}}) {
        EXPECT_EQ(scalar(QStringLiteral("select 名称 from 档案 where ID=%1").arg(id)), QString::fromUtf8(name));
        EXPECT_EQ(storedFiles(id), id == 1 ? QStringLiteral("2") : QStringLiteral("0"));
    }
}

VESK_SERVER_TEST_SUITE(NetworkFilePanelTest);

} // namespace
} // namespace vesk::test
