/*
 * Tests how platform::programFolder is chosen and how programPath turns stored relative paths,
 * written with backslashes, into paths under that folder. In the first test ProgramFolderScope
 * supplies the folder. The second test sets VESK_HOME directly, then restores its earlier value or
 * unsets it if it had none.
 */
#include "platform/program_folder.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramFolderTest, StoredPathsJoinOntoTheProgramFolder)
{
    vesk::test::ProgramFolderScope folder;
    const QString root = folder.path();
    EXPECT_EQ(platform::programFolder(), root);

    const struct {
        QString stored;
        QString expected;
    } cases[] = {
        {QStringLiteral("Res\\Splash.jpg"), root + QStringLiteral("/Res/Splash.jpg")},
        {QStringLiteral("Assist\\SMS\\outbox.db"), root + QStringLiteral("/Assist/SMS/outbox.db")},
        {QStringLiteral("system.ini"), root + QStringLiteral("/system.ini")},
        {QStringLiteral("/tmp/x"), QStringLiteral("/tmp/x")},
        {QString(), root},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::programPath(c.stored), c.expected) << qPrintable(c.stored);
}

TEST(ProgramFolderTest, EnvironmentVariableNamesTheFolder)
{
    const QByteArray before = qgetenv("VESK_HOME");
    qputenv("VESK_HOME", "/opt/vesk/");
    // The trailing slash in the variable is dropped from the folder.
    EXPECT_EQ(platform::programFolder(), QStringLiteral("/opt/vesk"));
    if (before.isNull())
        qunsetenv("VESK_HOME");
    else
        qputenv("VESK_HOME", before);
}

} // namespace
