/*
 * Checks how shellOpenRequest sorts targets into a URL to open or a program to run, and what
 * shellOpen returns. A ShellOpenRecorder made before the calls collects each request and supplies
 * shellOpen's answer, and the last test starts a real script and polls for the file it writes.
 */
#include "platform/shell_open.h"
#include "platform/shell_open_recorder.h"
#include "support/event_wait.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// ASSERT_TRUE here returns only from this helper, so a failed open leaves the calling test
// running.
void writeFile(const QString &path, const QByteArray &bytes, bool executable)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
}

TEST(ShellOpenTest, AddressesDocumentsAndProgramsAreToldApart)
{
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("报表.txt"));
    const QString script = dir.filePath(QStringLiteral("start.sh"));
    const QString markedText = dir.filePath(QStringLiteral("notes"));
    writeFile(document, "text", false);
    writeFile(script, "#!/bin/sh\n", true);
    writeFile(markedText, "not a program", true);
    QFile::copy(QStringLiteral("/bin/true"), dir.filePath(QStringLiteral("Sms_Server.exe")));

    // Each row expects url or program, not both: "notes" is marked executable but holds plain
    // text, so it opens as a document, and a bare host gains the http scheme.
    const struct {
        QString target;
        QUrl url;
        QString program;
    } cases[] = {
        {QStringLiteral("http://www.example.com/a?b=1"), QUrl(QStringLiteral("http://www.example.com/a?b=1")), {}},
        {QStringLiteral("mailto:a@example.com"), QUrl(QStringLiteral("mailto:a@example.com")), {}},
        {QStringLiteral("www.example.com"), QUrl(QStringLiteral("http://www.example.com")), {}},
        {document, QUrl::fromLocalFile(document), {}},
        {QUrl::fromLocalFile(document).toString(), QUrl::fromLocalFile(document), {}},
        {markedText, QUrl::fromLocalFile(markedText), {}},
        {script, {}, script},
        {dir.filePath(QStringLiteral("Sms_Server.exe")), {}, dir.filePath(QStringLiteral("Sms_Server.exe"))},
    };
    for (const auto &c : cases) {
        const platform::ShellOpenRequest request = platform::shellOpenRequest(c.target);
        EXPECT_EQ(request.target, c.target);
        EXPECT_EQ(request.url, c.url) << qPrintable(c.target);
        EXPECT_EQ(request.program, c.program) << qPrintable(c.target);
    }
}

TEST(ShellOpenTest, RecorderKeepsTheRequestsAndOpensNothing)
{
    platform::ShellOpenRecorder opened;
    EXPECT_TRUE(platform::shellOpen(QStringLiteral("http://www.example.com")));
    // Earlier requests are answered true; later ones report false but are still recorded.
    opened.answerWith(false);
    EXPECT_FALSE(platform::shellOpen(QStringLiteral("/no/such/file.doc")));
    // A blank target fails without reaching the recorder, which is why only two requests are
    // expected below.
    EXPECT_FALSE(platform::shellOpen(QStringLiteral("   "))) << "nothing to open";
    const auto requests = opened.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].url, QUrl(QStringLiteral("http://www.example.com")));
    EXPECT_EQ(requests[1].target, QStringLiteral("/no/such/file.doc"));
}

TEST(ShellOpenTest, AProgramIsStartedInItsFolder)
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("server.sh"));
    // pwd writes to a relative path, so started.txt lands in dir only if the script runs with dir
    // as its working folder.
    writeFile(script, "#!/bin/sh\npwd > started.txt\n", true);
    ASSERT_TRUE(platform::shellOpen(script));
    const QString marker = dir.filePath(QStringLiteral("started.txt"));
    // Waiting for a non-empty file, not just its existence, skips the moment before pwd has
    // written anything.
    ASSERT_TRUE(vesk::test::waitUntil([&] { return QFileInfo(marker).size() > 0; }));
    QFile file(marker);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Canonical paths still match when the temporary folder is reached through a symlink.
    EXPECT_EQ(QFileInfo(QString::fromLocal8Bit(file.readAll().trimmed())).canonicalFilePath(),
              QFileInfo(dir.path()).canonicalFilePath());
}

} // namespace
