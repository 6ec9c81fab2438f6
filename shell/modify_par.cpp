/*
 * Builds the node rename dialog: the caller's prompt over a line edit that starts with the current
 * name, then OK and Cancel. Name reads the edit's text as typed, with no trimming or checking,
 * once the dialog returns.
 */
#include "shell/modify_par.h"

#include "shell/ok_cancel_buttons.h"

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
    QDialogButtonBox *buttons = CreateOkCancelButtons(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(prompt_);
    layout->addWidget(name_);
    layout->addWidget(buttons);
    setMinimumWidth(260);
    // The preset name starts selected, so the first keystroke replaces it whole.
    name_->selectAll();
}

QString CModifyPar::Name() const
{
    return name_->text();
}
