/*
 * Tests the system parameter dialog opened by ID_SYSTEM_SETTINGS through the frame engine fixture.
 * A ModalWatch receives the dialog when it opens, edits controls found by id and presses OK. The
 * test then checks the System table, the "BaseSet" keys of system.ini and any message boxes. When
 * the database update fails, the port is refused or the file cannot be written, the dialog stays
 * open with a message and the stored values are left as they were.
 */
#include "frame_commands_fixture.h"

#include "shell/system_par_set.h"

#include "platform/program_folder.h"
#include "support/full_folder.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>

using namespace vesk::test;

namespace {

// Reads a key of the "BaseSet" section, where the dialog keeps its settings.
QString Ini(const char *key)
{
    return ReadIniString(QStringLiteral("BaseSet"), QString::fromLatin1(key));
}

// EXPECT rather than ASSERT lets the helper return a value. The id is streamed so a missing
// control can be named.
QLineEdit *Edit(QWidget *dialog, int id)
{
    auto *edit = platform::controlById<QLineEdit>(dialog, id);
    EXPECT_NE(edit, nullptr) << id;
    return edit;
}

QComboBox *Combo(QWidget *dialog, int id)
{
    auto *combo = platform::controlById<QComboBox>(dialog, id);
    EXPECT_NE(combo, nullptr) << id;
    return combo;
}

class SystemParSetTest : public FrameEngineTest {};

TEST_P(SystemParSetTest, CaptionWithAQuoteRoundTripsThroughDatabaseAndSettings)
{
    // Every key of the dialog, with its control, as "system.ini" holds it.
    const struct {
        const char *key;
        int id;
        const char *value;
    } keys[] = {
        {"MainWndCaption", CSystemParSet::IDC_MAIN_CAPTION, "旧标题"}, {"Splash", CSystemParSet::IDC_SPLASH, "Res\\Splash.jpg"},
        {"CopyRight", CSystemParSet::IDC_COPYRIGHT, "版权所有"},      {"CompanyName", CSystemParSet::IDC_COMPANY, "示例公司"},
        {"NetAddress", CSystemParSet::IDC_NET_ADDRESS, "http://www.example.com"},
        {"Email", CSystemParSet::IDC_EMAIL, "a@example.com"},          {"Tel", CSystemParSet::IDC_TEL, "010-1"},
        {"BallonCaption", CSystemParSet::IDC_BALLOON_CAPTION, "提醒"}, {"StatusCompanyTip", CSystemParSet::IDC_STATUS_TIP, "欢迎"},
        {"SoftPrecision", CSystemParSet::IDC_PRECISION, "2"},          {"Server", CSystemParSet::IDC_SERVER, "10.0.0.1"},
        {"SecondServer", CSystemParSet::IDC_SECOND_SERVER, "10.0.0.2"}, {"Port", CSystemParSet::IDC_PORT, "3001"},
        {"UserLeft", CSystemParSet::IDC_USER_LEFT, "11"},             {"UserTop", CSystemParSet::IDC_USER_TOP, "12"},
        {"PassLeft", CSystemParSet::IDC_PASS_LEFT, "13"},             {"PassTop", CSystemParSet::IDC_PASS_TOP, "14"},
        {"SubmitLeft", CSystemParSet::IDC_SUBMIT_LEFT, "15"},         {"SubmitTop", CSystemParSet::IDC_SUBMIT_TOP, "16"},
        {"ExitLeft", CSystemParSet::IDC_EXIT_LEFT, "17"},             {"ExitTop", CSystemParSet::IDC_EXIT_TOP, "18"},
        {"CaptionX", CSystemParSet::IDC_CAPTION_X, "19"},             {"CaptionY", CSystemParSet::IDC_CAPTION_Y, "20"},
        {"CompanyNameX", CSystemParSet::IDC_COMPANY_X, "21"},         {"CompanyNameY", CSystemParSet::IDC_COMPANY_Y, "22"},
        {"SoftVersionX", CSystemParSet::IDC_VERSION_X, "23"},         {"SoftVersionY", CSystemParSet::IDC_VERSION_Y, "24"},
    };
    // The keys are written before the dialog opens, so that its initialisation reads them.
    for (const auto &key : keys)
        setting(key.key, QString::fromUtf8(key.value));
    setting("AutoBackUp", QStringLiteral("是"));
    setting("NetSign", QStringLiteral("1"));

    // The single quotes must survive both the database update and the settings file.
    const QString caption = QStringLiteral("O'Neil 的'管理'系统");
    ModalWatch watch([&](QWidget *window) {
        auto *dialog = dynamic_cast<CSystemParSet *>(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("系统参数设置"));
        for (const auto &key : keys)
            EXPECT_EQ(Edit(dialog, key.id)->text(), QString::fromUtf8(key.value)) << key.key;
        EXPECT_EQ(Combo(dialog, CSystemParSet::IDC_AUTO_BACKUP)->currentText(), QStringLiteral("是"));
        // NetSign "1" shows the network client entry. Index 0, chosen below, is stored as "0", and
        // backup index 0 is stored as "否".
        EXPECT_EQ(Combo(dialog, CSystemParSet::IDC_NET_SIGN)->currentText(), QStringLiteral("网络版客户端"));
        grabToPng(dialog, QStringLiteral("system_par_set"));

        Edit(dialog, CSystemParSet::IDC_MAIN_CAPTION)->setText(caption);
        Edit(dialog, CSystemParSet::IDC_VERSION_Y)->setText(QStringLiteral("99"));
        Combo(dialog, CSystemParSet::IDC_AUTO_BACKUP)->setCurrentIndex(0);
        Combo(dialog, CSystemParSet::IDC_NET_SIGN)->setCurrentIndex(0);
        // Pressing OK closes the dialog, so Trigger returns.
        platform::controlById<QPushButton>(dialog, IDC_OK)->click();
    });
    ASSERT_TRUE(Trigger(ID_SYSTEM_SETTINGS));
    EXPECT_EQ(watch.shown, QStringList{QStringLiteral("CSystemParSet")});
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));

    EXPECT_EQ(Scalar(QStringLiteral("select MainWndCaption from System")), caption);
    EXPECT_EQ(Ini("MainWndCaption"), caption);
    EXPECT_EQ(Ini("SoftVersionY"), QStringLiteral("99"));
    EXPECT_EQ(Ini("AutoBackUp"), QStringLiteral("否"));
    EXPECT_EQ(Ini("NetSign"), QStringLiteral("0"));
    // Every key the test did not edit keeps the value it was written with.
    for (const auto &key : keys) {
        if (key.id != CSystemParSet::IDC_MAIN_CAPTION && key.id != CSystemParSet::IDC_VERSION_Y) {
            EXPECT_EQ(Ini(key.key), QString::fromUtf8(key.value)) << key.key;
        }
    }

    // Opened again, the dialog shows what was stored.
    CSystemParSet again(frame.get());
    again.InitDialog();
    EXPECT_EQ(Edit(&again, CSystemParSet::IDC_MAIN_CAPTION)->text(), caption);
    EXPECT_EQ(Combo(&again, CSystemParSet::IDC_NET_SIGN)->currentText(), QStringLiteral("单机版客户端"));
}

TEST_P(SystemParSetTest, RefusedByTheDatabaseNothingIsWritten)
{
    setting("MainWndCaption", QStringLiteral("旧标题"));
    setting("Tel", QStringLiteral("010-1"));
    // Without the System table, the database update fails.
    Exec(QStringLiteral("drop table System"));
    bool stayedOpen = false;
    ModalWatch watch([&](QWidget *window) {
        Edit(window, CSystemParSet::IDC_MAIN_CAPTION)->setText(QStringLiteral("新标题"));
        Edit(window, CSystemParSet::IDC_TEL)->setText(QStringLiteral("020-2"));
        platform::controlById<QPushButton>(window, IDC_OK)->click();
        // Read right after OK: still being visible means OK refused to close the dialog.
        stayedOpen = window->isVisible();
        window->close();
    });
    ASSERT_TRUE(Trigger(ID_SYSTEM_SETTINGS));
    EXPECT_TRUE(stayedOpen);
    ASSERT_FALSE(boxes.boxes().isEmpty());
    EXPECT_EQ(boxes.last().text, QStringLiteral("更新服务器数据失败"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
    // The failed update left the file untouched, the caption and the phone number included.
    EXPECT_EQ(Ini("MainWndCaption"), QStringLiteral("旧标题"));
    EXPECT_EQ(Ini("Tel"), QStringLiteral("010-1"));
}

// A settings file the disk cannot take is not closed over as kept: the dialog
// says so and stays open, the file stays as it was, and "确定" writes the
// settings once there is room.
TEST_P(SystemParSetTest, SettingsTheFileCannotTakeKeepTheDialogOpen)
{
    setting("Tel", QStringLiteral("010-1"));
    FullFolder full;
    VESK_REQUIRE_FULL_FOLDER(full);
    const QString ini = platform::programPath(QStringLiteral("system.ini"));
    const QString kept = full.file(QStringLiteral("system.ini"));
    ASSERT_TRUE(QFile::copy(ini, kept));
    ASSERT_TRUE(QFile::remove(ini));
    // system.ini becomes a link to a copy on the full disk. Writes then land there, while the
    // program path stays the same.
    ASSERT_TRUE(QFile::link(kept, ini));
    const auto content = [&] {
        QFile file(kept);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = content();
    // Fill(0) leaves no room at all on that disk.
    ASSERT_TRUE(full.Fill(0));
    bool stayedOpen = false;
    QByteArray refused;
    ModalWatch watch([&](QWidget *window) {
        Edit(window, CSystemParSet::IDC_TEL)->setText(QStringLiteral("020-2"));
        platform::controlById<QPushButton>(window, IDC_OK)->click();
        stayedOpen = window->isVisible();
        // Read right after the refused OK: it must still equal the bytes from before.
        refused = content();
        // Removing the filler frees the disk, and the second OK then writes the settings and
        // closes the dialog.
        ASSERT_TRUE(QFile::remove(full.file(QStringLiteral(".filler"))));
        platform::controlById<QPushButton>(window, IDC_OK)->click();
    });
    ASSERT_TRUE(Trigger(ID_SYSTEM_SETTINGS));
    EXPECT_TRUE(stayedOpen);
    // Only one message appears: the second OK succeeds without another box. The path is shown with
    // native separators.
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("设置未能全部写入%1(磁盘已满或文件不可写)").arg(QDir::toNativeSeparators(ini))});
    EXPECT_EQ(refused, before);
    EXPECT_EQ(Ini("Tel"), QStringLiteral("020-2"));
}

// The port must be one a server can listen on: another is said, the dialog stays
// open and nothing is written, the database's caption included; no port at all
// (a stand-alone client) is taken.
TEST_P(SystemParSetTest, APortNoServerListensOnIsRefusedAndNothingWritten)
{
    setting("MainWndCaption", QStringLiteral("旧标题"));
    setting("Port", QStringLiteral("3001"));
    QList<bool> stayedOpen;
    QStringList written;
    ModalWatch watch([&](QWidget *window) {
        Edit(window, CSystemParSet::IDC_MAIN_CAPTION)->setText(QStringLiteral("新标题"));
        // Tried in order: 68537 is above 65535, and -1 and 0 are below 1, so all three are
        // refused. The empty port is taken and closes the dialog, which leaves Port empty. The
        // caption changes in both the file and the database only on that fourth press.
        for (const char *port : {"68537", "-1", "0", ""}) {
            Edit(window, CSystemParSet::IDC_PORT)->setText(QString::fromLatin1(port));
            platform::controlById<QPushButton>(window, IDC_OK)->click();
            stayedOpen << window->isVisible();
            written << Ini("MainWndCaption");
        }
    });
    ASSERT_TRUE(Trigger(ID_SYSTEM_SETTINGS));
    EXPECT_EQ(stayedOpen, (QList<bool>{true, true, true, false}));
    EXPECT_EQ(written, (QStringList{QStringLiteral("旧标题"), QStringLiteral("旧标题"), QStringLiteral("旧标题"),
                                    QStringLiteral("新标题")}));
    const QString refused = QStringLiteral("连接端口必须是1到65535之间的整数");
    EXPECT_EQ(boxes.texts(), (QStringList{refused, refused, refused}));
    EXPECT_EQ(Ini("Port"), QString());
    EXPECT_EQ(Scalar(QStringLiteral("select MainWndCaption from System")), QStringLiteral("新标题"));
}

TEST_F(FrameCommandTest, ComboSettingsAreReadAsTheDialogReadsThem)
{
    // The backup setting by its whole text: one that is neither entry (none at
    // all among them) selects none and is what the dialog keeps.
    const struct {
        const char *autoBackUp;
        const char *netSign;
        int shownBackUp;
        int shownMode;
    } cases[] = {
        {"是", "1", 1, 1}, {"否", "0", 0, 0}, {"", "", -1, 0}, {"是的", "abc", -1, 0}, {"x", "7", -1, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.netSign);
        setting("AutoBackUp", QString::fromUtf8(c.autoBackUp));
        setting("NetSign", QString::fromUtf8(c.netSign));
        CSystemParSet dialog(frame.get());
        dialog.InitDialog();
        QComboBox *backUp = Combo(&dialog, CSystemParSet::IDC_AUTO_BACKUP);
        EXPECT_EQ(backUp->currentIndex(), c.shownBackUp);
        EXPECT_EQ(backUp->placeholderText(), c.shownBackUp < 0 ? QString::fromUtf8(c.autoBackUp) : QString());
        EXPECT_EQ(Combo(&dialog, CSystemParSet::IDC_NET_SIGN)->currentIndex(), c.shownMode);
        // OK writes back the backup text unchanged, even when no entry is selected.
        dialog.OnOK();
        EXPECT_EQ(Ini("AutoBackUp"), QString::fromUtf8(c.autoBackUp));
    }
}

// Instantiates the parameterised tests above under the frame engine suite's parameters.
VESK_FRAME_ENGINE_SUITE(SystemParSetTest);

} // namespace
