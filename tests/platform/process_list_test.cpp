/*
 * Checks platform::runningExecutableNames against live processes. The test binary's own file name
 * must be listed and an invented name must not. A /bin/sleep child must appear as sleep while it
 * runs.
 */
#include "platform/process_list.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

TEST(ProcessListTest, FindsThisProgramAndAChildByExecutableName)
{
    const auto before = platform::runningExecutableNames();
    ASSERT_TRUE(before);
    EXPECT_TRUE(before->contains(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
    EXPECT_FALSE(before->contains(QStringLiteral("no-such-program-x9")));

    QProcess child;
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    const auto during = platform::runningExecutableNames();
    // The child is stopped right after the snapshot is taken, before any assertion runs.
    child.kill();
    child.waitForFinished();
    ASSERT_TRUE(during);
    EXPECT_TRUE(during->contains(QStringLiteral("sleep")));
}

} // namespace
