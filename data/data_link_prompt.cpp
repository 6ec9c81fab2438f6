/*
 * Composes a connection string from either a database file path or a server login, and OnEngine
 * enables only the controls of the chosen kind. ConnectionString is what both the test button and
 * OK use. It is empty when the path or the server name is blank, which makes OK show a notice and
 * keep the dialog open. PromptDataLink runs the dialog modally and reads the string back after
 * acceptance; nothing is written to a file.
 */
#include "data/data_link_prompt.h"

#include "data/ado_connection.h"
#include "data/connection_strings.h"
#include "platform/control_id.h"
#include "platform/db/init_string.h"
#include "platform/dialog_layout.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

CDataLinkPrompt::CDataLinkPrompt(QWidget *parent)
    : DataDialog(parent)
{
    setWindowTitle(QStringLiteral("数据链接属性"));
    platform::setDialogClientSize(this, 230, 178);
    using platform::createDialogControl;
    AddStatic(QStringLiteral("请选择要连接的数据库:"), QRect(7, 7, 200, 10));
    sqlite_ = createDialogControl<QRadioButton>(this, IDC_SQLITE, QRect(7, 21, 200, 11),
                                                QStringLiteral("SQLite 数据库文件(F)"));
    AddStatic(QStringLiteral("文件:"), QRect(20, 37, 40, 10));
    file_ = createDialogControl<QLineEdit>(this, IDC_FILE, QRect(62, 35, 110, 13));
    AddButton(IDC_BROWSE, QStringLiteral("浏览..."), QRect(176, 34, 47, 14), &CDataLinkPrompt::OnBrowse);
    postgres_ = createDialogControl<QRadioButton>(this, IDC_POSTGRES, QRect(7, 56, 200, 11),
                                                  QStringLiteral("PostgreSQL 服务器(S)"));
    AddStatic(QStringLiteral("服务器名称:"), QRect(20, 72, 42, 10));
    server_ = createDialogControl<QLineEdit>(this, IDC_SERVER, QRect(62, 70, 161, 13));
    AddStatic(QStringLiteral("用户名称:"), QRect(20, 89, 42, 10));
    user_ = createDialogControl<QLineEdit>(this, IDC_USER, QRect(62, 87, 161, 13));
    AddStatic(QStringLiteral("密码:"), QRect(20, 106, 42, 10));
    password_ = createDialogControl<QLineEdit>(this, IDC_PASSWORD, QRect(62, 104, 161, 13));
    password_->setEchoMode(QLineEdit::Password);
    AddStatic(QStringLiteral("数据库:"), QRect(20, 123, 42, 10));
    database_ = createDialogControl<QLineEdit>(this, IDC_DATABASE, QRect(62, 121, 161, 13));
    AddButton(IDC_TEST, QStringLiteral("测试连接"), QRect(7, 157, 50, 14), &CDataLinkPrompt::OnTestConnection);
    AddButton(IDC_OK, QStringLiteral("确定"), QRect(118, 157, 50, 14), &CDataLinkPrompt::OnOK)->setDefault(true);
    AddButton(IDC_CANCEL, QStringLiteral("取消"), QRect(173, 157, 50, 14), &QDialog::reject);
    // Only the file radio's toggled signal is connected. Choosing the server radio unchecks the
    // file radio in the same parent, which emits toggled as well.
    connect(sqlite_, &QRadioButton::toggled, this, &CDataLinkPrompt::OnEngine);
    sqlite_->setChecked(true);
    // Applies the enabled states after the default choice, so the dialog opens with the file
    // controls active and the server fields disabled.
    OnEngine();
}

bool CDataLinkPrompt::IsFile() const
{
    return sqlite_->isChecked();
}

void CDataLinkPrompt::OnEngine()
{
    const bool file = IsFile();
    file_->setEnabled(file);
    // The browse button has no stored pointer, so it is looked up by its id.
    platform::controlById(this, IDC_BROWSE)->setEnabled(file);
    for (QLineEdit *edit : {server_, user_, password_, database_})
        edit->setEnabled(!file);
}

void CDataLinkPrompt::OnBrowse()
{
    QFileDialog dialog(this, QStringLiteral("数据库文件"));
    platform::prepareFileDialog(dialog);
    // Save mode with no overwrite prompt lets the user name a file that does not exist yet, as
    // well as pick an existing one.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(file_->text());
    // A cancelled dialog or an empty selection leaves the path box as it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        file_->setText(dialog.selectedFiles().first());
}

QString CDataLinkPrompt::ConnectionString() const
{
    if (IsFile()) {
        // Only the path and the server are trimmed; the user and the password are passed as typed.
        const QString path = file_->text().trimmed();
        return path.isEmpty() ? QString()
                              : QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
                                    + platform::db::quoteInitStringValue(path);
    }
    const QString server = server_->text().trimmed();
    return server.isEmpty() ? QString()
                            : LoginConnectionString(PasswordLogin, user_->text(), password_->text(),
                                                    database_->text().trimmed(), server);
}

void CDataLinkPrompt::OnTestConnection()
{
    const QString connection = ConnectionString();
    bool opened = false;
    // A blank path or server skips the attempt and reports failure, the same as a connection that
    // does not open.
    if (!connection.isEmpty()) {
        CADOConnection test;
        opened = test.Open(connection);
    }
    platform::messageBox(this, opened ? QStringLiteral("测试连接成功") : QStringLiteral("测试连接失败"), ApplicationTitle(),
                         platform::MB_OK);
}

void CDataLinkPrompt::OnOK()
{
    if (ConnectionString().isEmpty()) {
        // The notice names whichever field is blank for the chosen kind.
        platform::messageBox(this, IsFile() ? QStringLiteral("数据库文件不能为空") : QStringLiteral("服务器名称不能为空"),
                             QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    accept();
}

QString PromptDataLink(QWidget *parent)
{
    CDataLinkPrompt prompt(parent);
    // The controls are read after exec returns, while the dialog object on the stack and its
    // widgets still exist.
    if (prompt.exec() != QDialog::Accepted)
        return QString();
    return prompt.ConnectionString();
}
