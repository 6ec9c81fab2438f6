/*
 * Tests the INI helpers against a temporary program folder that the scope sets up: with no file
 * name the reads and writes go to system.ini in that folder, and with a name they go to that file.
 * A write to an existing key rewrites its line where it stands instead of adding a new one. Long
 * values come back unchanged, and a path written with backslashes still reaches the folder's file.
 */
#include "core/settings_file.h"
#include "platform/codepage.h"
#include "support/test_env.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A file that is missing or cannot be opened reads as an empty array, which then fails the byte
// comparison instead of matching by chance.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SettingsFileTest, EmptyFileNameMeansSystemIniInTheProgramFolder)
{
    vesk::test::ProgramFolderScope folder;
    // Before any write the file does not exist yet, and the missing key reads as an empty text.
    EXPECT_EQ(ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("Server")), QString());
    ASSERT_TRUE(WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("Server"), QStringLiteral("10.0.0.1")));
    ASSERT_TRUE(WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("CompanyName"), QStringLiteral("某某公司")));
    // The second write of Server must overwrite the first value on its own line, ahead of
    // CompanyName, as the exact bytes below check.
    ASSERT_TRUE(WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("Server"), QStringLiteral("10.0.0.2")));
    // Byte for byte what the Windows program writes: code page 936, CRLF, keys in place.
    EXPECT_EQ(fileBytes(folder.file(QStringLiteral("system.ini"))),
              QByteArray("[BaseSet]\r\nServer=10.0.0.2\r\nCompanyName=") +
                  platform::toCodePage936(QStringLiteral("某某公司")) + QByteArray("\r\n"));
    // Reading back decodes the stored bytes to the same text that was written.
    EXPECT_EQ(ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("CompanyName")), QStringLiteral("某某公司"));
}

TEST(SettingsFileTest, ValuesLongerThanTheOldBufferComeBackWhole)
{
    vesk::test::ProgramFolderScope folder;
    // 120 characters is the length checked here; the value must round-trip at its full length.
    const QString value = QString(120, QLatin1Char('x'));
    ASSERT_TRUE(WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("NewsUrl"), value));
    EXPECT_EQ(ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("NewsUrl")), value);
}

TEST(SettingsFileTest, ExplicitFileWithBackslashes)
{
    vesk::test::ProgramFolderScope folder;
    // The path is built with a backslash separator, yet the file has to turn up under the folder's
    // ordinary path.
    const QString stored = folder.path() + QStringLiteral("\\other.ini");
    ASSERT_TRUE(WriteIniString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"), stored));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("other.ini"))));
    EXPECT_EQ(ReadIniString(QStringLiteral("S"), QStringLiteral("K"), stored), QStringLiteral("v"));
    // A value written to the named file does not show up in system.ini: the same key read without
    // a path is empty.
    EXPECT_EQ(ReadIniString(QStringLiteral("S"), QStringLiteral("K")), QString());
}

} // namespace
