/*
 * Moves one user account to another group. The caller sets UserName, UserAutoID and GroupLevel
 * before showing the dialog. The first show runs OnInitDialog, which asks the server for every
 * group other than the current one and lists each by name, with its level kept as the entry's
 * data. OnOK takes the chosen entry's level and rewrites only that account's UserList row, and
 * only while its GroupLevel still reads as the listed group. On success it confirms and accepts;
 * otherwise the dialog stays open.
 */
#include "rights/group_convert.h"

#include "core/get_data.h"
#include "core/request_command.h"
#include "core/result_rows.h"
#include "core/send_data.h"
#include "core/sql_literal.h"
#include "platform/dialog_layout.h"
#include "platform/message_box.h"
#include "shell/shell_requests.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

CGroupConvert::CGroupConvert(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("变换用户分组"));
    platform::setDialogClientSize(this, 186, 74);
    using platform::createDialogControl;
    createDialogControl<QLabel>(this, 0, QRect(8, 10, 78, 10), QStringLiteral("当前该用户所在分组:"));
    userName_ = createDialogControl<QLabel>(this, IDC_USER_NAME, QRect(88, 10, 90, 10));
    createDialogControl<QLabel>(this, 0, QRect(8, 30, 78, 10), QStringLiteral("将此用户转到的分组:"));
    groups_ = createDialogControl<QComboBox>(this, IDC_TARGET_GROUP, QRect(88, 28, 90, 12));
    auto *ok = createDialogControl<QPushButton>(this, platform::IDOK, QRect(74, 52, 50, 14), QStringLiteral("确定"));
    auto *cancel =
        createDialogControl<QPushButton>(this, platform::IDCANCEL, QRect(128, 52, 50, 14), QStringLiteral("取消"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CGroupConvert::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CGroupConvert::DoModal()
{
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CGroupConvert::showEvent(QShowEvent *event)
{
    // The list is filled on the first show only, so showing the dialog again keeps the choice
    // already made. The caller's fields must be set before that first show.
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CGroupConvert::OnInitDialog()
{
    userName_->setText(UserName);
    groups_->clear();
    GroupListXml.clear();
    CSendData request;
    request.Command = RequestCommand::Query;
    request.SqlText =
        QStringLiteral("select GroupName,GroupLevel from UserOption where GroupLevel<>'%1'").arg(SqlEscaped(GroupLevel));
    CGetData reply;
    // When the query fails, the list stays empty and GroupListXml stays cleared, so OK can only
    // ask for a group.
    if (!SubmitChecked(request, reply))
        return;
    GroupListXml = reply.ResultXml;
    QList<ResultRow> rows;
    ReadResultRows(GroupListXml, &rows);
    for (const ResultRow &row : rows) {
        // Rows of the current group are skipped here as well as by the query's own filter.
        if (row.value(QStringLiteral("GROUPLEVEL")) != GroupLevel)
            groups_->addItem(row.value(QStringLiteral("GROUPNAME")), row.value(QStringLiteral("GROUPLEVEL")));
    }
    // No entry is chosen at first, so an OK without a choice is caught by the check in OnOK.
    groups_->setCurrentIndex(-1);
}

void CGroupConvert::OnOK()
{
    if (groups_->currentIndex() < 0) {
        platform::messageBox(this, QStringLiteral("请选择要转入的组"), QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    // The group of the chosen entry: two groups may bear one name.
    TargetLevel = groups_->currentData().toString();
    if (TargetLevel.isEmpty())
        return;
    // The one account by its key, and only while it is still in the group it
    // was listed in: a user another administrator moved or deleted meanwhile,
    // or a second account of the same name, is not moved by this.
    if (UserAutoID <= 0
        || !UpdateValueAsRead(QStringLiteral("UserList"), QStringLiteral("AutoID"), UserAutoID,
                              QStringLiteral("GroupLevel"), GroupLevel, TargetLevel))
        return;
    // Reached only when the conditional update reported success.
    platform::messageBox(this, QStringLiteral("变换成功"), QStringLiteral("提示"), platform::MB_OK);
    accept();
}
