#include "controls/control_file_transfer.h"

#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "platform/program_folder.h"

#include <QFile>

bool UploadControlFile(HWND control, const QString &localPath, const QString &fileName)
{
    QFile file(platform::toDiskPath(localPath));
    if (localPath.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    file.close();
    CSendData request;
    request.Command = RequestCommand::UploadFile;
    request.FileName = localPath;
    request.KeyValue = fileName;
    SubmitRequestEx(kUploadReply, control, request);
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

QString JoinFileValue(const QString &fileName, const QString &storedName)
{
    if (fileName.isEmpty() || storedName.isEmpty())
        return QString();
    return QString::asprintf("%ls:%ls", qUtf16Printable(fileName), qUtf16Printable(storedName));
}
