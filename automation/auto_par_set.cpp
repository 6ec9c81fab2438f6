/*
 * Edits the values of a transaction's parameters as a list with one row per name found in its SQL,
 * each row prefilled from the stored parameter document. The constructor builds the rows; when
 * that document does not parse, it greys the list and warns. accept then either backs out, or
 * fills a copy of the SQL with the typed rows and keeps the new document only when the fill
 * succeeds. RegisterAutoParSet makes the dialog the runner's parameter editor, which copies
 * Parameter() back to the caller only after Accepted.
 */
#include "automation/auto_par_set.h"

#include "automation/parameter_list.h"
#include "automation/transaction_parameter_editor.h"
#include "automation/transaction_parameters.h"

#include "core/word_substitution.h"
#include "platform/control_id.h"
#include "platform/message_box.h"
#include "shell/ok_cancel_buttons.h"

#include <QDialogButtonBox>
#include <QTableWidget>
#include <QVBoxLayout>

CAutoParSet::CAutoParSet(const QString &sql, const QString &parameter, QWidget *parent)
    : QDialog(parent)
    , sql_(sql)
    , parameter_(parameter)
{
    setWindowTitle(QStringLiteral("事务参数设置"));
    auto *layout = new QVBoxLayout(this);
    list_ = new QTableWidget(0, 2, this);
    platform::setControlId(list_, IDC_PARAMETER_LIST);
    SetUpParameterList(list_, false);
    layout->addWidget(list_);
    layout->addWidget(CreateOkCancelButtons(this));

    // The names arrive ';'-separated and empty pieces are dropped, so "a;;b;" gives two rows, a
    // and b.
    const QStringList names = CollectParamNames(sql_).split(u';', Qt::SkipEmptyParts);
    for (const QString &name : names) {
        QString value;
        // A name with no stored value, or an empty stored document, leaves value empty, so its row
        // starts blank.
        StoredParameterValue(parameter_, name, &value);
        AppendParameterRow(list_, name, value);
    }
    resize(260, 220);
    if (!StoredParametersRead(parameter_)) {
        // Taken for empty values, "确定" would write them over the stored ones.
        read_ = false;
        list_->setEnabled(false);
        platform::messageBox(parent, QStringLiteral("事务保存的参数值无法读取,将保持原样,不能在此修改!"),
                             QStringLiteral("警告"), platform::MB_OK | platform::MB_ICONWARNING);
    }
}

void CAutoParSet::accept()
{
    // Values kept as stored are no setting made: nothing is written, nor said done.
    if (!read_)
        return reject();
    const QString parameters = ParameterTextOf(list_);
    // Checked with the runner's own fill, so that the next start does not skip it.
    QString filled = sql_;
    QString unfit;
    switch (FillTransactionParameters(filled, parameters, &unfit)) {
    case ParameterFill::Filled:
        break;
    case ParameterFill::Missing:
        platform::messageBox(this, QStringLiteral("请设置好参数"), QStringLiteral("警告"), platform::MB_OK);
        return;
    case ParameterFill::Unfit:
        platform::messageBox(this, UnfitParameterText(unfit), QStringLiteral("警告"), platform::MB_OK);
        return;
    }
    // Only here is parameter_ replaced; every other path leaves the caller's text as it came in.
    parameter_ = parameters;
    QDialog::accept();
}

void RegisterAutoParSet()
{
    RegisterTransactionParameterEditor([](QWidget *parent, const QString &sql, QString *parameter) {
        CAutoParSet dialog(sql, *parameter, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        *parameter = dialog.Parameter();
        return true;
    });
}
