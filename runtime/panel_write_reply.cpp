#include "runtime/panel_write_reply.h"

#include "runtime/panel_host.h"

#include "core/get_data.h"
#include "core/registered_messages.h"
#include "core/reply_status.h"
#include "core/request_submission.h"
#include "core/show_message.h"
#include "data/data_dialog.h"
#include "data/last_database_error.h"
#include "platform/window_message.h"

#include <QCoreApplication>

#include <utility>

PanelWriteReply::PanelWriteReply(PanelHost *host, int kind, quint32 turn)
    : QObject(QCoreApplication::instance())
    , platform::MessageTarget(this)
    , host_(host)
    , kind_(kind)
    , turn_(turn)
{
}

PanelWriteReply::~PanelWriteReply()
{
    if (host_)
        host_->ForgetWrite(this);
}

LRESULT PanelWriteReply::OnMessage(UINT msg, WPARAM, LPARAM lParam)
{
    if (msg != WM_SOCKETRET)
        return 0;
    const auto *reply = reinterpret_cast<const CGetData *>(lParam);
    if (!reply)
        return 0;
    deleteLater();
    PanelHost *host = std::exchange(host_, nullptr);
    if (host) {
        host->ForgetWrite(this);
        host->writeStored_ = reply->Status == ReplyStatus::Succeeded;
    }
    if (host && host->TakesReplies()) {
        // The panel's window takes it as any reply, knowing the record it was sent from.
        platform::SendMessage(host->HostWindow(), WM_SOCKETRET, WPARAM(PanelHost::KindInTurn(kind_, turn_)), lParam);
        return 0;
    }
    // The panel has closed: its window cannot show the outcome, the program can.
    if (WarnIfTokenExpired(MessageOwner(), *reply))
        return 0;
    if (reply->Status != ReplyStatus::Succeeded)
        ShowTitledNotice(MessageOwner(), WriteRefusalText(kind_, *reply));
    return 0;
}

QString WriteRefusalText(int kind, const CGetData &reply)
{
    const QString words = kind == REPLY_DELETE ? QStringLiteral("删除失败") : QStringLiteral("数据保存失败");
    // The reason beside the words: a database gone away or held by another
    // program, a record another user changed or deleted meanwhile, a rule.
    const QString reason = DatabaseErrorDescription(reply.Message);
    return reason.isEmpty() ? words : words + QStringLiteral("\r\n") + reason;
}
