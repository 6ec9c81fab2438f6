/*
 * Builds the server dialog with fixed dialog-unit geometry and fills its three fields from the
 * public members each time it is shown. On OK it checks the port before copying the fields back
 * and accepting. Cancel rejects without touching the members, so the opener reads them only after
 * DoModal returns IDOK.
 */
#include "shell/server_set.h"

#include "core/server_addresses.h"
#include "platform/dialog_layout.h"
#include "platform/message_box.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CServerSet::CServerSet(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("设置服务器连接"));
    platform::setDialogClientSize(this, 186, 86);
    using platform::createDialogControl;
    createDialogControl<QLabel>(this, 0, QRect(7, 9, 76, 10), QStringLiteral("主要服务器IP或域名:"));
    server_ = createDialogControl<QLineEdit>(this, IDC_SERVER, QRect(85, 7, 94, 13));
    createDialogControl<QLabel>(this, 0, QRect(7, 27, 76, 10), QStringLiteral("备用服务器IP或域名:"));
    secondServer_ = createDialogControl<QLineEdit>(this, IDC_SECOND_SERVER, QRect(85, 25, 94, 13));
    createDialogControl<QLabel>(this, 0, QRect(7, 45, 76, 10), QStringLiteral("服务端口:"));
    port_ = createDialogControl<QLineEdit>(this, IDC_PORT, QRect(85, 43, 94, 13));
    auto *ok = createDialogControl<QPushButton>(this, platform::IDOK, QRect(75, 65, 50, 14), QStringLiteral("确定"));
    auto *cancel =
        createDialogControl<QPushButton>(this, platform::IDCANCEL, QRect(129, 65, 50, 14), QStringLiteral("取消"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CServerSet::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CServerSet::DoModal()
{
    // Any other result, including closing the window, counts as IDCANCEL.
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CServerSet::showEvent(QShowEvent *event)
{
    // The members as the opener set them, each time the dialog appears.
    server_->setText(m_Server);
    port_->setText(m_Port);
    secondServer_->setText(m_SecondServer);
    QDialog::showEvent(event);
}

void CServerSet::OnOK()
{
    // A port no server can listen on would reach another one's: it is said, and
    // the dialog stays open.
    int port = 0;
    // Only the check's verdict is used here; the parsed number in `port` is dropped, and the
    // member keeps the typed text.
    if (!ServerPortOfText(port_->text(), &port)) {
        platform::messageBox(this, QStringLiteral("服务端口必须是1到65535之间的整数"), QStringLiteral("提示"),
                             platform::MB_OK);
        port_->setFocus();
        return;
    }
    // All three members change together, and only after the port passed.
    m_Server = server_->text();
    m_Port = port_->text();
    m_SecondServer = secondServer_->text();
    accept();
}
