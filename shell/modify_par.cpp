#include "shell/modify_par.h"

#include "platform/control_id.h"
#include "platform/dialog_units.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CModifyPar::CModifyPar(const QString &prompt, const QString &name, QWidget *parent)
    : QDialog(parent)
    , prompt_(new QLabel(prompt, this))
    , name_(new QLineEdit(name, this))
{
    setWindowTitle(QStringLiteral("节点名称修改"));
    platform::setControlId(prompt_, IDC_PROMPT);
    platform::setControlId(name_, IDC_NAME);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    platform::setControlId(ok, 1);
    platform::setControlId(cancel, 2);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(prompt_);
    layout->addWidget(name_);
    layout->addWidget(buttons);
    setMinimumWidth(260);
    name_->selectAll();
}

QString CModifyPar::Name() const
{
    return name_->text();
}
