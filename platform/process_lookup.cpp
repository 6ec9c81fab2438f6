#include "platform/process_lookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

namespace {

QString lastPathPart(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path.section(QLatin1Char('/'), -1);
}

// Names a process answers to: its executable's file name, the file name of argv[0]
// (scripts, wine), and the kernel's short name (the only one for other users' processes).
QStringList processNames(const QString &procDir)
{
    QStringList names;
    QString exe = QFile::symLinkTarget(procDir + QStringLiteral("/exe"));
    if (!exe.isEmpty()) {
        if (exe.endsWith(QLatin1String(" (deleted)")))
            exe.chop(10);
        names.append(lastPathPart(exe));
    }
    QFile cmdline(procDir + QStringLiteral("/cmdline"));
    if (cmdline.open(QIODevice::ReadOnly)) {
        const QByteArray argv0 = cmdline.read(4096).split('\0').value(0);
        if (!argv0.isEmpty())
            names.append(lastPathPart(QString::fromLocal8Bit(argv0)));
    }
    QFile comm(procDir + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly))
        names.append(QString::fromLocal8Bit(comm.readAll().trimmed()));
    return names;
}

bool nameMatches(const QStringList &names, const QString &wanted, const QString &withoutExe)
{
    for (const QString &name : names) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0
            || (!withoutExe.isEmpty() && name.compare(withoutExe, Qt::CaseInsensitive) == 0))
            return true;
    }
    return false;
}

} // namespace

std::optional<QList<qint64>> findProcessesByName(const QString &executableName)
{
    const QDir proc(QStringLiteral("/proc"));
    if (!proc.exists() || !QFileInfo::exists(QStringLiteral("/proc/self/stat")))
        return std::nullopt;
    QString withoutExe;
    if (executableName.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        withoutExe = executableName.chopped(4);

    QList<qint64> found;
    if (executableName.isEmpty())
        return found;
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        // A process may end while it is looked at; it then has no names and is skipped.
        if (nameMatches(processNames(proc.filePath(entry)), executableName, withoutExe))
            found.append(pid);
    }
    return found;
}

} // namespace platform
