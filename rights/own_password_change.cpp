#include "rights/own_password_change.h"

#include "core/get_data.h"
#include "core/md5_digest.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "platform/message_box.h"
#include "rights/pass_word_modify.h"
#include "rights/power_manage.h"
#include "shell/frame_dialogs.h"
#include "shell/resource_ids.h"

bool ChangeOwnPassword(QWidget *parent, const QString &storedDigest, const QString &userName, QString *newDigest)
{
    CPassWordModify dialog(parent);
    dialog.StoredDigest = storedDigest;
    dialog.UserName = userName;
    if (dialog.DoModal() != platform::IDOK)
        return false;
    // The executing side checks the old digest again and changes only the password
    // of the user the request runs for; the clear texts never leave this function.
    CSendData request;
    request.Command = RequestCommand::ChangeOwnPassword;
    request.KeyValue = dialog.OldDigest();
    request.Text6 = Md5HexOfString(dialog.NewPassword);
    dialog.NewPassword.fill(u' ');
    dialog.RepeatPassword.fill(u' ');
    CGetData reply;
    if (!SubmitRequest(reply, request))
        return false;
    if (reply.Status != 1) {
        platform::messageBox(parent,
                             reply.Message.isEmpty() ? QStringLiteral("密码修改失败") : reply.Message,
                             QStringLiteral("提示"), platform::MB_OK);
        return false;
    }
    *newDigest = request.Text6;
    return true;
}

void RegisterRightsDialogs()
{
    RegisterPasswordChange(ChangeOwnPassword);
    // The frame's rights command opens the rights management for administrators.
    RegisterFrameDialog(ID_RIGHTS, [](QWidget *parent) {
        CPowerManage dialog(parent);
        dialog.DoModal();
    });
}
