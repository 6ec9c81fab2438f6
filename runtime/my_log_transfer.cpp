// The panel dialog's enciphered export and import (codes 79 and 80).
#include "runtime/enciphered_transfer.h"
#include "runtime/my_log.h"

#include "core/request_environment.h"
#include "data/data_service.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace {

const QString kCaption = QStringLiteral("提示");

// The file dialog of both commands: "Tevo(*.zb)" files.
QString ChooseTransferFile(QWidget *owner, bool save)
{
    platform::FileDialogRequest request;
    request.parent = owner;
    request.save = save;
    request.filter = QStringLiteral("Tevo(*.zb)|*.zb||");
    request.defaultSuffix = QStringLiteral("zb");
    request.initialName = QStringLiteral("*.zb");
    request.overwritePrompt = true;
    return platform::chooseFile(request);
}

// Both commands read and write a database directly, on its own connection. A
// network client's panels show the server's database, which it reaches only by
// requests; its own file holds the design cache, not those rows: refused there.
const QString kNetworkExport = QStringLiteral("网络客户端不能加密导出,请在直接连接数据库的客户端上导出");
const QString kNetworkImport = QStringLiteral("网络客户端不能导入加密文件,请在直接连接数据库的客户端上导入");

// The local data service, whose connection is the main frame's; the requests it
// executes take turns with the transfer through its lock.
std::shared_ptr<CDataService> LocalService()
{
    auto service = std::dynamic_pointer_cast<CDataService>(CurrentLocalExecutor());
    return service && service->m_MainConnection.IsOpen() ? service : nullptr;
}

} // namespace

void CMyLog::ExportData(QWidget *owner, const QString &value)
{
    const auto fail = [owner](const QString &reason) {
        platform::messageBox(owner, QStringLiteral("导出失败:") + reason, kCaption);
    };
    if (NetworkMode() == 1)
        return fail(kNetworkExport);
    const QString path = ChooseTransferFile(owner, true);
    if (path.isEmpty())
        return;
    ExportKey key;
    QString error;
    if (!ReadExportKey(&key, &error))
        return fail(error);
    const std::shared_ptr<CDataService> service = LocalService();
    if (!service)
        return fail(QStringLiteral("数据库未连接"));
    const QString attachments = QFileInfo(path).absolutePath() + QStringLiteral("/UserData");
    if (!QFileInfo(attachments).isDir() && !QDir().mkpath(attachments))
        return fail(QStringLiteral("不能创建文件夹%1").arg(QDir::toNativeSeparators(attachments)));
    QByteArray bytes;
    {
        std::lock_guard lock(service->m_Mutex);
        if (!BuildExportBytes(service->m_MainConnection, ParseExportValue(value), attachments, &bytes, &error))
            return fail(error);
    }
    EncipherExportBytes(bytes, key);
    // Written whole or not at all.
    if (!platform::writeWholeFile(path, bytes, &error))
        return fail(error);
    platform::messageBox(owner, QStringLiteral("导出完成"), kCaption);
}

void CMyLog::ImportData(QWidget *owner)
{
    const auto fail = [owner](const QString &reason) {
        platform::messageBox(owner, QStringLiteral("导入失败:%1\n数据未做任何改变。").arg(reason), kCaption);
    };
    if (NetworkMode() == 1)
        return fail(kNetworkImport);
    const QString path = ChooseTransferFile(owner, false);
    if (path.isEmpty())
        return;
    // Read-only keeps the stored rows; a panel that may add still takes new ones.
    if (ROnly && NoAdd)
        return fail(QStringLiteral("您的权限不允许修改数据"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("不能打开文件%1").arg(QDir::toNativeSeparators(path)));
    if (file.size() > kMaxExportFileSize)
        return fail(QStringLiteral("文件过大"));
    ExportKey key;
    QString error;
    if (!ReadExportKey(&key, &error))
        return fail(error);
    ImportRules rules;
    rules.MayAdd = NoAdd == 0;
    rules.MayChange = ROnly == 0;
    rules.AttachmentFolder = QFileInfo(path).absolutePath() + QStringLiteral("/UserData");
    const std::shared_ptr<CDataService> service = LocalService();
    if (!service)
        return fail(QStringLiteral("数据库未连接"));
    ImportCounts counts;
    {
        std::lock_guard lock(service->m_Mutex);
        if (!ImportExportFile(service->m_MainConnection, file, key, rules, &counts, &error))
            return fail(error);
    }
    platform::messageBox(owner, ImportReport(counts), kCaption);
}
