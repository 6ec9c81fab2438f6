/*
 * Tests platform::findProcessesByName against real processes started from renamed copies of
 * /bin/sleep. The test's own process id makes each name unique per run. NamedProcess owns the
 * temporary folder and the child, and its destructor kills and reaps the child before the folder
 * is removed. A lookup matches the whole file name in any case, and a name ending in .exe also
 * finds a program whose file has no such ending.
 */
#include "platform/process_lookup.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs a copy of `sleep` under the given file name.
struct NamedProcess {
    QTemporaryDir dir;
    QProcess process;

    explicit NamedProcess(const QString &fileName)
    {
        const QString path = dir.filePath(fileName);
        QFile::copy(QStringLiteral("/bin/sleep"), path);
        // The owner read and execute bits let QProcess run the copy; if the copy fails, it shows
        // later as a state other than Running.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        process.start(path, {QStringLiteral("30")});
        process.waitForStarted();
    }
    ~NamedProcess()
    {
        process.kill();
        process.waitForFinished();
    }
};

TEST(ProcessLookupTest, FindsARunningProgramByItsFileNameInAnyCase)
{
    const QString unique = QStringLiteral("VeskProbe%1").arg(QCoreApplication::applicationPid());
    NamedProcess probe(unique + QStringLiteral(".exe"));
    ASSERT_EQ(probe.process.state(), QProcess::Running);
    const qint64 pid = probe.process.processId();

    const struct {
        QString wanted;
        bool found;
    } cases[] = {
        {unique + QStringLiteral(".exe"), true},
        {unique.toUpper() + QStringLiteral(".EXE"), true},
        {unique.toLower() + QStringLiteral(".exe"), true},
        {unique, false},
        {unique + QStringLiteral("x.exe"), false},
        {QString(), false},
    };
    for (const auto &c : cases) {
        const auto pids = platform::findProcessesByName(c.wanted);
        ASSERT_TRUE(pids.has_value());
        EXPECT_EQ(pids->contains(pid), c.found) << qPrintable(c.wanted);
    }

    // Once the process is killed and reaped, the same lookup must no longer report its old pid.
    probe.process.kill();
    probe.process.waitForFinished();
    EXPECT_FALSE(platform::findProcessesByName(unique + QStringLiteral(".exe"))->contains(pid));
}

TEST(ProcessLookupTest, AWindowsNameFindsTheProgramWithoutItsEnding)
{
    // "Sms_Server.exe" names a program that runs here without ".exe".
    const QString unique = QStringLiteral("vesk_sms_%1").arg(QCoreApplication::applicationPid());
    NamedProcess probe(unique);
    ASSERT_EQ(probe.process.state(), QProcess::Running);
    const auto pids = platform::findProcessesByName(unique.toUpper() + QStringLiteral(".exe"));
    ASSERT_TRUE(pids.has_value());
    EXPECT_TRUE(pids->contains(probe.process.processId()));
}

} // namespace
