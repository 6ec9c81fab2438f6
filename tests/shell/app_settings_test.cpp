/*
 * Checks how the shell loads its start-up settings. LoadSettings reads the BaseSet section of the
 * settings file in a scratch program folder, returns the values and makes them the current network
 * mode, server addresses and number precision. Those values are global, so a test that changes
 * them resets them at its end. A settings file too large to read is reported in one recorded
 * message box, and its keys can then be neither read nor written.
 */
#include "shell/app_settings.h"
#include "shell/resource_ids.h"
#include "shell/string_table.h"

#include "support/test_env.h"

#include "core/request_environment.h"
#include "core/server_addresses.h"
#include "core/settings_file.h"
#include "data/ado_recordset.h"
#include "platform/message_box_recorder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(AppSettingsTest, StartupKeysAreReadOnceAndMadeCurrent)
{
    // Only NetSign 1 gives network mode 1. A port of " 81x" loads as 81, so a leading blank and
    // trailing junk are dropped, and "abc" gives 0.
    const struct {
        const char *netSign;
        const char *port;
        const char *precision;
        int mode;
        int portValue;
        int precisionValue;
    } cases[] = {
        {"1", "8000", "2", 1, 8000, 2}, {"0", "8000", "4", 0, 8000, 4}, {"", "abc", "x", 0, 0, 0},
        {"2", " 81x", "3", 0, 81, 3},
        // Quoted, the blank stays part of the value.
        {"\" 1\"", "", "", 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.netSign);
        vesk::test::ProgramFolderScope folder;
        const QString section = QStringLiteral("BaseSet");
        WriteIniString(section, QStringLiteral("NetSign"), QString::fromUtf8(c.netSign));
        WriteIniString(section, QStringLiteral("Server"), QStringLiteral("10.0.0.1"));
        WriteIniString(section, QStringLiteral("SecondServer"), QStringLiteral("10.0.0.2"));
        WriteIniString(section, QStringLiteral("Port"), QString::fromUtf8(c.port));
        WriteIniString(section, QStringLiteral("SoftPrecision"), QString::fromUtf8(c.precision));
        // Starting from the opposite mode shows that LoadSettings sets the current mode itself
        // rather than leaving it as it was.
        SetNetworkMode(1 - c.mode);

        const StartupSettings settings = LoadSettings();
        EXPECT_EQ(settings.NetworkMode, c.mode);
        EXPECT_EQ(NetworkMode(), c.mode);
        EXPECT_EQ(settings.Port, c.portValue);
        EXPECT_EQ(CurrentServerAddresses().Port, c.portValue);
        EXPECT_EQ(CurrentServerAddresses().SecondServer, QStringLiteral("10.0.0.2"));
        EXPECT_EQ(DefaultPrecision(), c.precisionValue);
        EXPECT_EQ(CADORecordset::NumberPrecision(), c.precisionValue);
    }
    // Reset the globals so later tests do not inherit the loaded values.
    SetNetworkMode(0);
    SetServerAddresses(ServerAddresses{});
    CADORecordset::SetNumberPrecision(0);
}

// A settings file far larger than any is not read: the start says so once, and
// every key keeps its default although the file's first line sets it.
TEST(AppSettingsTest, ASettingsFileFarTooLargeIsSaidOnceAndNotRead)
{
    vesk::test::ProgramFolderScope folder;
    QFile file(folder.file(QStringLiteral("system.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 64 << 20 adds 64 MiB of filler after the keys, so NetSign=1 and Port=8000 come first and
    // still must not take effect.
    file.write("[BaseSet]\r\nNetSign=1\r\nPort=8000\r\nX=" + QByteArray(64 << 20, 'a') + "\r\n");
    file.close();
    SetNetworkMode(0);
    platform::MessageBoxRecorder boxes;
    const StartupSettings settings = LoadSettings();
    EXPECT_EQ(settings.NetworkMode, 0);
    EXPECT_EQ(settings.Port, 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("system.ini\"过大"))) << qPrintable(boxes.last().text);
    EXPECT_EQ(ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("NetSign")), QString());
    // Once the file is refused, writes to it fail too.
    EXPECT_FALSE(WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("NetSign"), QStringLiteral("0")));
    SetServerAddresses(ServerAddresses{});
}

TEST(AppSettingsTest, ScriptEngineIsThereAndStringsSplitIntoStatusAndTooltip)
{
    EXPECT_TRUE(EnsureScriptControl());
    EXPECT_EQ(LoadResourceString(IDS_SOCKETS_INIT_FAILED), QStringLiteral("Windows 套接字初始化失败。"));
    EXPECT_EQ(LoadResourceString(IDS_OLE_INIT_FAILED), QStringLiteral("OLE初始化失败!"));
    EXPECT_EQ(CommandStatusText(ID_APP_ABOUT), QStringLiteral("显示程序信息、版本号和版权"));
    EXPECT_EQ(CommandTooltip(ID_APP_ABOUT), QStringLiteral("关于"));
    // ID_RIGHTS has a tooltip but no status text, and an unknown id such as 1 loads as empty.
    EXPECT_EQ(CommandStatusText(ID_RIGHTS), QString());
    EXPECT_EQ(CommandTooltip(ID_RIGHTS), QStringLiteral("权限管理"));
    EXPECT_EQ(LoadResourceString(1), QString());
}

} // namespace
