/*
 * Turns a target into a request and carries it out. shellOpenRequest decides: a text with a scheme
 * other than "file:" becomes an address, a file that looks like a program becomes a program to
 * start, any other existing file becomes a file address, and anything else goes through
 * QUrl::fromUserInput. shellOpen builds that request and hands it to the handler installed by
 * setShellOpenHandler or, with none, starts the program detached or opens the address with the
 * desktop. The installed handler is shared by all threads and guarded by handlerMutex.
 */
#include "platform/shell_open.h"

#include "platform/program_folder.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>

namespace platform {

namespace {

QMutex handlerMutex;
ShellOpenHandler installedHandler;

// Only the first four bytes count: the ELF magic or a "#!" line. An executable file with any other
// content goes to the desktop as a document.
bool looksLikeProgram(const QFileInfo &file)
{
    if (!file.isFile() || !file.isExecutable())
        return false;
    QFile f(file.filePath());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(4);
    return head == QByteArray("\x7f" "ELF") || head.startsWith("#!");
}

} // namespace

ShellOpenRequest shellOpenRequest(const QString &target)
{
    ShellOpenRequest request;
    request.target = target;
    const QString trimmed = target.trimmed();
    // A scheme of two letters or more: "C:\x" is a drive, not an address.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(trimmed).hasMatch() && !trimmed.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        request.url = QUrl(trimmed);
        return request;
    }
    // A "file:" URL is turned back into a local path, so it is judged like any other file instead
    // of going out as an address.
    QString path = trimmed.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)
                       ? QUrl(trimmed).toLocalFile()
                       : toDiskPath(trimmed);
    const QFileInfo file(path);
    if (looksLikeProgram(file))
        request.program = file.absoluteFilePath();
    else if (file.exists())
        request.url = QUrl::fromLocalFile(file.absoluteFilePath());
    else
        request.url = QUrl::fromUserInput(trimmed); // "www.x.com" is an address
    return request;
}

ShellOpenHandler setShellOpenHandler(ShellOpenHandler handler)
{
    QMutexLocker lock(&handlerMutex);
    std::swap(installedHandler, handler);
    return handler;
}

bool shellOpen(const QString &target)
{
    if (target.trimmed().isEmpty())
        return false;
    const ShellOpenRequest request = shellOpenRequest(target);
    // The handler is copied under the lock and called after it is released. A handler that calls
    // setShellOpenHandler itself then cannot deadlock on the non-recursive mutex.
    ShellOpenHandler handler;
    {
        QMutexLocker lock(&handlerMutex);
        handler = installedHandler;
    }
    if (handler)
        return handler(request);
    if (!request.program.isEmpty())
        return QProcess::startDetached(request.program, {}, QFileInfo(request.program).absolutePath());
    // An address that QUrl could not parse gives false without asking the desktop.
    return request.url.isValid() && QDesktopServices::openUrl(request.url);
}

} // namespace platform
