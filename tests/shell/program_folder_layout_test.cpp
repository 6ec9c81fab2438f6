// The program folders scripts/run and scripts/server lay out (scripts/lib/
// layout_program_folder, which makes the database with vesk-newdb) show numbers
// with two decimals: without the key they showed and copied 100.5 as "101".
#include "shell/app_settings.h"

#include "support/test_env.h"

#include "core/settings_file.h"
#include "data/ado_recordset.h"
#include "platform/codepage.h"
#include "support/event_wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

bool LayOut(const QString &home, QString *output)
{
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VESK_BUILD_DIR"), QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    script.setProcessEnvironment(environment);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral(VESK_SOURCE_DIR "/scripts/lib/layout_program_folder"), {home});
    const bool done = script.waitForFinished(vesk::test::kPatienceMs);
    *output = QString::fromUtf8(script.readAll());
    return done && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

void WriteSettings(const QString &path, const QString &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(platform::toCodePage936(text));
}

TEST(ProgramFolderLayoutTest, LaidOutFoldersShowNumbersWithTwoDecimals)
{
    const struct {
        const char *label;
        const char *settings; // system.ini before the layout; none for a new folder
        int precision;
        const char *netSign;
    } cases[] = {
        {"a new folder", nullptr, 2, "0"},
        // A folder laid out before keeps its keys and gains the decimals.
        {"an older folder", "[BaseSet]\r\nNetSign=1\r\nServer=127.0.0.1\r\n", 2, "1"},
        {"the key in another section only", "[Other]\r\nSoftPrecision=5\r\n", 2, ""},
        // A precision the administrator chose ("计算精度:") stays.
        {"a chosen precision", "[BaseSet]\r\nNetSign=0\r\nsoftprecision = 0\r\n", 0, "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        vesk::test::ProgramFolderScope folder;
        if (c.settings) {
            ASSERT_NO_FATAL_FAILURE(WriteSettings(folder.file(QStringLiteral("system.ini")), QString::fromUtf8(c.settings)));
        }
        QString output;
        ASSERT_TRUE(LayOut(folder.path(), &output)) << qPrintable(output);
        LoadSettings();
        EXPECT_EQ(DefaultPrecision(), c.precision);
        EXPECT_EQ(ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("NetSign")), QString::fromUtf8(c.netSign));
        EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("vesk.db"))));
        // Laid out again, nothing more is added.
        const QByteArray once = [&] {
            QFile file(folder.file(QStringLiteral("system.ini")));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        ASSERT_TRUE(LayOut(folder.path(), &output)) << qPrintable(output);
        QFile again(folder.file(QStringLiteral("system.ini")));
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        EXPECT_EQ(again.readAll(), once);
    }
    WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("SoftPrecision"), QStringLiteral("0"));
    LoadSettings();
    CADORecordset::SetNumberPrecision(0);
}

int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(path.toLocal8Bit().constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// The database holds the users' password digests, their credentials: another
// local account reads nothing of the folder's database and settings.
TEST(ProgramFolderLayoutTest, TheDatabaseAndSettingsAreTheOwnersOnly)
{
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "a folder laid out before" : "a new folder");
        vesk::test::ProgramFolderScope folder;
        QString output;
        if (older) {
            ASSERT_TRUE(LayOut(folder.path(), &output)) << qPrintable(output);
            for (const char *name : {"system.ini", "Data.dlk", "vesk.db"})
                ASSERT_EQ(::chmod(folder.file(QString::fromLatin1(name)).toLocal8Bit().constData(), 0644), 0);
        }
        ASSERT_TRUE(LayOut(folder.path(), &output)) << qPrintable(output);
        for (const char *name : {"system.ini", "Data.dlk", "vesk.db"})
            EXPECT_EQ(modeOf(folder.file(QString::fromLatin1(name))), 0600) << name;
        for (const char *name : {"UserData", "Temporary", "BackUp"})
            EXPECT_EQ(modeOf(folder.file(QString::fromLatin1(name))), 0700) << name;
    }
}

} // namespace
