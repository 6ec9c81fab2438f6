#pragma once

// vesk-server as its own process, started as scripts/server starts it, for tests
// that talk to it over a real socket.
#include "support/event_wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace vesk::test {

// Starts the build's vesk-server on 127.0.0.1 with a port of the system's choice,
// its program folder `home`, and `more` arguments; the port it says it listens
// on, or 0 with what it said in `output` when it did not start.
inline quint16 StartServerProcess(QProcess &process, const QString &home, const QStringList &more = {},
                                  QString *output = nullptr)
{
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../server/vesk-server"),
                  QStringList{QStringLiteral("--home"), home, QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                              QStringLiteral("--port"), QStringLiteral("0")}
                      + more);
    // One bound for starting and saying so: a loaded machine may take long over both.
    const QDeadlineTimer deadline(kPatienceMs);
    QString said;
    if (process.waitForStarted(int(deadline.remainingTime()))) {
        // Its line saying where it listens, whole; it may say something else first.
        const auto told = [&said] {
            const qsizetype at = said.indexOf(QStringLiteral("listening on"));
            return at >= 0 && said.indexOf(u'\n', at) > at;
        };
        while (!told() && process.waitForReadyRead(int(deadline.remainingTime())))
            said += QString::fromUtf8(process.readAllStandardOutput());
    }
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)")).match(said);
    if (output)
        *output = said + QString::fromUtf8(process.readAllStandardError());
    return match.hasMatch() ? quint16(match.captured(1).toUInt()) : 0;
}

} // namespace vesk::test
