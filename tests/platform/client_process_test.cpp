/*
 * Starts the built client as a separate process on an offscreen display, with its home set to a
 * temporary folder laid out so that it starts without asking anything. Delivering the develop-sign
 * remote message serves as the readiness probe; a message with lParam 1 must leave the client
 * running, and one with lParam 0 must end it with exit code 0, after which delivery fails.
 */
#include "platform/codepage.h"
#include "platform/remote_message.h"
#include "support/event_wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The client program of the same build: build/shell/vesk beside build/tests/.
QString clientProgram()
{
    // Resolved against the test program's own folder, so the test works from any current
    // directory.
    return QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../shell/vesk")).absoluteFilePath();
}

// A program folder the client starts from without asking anything: settings, a new
// system database made by the build's own tool, and the connection file naming it.
void layOutProgramFolder(const QString &home)
{
    const QString newDatabase =
        QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../data/vesk-newdb")).absoluteFilePath();
    const QString database = home + QStringLiteral("/vesk.db");
    // QProcess::execute gives the tool's exit code, or a negative value when it could not start or
    // crashed, so only 0 passes.
    ASSERT_EQ(QProcess::execute(newDatabase, {database}), 0) << qPrintable(newDatabase);
    QFile settings(home + QStringLiteral("/system.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[BaseSet]\r\nNetSign=0\r\nGetNews=0\r\n");
    settings.close();
    QFile link(home + QStringLiteral("/Data.dlk"));
    ASSERT_TRUE(link.open(QIODevice::WriteOnly));
    // The connection file is written in code page 936 and names the database just made as its data
    // source.
    link.write(platform::toCodePage936(QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                                                      "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
                                       + database));
}

TEST(ClientProcessTest, StartsAndEndsCleanlyOnDevelopSignFromAnotherProcess)
{
    const QString program = clientProgram();
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "build the client first: " << qPrintable(program);
    QTemporaryDir home;
    layOutProgramFolder(home.path());
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VESK_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(program);
    ASSERT_TRUE(client.waitForStarted(vesk::test::kPatienceMs));

    // It is up once it takes a message; lParam 1 is to be ignored.
    const QString developSign = QStringLiteral("WM_DEVELOPSIGN");
    QDeadlineTimer deadline(vesk::test::kPatienceMs);
    bool up = false;
    // Retries until a delivery is accepted, the deadline passes or the client exits;
    // waitForFinished(50) doubles as a short pause that also notices an early exit.
    while (!up && !deadline.hasExpired() && client.state() == QProcess::Running) {
        up = platform::deliverRemoteMessage(developSign, 0, 1, home.path(), 1000);
        if (!up)
            client.waitForFinished(50);
    }
    ASSERT_TRUE(up) << "the client never answered on its socket";
    // False here means the client was still running 300 ms after the lParam 1 message.
    EXPECT_FALSE(client.waitForFinished(300)) << "ended on a non-zero lParam";

    EXPECT_TRUE(platform::deliverRemoteMessage(developSign, 0, 0, home.path()));
    ASSERT_TRUE(client.waitForFinished(vesk::test::kPatienceMs));
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.exitCode(), 0);
    // Ended cleanly: its socket went with it.
    EXPECT_FALSE(platform::deliverRemoteMessage(developSign, 0, 0, home.path(), 500));
}

} // namespace
