/*
 * Tracks one control's uploads by ticket. Start hands out a ticket, records it as the latest along
 * with any own file, and sends. Take matches a reply's kind to its ticket. Tell mirrors "latest
 * still travelling" onto the control's property for the panel.
 */
#include "controls/control_uploads.h"

#include "controls/control_file_transfer.h"
#include "runtime/panel_host.h"

#include "core/get_data.h"

#include <QFile>
#include <QVariant>
#include <QWidget>

ControlUploads::ControlUploads(QWidget *control) : control_(control) {}

ControlUploads::~ControlUploads()
{
    // Own files whose answer will not be taken any more.
    for (const QString &file : onTheWay_)
        if (!file.isEmpty())
            QFile::remove(file);
}

bool ControlUploads::Start(HWND window, const QString &localPath, const QString &fileName, bool ownFile)
{
    // Kept within the bits a reply kind has room for, never 0.
    next_ = (next_ % 0x7FFFFF) + 1;
    const quint32 ticket = next_;
    const quint32 before = latest_;
    latest_ = ticket;
    // Recorded and announced before sending, because the reply may arrive inside
    // UploadControlFile.
    onTheWay_.insert(ticket, ownFile ? localPath : QString());
    Tell();
    // On the own database the answer comes before this returns.
    if (UploadControlFile(window, localPath, fileName, int(ticket << 8) | kUploadReply))
        return true;
    // Nothing was sent, so the earlier latest upload counts again.
    onTheWay_.remove(ticket);
    if (latest_ == ticket)
        latest_ = before;
    Tell();
    return false;
}

void ControlUploads::Supersede()
{
    if (latest_ == 0)
        return;
    latest_ = 0;
    Tell();
}

bool ControlUploads::IsUploadReply(int kind)
{
    return (kind & 0xFF) == kUploadReply;
}

bool ControlUploads::Take(int kind, QString *ownFile)
{
    const quint32 ticket = quint32(kind) >> 8;
    const auto found = onTheWay_.find(ticket);
    if (found == onTheWay_.end())
        return false;
    *ownFile = *found;
    onTheWay_.erase(found);
    // An older or superseded ticket still gives up its entry and own file for removal, but changes
    // nothing shown.
    if (ticket != latest_)
        return false;
    latest_ = 0;
    Tell();
    return true;
}

void ControlUploads::Tell()
{
    control_->setProperty(PanelHost::UploadPendingProperty, latest_ != 0);
}

QString UploadRefusalText(const CGetData &reply)
{
    const QString words = QStringLiteral("文件上传失败");
    return reply.Message.isEmpty() ? words : words + QStringLiteral("\r\n") + reply.Message;
}

QString DownloadRefusalText(const CGetData &reply)
{
    const QString words = QStringLiteral("文件下载失败");
    return reply.Message.isEmpty() ? words : words + QStringLiteral("\r\n") + reply.Message;
}
