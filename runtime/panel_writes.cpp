#include "runtime/panel_host.h"

#include "runtime/panel_write_reply.h"

#include "core/awaited_request.h"
#include "core/get_data.h"
#include "core/send_data.h"
#include "data/data_dialog.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

void PanelHost::NextRecordTurn()
{
    // Kept within the bits a reply kind has room for; a turn comes back only after
    // millions of records.
    recordTurn_ = (recordTurn_ + 1) & 0x7FFFFF;
}

int PanelHost::KindInTurn(int kind, quint32 turn)
{
    return int((turn & 0x7FFFFF) << 8) | (kind & 0xFF);
}

const PanelWriteReply *PanelHost::WriteOfThisRecord() const
{
    for (const PanelWriteReply *write : writes_)
        if (write->Turn() == recordTurn_)
            return write;
    return nullptr;
}

bool PanelHost::MaySendWrite(const QString &failure, bool checkUploads)
{
    if (const PanelWriteReply *write = WriteOfThisRecord()) {
        ShowTitledNotice(window_, failure
                                      + (write->Kind() == REPLY_DELETE ? QStringLiteral("\r\n本记录的删除尚未完成,请稍候")
                                                                       : QStringLiteral("\r\n本记录的保存尚未完成,请稍候")));
        return false;
    }
    if (!checkUploads)
        return true;
    for (const ColumnEntry &column : Columns) {
        for (const qsizetype position : RegistryPositions(column.Name)) {
            const QWidget *control = Controls[position].Value.data();
            if (control && control->property(UploadPendingProperty).toBool()) {
                ShowTitledNotice(window_, failure + QStringLiteral("\r\n文件尚未上传完成,请稍候再保存:") + column.Name);
                return false;
            }
        }
    }
    return true;
}

bool PanelHost::SubmitWrite(int kind, CSendData &request)
{
    auto *write = new PanelWriteReply(this, kind, recordTurn_);
    writes_.append(write);
    writeStored_ = false;
    const QPointer<QWidget> alive(window_);
    // Answered in any case, so that the record is not held for good by a request
    // whose exchange failed; on the own database, and in its turn on a network
    // client, before the submission returns.
    SubmitAwaitedRequest(kind, write->hwnd(), request);
    return alive && writeStored_;
}

void PanelHost::ForgetWrite(PanelWriteReply *write)
{
    writes_.removeOne(write);
}
