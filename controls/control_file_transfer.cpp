/*
 * Sends a control's file upload and download requests and derives the local names a download
 * needs. An upload first checks that the file opens, then submits an awaited request answered with
 * the reply kind the caller gives. A download is always answered as kDownloadReply.
 * TemporaryDownloadPath and JoinFileValue turn names from a record into a fresh local path and
 * into the stored value.
 */
#include "controls/control_file_transfer.h"

#include "core/awaited_request.h"
#include "core/file_value.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "platform/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace {

// The file's own name with every folder part taken off.
QString BaseName(const QString &name)
{
    // Keeps what follows the last '/' or '\\', whichever comes later. With neither present,
    // lastIndexOf gives -1 and the whole name stays, so "a\\b/c.png" gives "c.png".
    QString base = name.mid(qMax(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
    // "." and ".." would name a folder, not a file, so they count as no name.
    if (base == QLatin1String("..") || base == QLatin1String("."))
        base.clear();
    return base;
}

} // namespace

bool UploadControlFile(HWND control, const QString &localPath, const QString &fileName, int kind)
{
    QFile file(platform::toDiskPath(localPath));
    // The file is only opened to prove it is readable and is closed at once. The request carries
    // its path, not its bytes.
    if (localPath.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    file.close();
    CSendData request;
    request.Command = RequestCommand::UploadFile;
    request.FileName = localPath;
    request.KeyValue = fileName;
    // The control waits for the answer before its record may be saved: it comes
    // in any case.
    SubmitAwaitedRequest(kind, control, request, QStringLiteral("文件上传失败"));
    return true;
}

void DownloadControlFile(HWND control, const QString &storedName, const QString &localPath)
{
    CSendData request;
    request.Command = RequestCommand::DownloadFile;
    request.FileName = storedName;
    request.KeyValue = localPath;
    SubmitRequestEx(kDownloadReply, control, request);
}

QString TemporaryDownloadPath(const QString &fileName, const QString &storedName)
{
    QString base = BaseName(fileName);
    if (base.isEmpty())
        base = BaseName(storedName);
    if (base.isEmpty())
        return QString();
    const QString folder = platform::programFolder() + QStringLiteral("/Temporary");
    QDir().mkpath(folder);
    // The counter is shared by every call in the process, and the process id keeps running clients
    // apart. The loop steps past any path already on disk: if "4120-3-photo.jpg" exists, the next
    // try uses 4.
    static std::atomic<quint64> next{0};
    const qint64 process = QCoreApplication::applicationPid();
    for (;;) {
        const QString path = QStringLiteral("%1/%2-%3-%4").arg(folder, QString::number(process), QString::number(++next), base);
        if (!QFileInfo::exists(platform::toDiskPath(path)))
            return path;
    }
}

QString JoinFileValue(const QString &fileName, const QString &storedName)
{
    // An empty value stands for "no file" rather than a half value.
    if (fileName.isEmpty() || storedName.isEmpty())
        return QString();
    return FileValueText(fileName, storedName);
}
