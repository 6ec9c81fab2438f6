#include "platform/process_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

namespace {

QString baseName(QString path)
{
    // A replaced executable still runs under its old file, marked " (deleted)".
    const QLatin1String deleted(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path.section(QLatin1Char('/'), -1);
}

QString readFirstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(file.readLine()).trimmed();
}

// The executable's file name; other users' processes hide their exe link, so the
// command line and then the (15-character) kernel name stand in.
QString executableName(const QString &procDir)
{
    const QString exe = QFileInfo(procDir + QStringLiteral("/exe")).symLinkTarget();
    if (!exe.isEmpty())
        return baseName(exe);
    QFile cmdline(procDir + QStringLiteral("/cmdline"));
    if (cmdline.open(QIODevice::ReadOnly)) {
        const QByteArray argv0 = cmdline.readAll().split('\0').value(0);
        if (!argv0.isEmpty())
            return baseName(QString::fromLocal8Bit(argv0));
    }
    return readFirstLine(procDir + QStringLiteral("/comm"));
}

} // namespace

std::optional<QStringList> runningExecutableNames()
{
    QDir proc(QStringLiteral("/proc"));
    if (!proc.exists())
        return std::nullopt;
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QStringList names;
    bool anyProcess = false;
    for (const QString &entry : entries) {
        bool numeric = false;
        entry.toUInt(&numeric);
        if (!numeric)
            continue;
        anyProcess = true;
        const QString name = executableName(proc.filePath(entry));
        if (!name.isEmpty())
            names.append(name);
    }
    // Not even our own process visible: /proc is not what it should be.
    if (!anyProcess)
        return std::nullopt;
    return names;
}

} // namespace platform
