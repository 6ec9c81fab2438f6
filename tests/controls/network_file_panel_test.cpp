// A network client's panel with a picture and an attachment whose files travel
// through the server: while a file travels the panel takes no input, a file lands
// on the record it was chosen on, the file chosen last is the one kept and shown,
// and an empty value clears a picture. What happens while a file travels comes from
// the hold that keeps it in its worker (ReplyHold), so the order is certain.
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
#include "platform/file_dialog.h"
#include "data/ado_connection.h"

#include <QFile>
#include <QGuiApplication>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>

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
    // The user clicks it.
    static void Click(QWidget *button)
    {
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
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

// A file chosen on record 1: while it uploads the panel takes no input (a save, a
// look-up of another record, a new record); the file lands on record 1 and the
// save after it stores it there. A look-up or a new record the program asks for
// meanwhile waits for the upload, so the file lands on neither.
TEST_P(NetworkFilePanelTest, AnUploadLandsOnTheRecordItWasChosenOn)
{
    const auto dialog = opened();
    dialog->show();
    {
        ReplyHold hold;
        hold.Arm(ReplyHold::kFileSent, [&] {
            for (const QString &button : {QStringLiteral("保存"), QStringLiteral("保存并新增")})
                Click(Find(*dialog, button));
            hold.Release();
        });
        upload(file, QStringLiteral("合同.txt"));
        ASSERT_TRUE(allAnswered());
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(file->FileName(), QStringLiteral("合同.txt"));
    EXPECT_EQ(dialog->CurrentKeyValue, QStringLiteral("1"));
    EXPECT_EQ(storedFiles(1), QStringLiteral("0"));
    EXPECT_EQ(saved(*dialog), kSaved);
    EXPECT_EQ(storedFiles(1), QStringLiteral("2"));

    // A look-up the program asks for while the picture uploads comes after it.
    {
        ReplyHold hold;
        hold.Arm(ReplyHold::kFileSent, [&] {
            hold.Release();
            ASSERT_NO_FATAL_FAILURE(lookUp(*dialog, 2));
        });
        upload(photo, QStringLiteral("红.jpg"));
        ASSERT_TRUE(allAnswered());
    }
    EXPECT_EQ(dialog->CurrentKeyValue, QStringLiteral("2"));
    EXPECT_EQ(photo->GetValue(), QString());
    EXPECT_FALSE(photo->Picture().HasPicture());
    dialog->SetControlValue(QStringLiteral("名称"), QStringLiteral("乙二"));
    EXPECT_EQ(saved(*dialog), kSaved);
    EXPECT_EQ(storedFiles(2), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select 名称 from 档案 where ID=2")), QStringLiteral("乙二"));
    EXPECT_EQ(storedFiles(1), QStringLiteral("2"));
}

// Two files chosen one after the other, the second while the first uploads: the
// second goes once the first is in, and the control keeps it.
TEST_P(NetworkFilePanelTest, TheFileChosenLastIsTheOneKept)
{
    const auto dialog = opened();
    for (QWidget *control : {static_cast<QWidget *>(file), static_cast<QWidget *>(photo)}) {
        const bool isFile = control == file;
        ReplyHold hold;
        hold.Arm(ReplyHold::kFileSent, [&] {
            hold.Release();
            upload(control, isFile ? QStringLiteral("合同第二版.txt") : QStringLiteral("蓝.jpg"));
        });
        upload(control, isFile ? QStringLiteral("合同.txt") : QStringLiteral("红.jpg"));
        ASSERT_TRUE(allAnswered());
    }
    EXPECT_EQ(file->FileName(), QStringLiteral("合同第二版.txt"));
    EXPECT_EQ(photo->FileName(), QStringLiteral("蓝.jpg"));
    ASSERT_TRUE(photo->Picture().HasPicture());
    EXPECT_LT(qAbs(photo->Picture().Image().pixelColor(60, 45).blue() - 0xC0), 24);
    EXPECT_EQ(saved(*dialog), kSaved);
    EXPECT_EQ(storedFiles(1), QStringLiteral("3"));
    ASSERT_NO_FATAL_FAILURE(lookUp(*dialog, 2));
    EXPECT_EQ(file->FileName(), QString());
    ASSERT_NO_FATAL_FAILURE(lookUp(*dialog, 1));
    EXPECT_EQ(file->FileName(), QStringLiteral("合同第二版.txt"));
    EXPECT_EQ(boxes.count(), 1) << qPrintable(boxes.texts().join(u'|'));
}

// Record 1's stored picture (blue) still downloading when the user inserts red by
// the picture's menu. Before, the insert went out, and the download's answer,
// coming after it, drew blue over the red the control held and saved. Now the
// picture takes no input while the download travels: what it shows is what it
// holds, and red inserted after it is shown, held and stored.
TEST_P(NetworkFilePanelTest, APictureShowsWhatItHolds)
{
    const auto dialog = opened();
    dialog->show();
    upload(photo, QStringLiteral("蓝.jpg"));
    EXPECT_EQ(saved(*dialog), kSaved);
    ASSERT_NO_FATAL_FAILURE(lookUp(*dialog, 2));
    // The user's "插入图像", red chosen.
    platform::setFileDialogHandler([&](const platform::FileDialogRequest &) { return folder.file(QStringLiteral("红.jpg")); });
    bool menuShown = false;
    QTimer menus;
    QObject::connect(&menus, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            if (action->text() == QStringLiteral("插入图像")) {
                menuShown = true;
                action->trigger();
                menu->close();
                return;
            }
        }
    });
    menus.start(5);
    const auto insertRed = [&] {
        QTest::mouseClick(photo, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
        // A menu taken has sent the file, whose answer comes before the download's.
        if (menuShown)
            EXPECT_TRUE(waitUntil([&] { return photo->FileName() == QStringLiteral("红.jpg"); }));
    };
    const auto shown = [&] { return photo->Picture().Image().pixelColor(60, 45); };
    {
        ReplyHold hold;
        hold.Arm(ReplyHold::kFileReceived, [&] {
            insertRed();
            hold.Release();
        });
        ASSERT_EQ(command(*dialog, CMD_FUZZY_FILTER, QStringLiteral("ID=1")), 1);
        ASSERT_TRUE(waitUntil([&] { return dialog->CurrentKeyValue == QStringLiteral("1"); }));
        ASSERT_TRUE(allAnswered());
    }
    ASSERT_TRUE(photo->Picture().HasPicture());
    const bool holdsRed = photo->FileName() == QStringLiteral("红.jpg");
    EXPECT_FALSE(holdsRed);
    EXPECT_LT(qAbs(shown().red() - (holdsRed ? 0xC6 : 0x15)), 24) << qPrintable(shown().name());
    EXPECT_LT(qAbs(shown().blue() - (holdsRed ? 0x28 : 0xC0)), 24) << qPrintable(shown().name());

    // Red inserted once the download is in: shown, held and stored.
    menuShown = false;
    insertRed();
    EXPECT_TRUE(menuShown);
    EXPECT_EQ(photo->FileName(), QStringLiteral("红.jpg"));
    EXPECT_LT(qAbs(shown().red() - 0xC6), 24) << qPrintable(shown().name());
    EXPECT_EQ(saved(*dialog), kSaved);
    ASSERT_NO_FATAL_FAILURE(lookUp(*dialog, 2));
    ASSERT_NO_FATAL_FAILURE(lookUp(*dialog, 1));
    ASSERT_TRUE(waitUntil([&] { return photo->Picture().HasPicture(); }));
    EXPECT_LT(qAbs(shown().red() - 0xC6), 24) << qPrintable(shown().name());
    platform::setFileDialogHandler({});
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
// the next record typed after it, "保存" pressed twice, a file inserted and another
// record looked up; then the rows stored.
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

    // "保存" twice: one insert, then an update of the record it stored.
    boxes.clear();
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("保存")));
    ASSERT_NO_FATAL_FAILURE(press(QStringLiteral("保存")));
    ASSERT_TRUE(allAnswered());
    EXPECT_EQ(boxes.texts(), (QStringList{kSaved, kSaved}));
    EXPECT_EQ(dialog->CurrentKeyValue, QStringLiteral("7"));

    // A file inserted on record 7, record 1 looked up after its answer.
    boxes.clear();
    upload(file, QStringLiteral("合同.txt"));
    EXPECT_EQ(file->FileName(), QStringLiteral("合同.txt"));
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
