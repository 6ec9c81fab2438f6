/*
 * A modal form for one automatic transaction. exec loads the public members into the controls.
 * Leaving an edited statement rebuilds the parameter rows. accept checks every field, and checks
 * the parameters with the runner's own fill, before it writes the members back and closes. opened_
 * and sqlChanged_ together make only edits made after loading count as changes to the statement.
 */
#include "automation/transaction_set.h"

#include "automation/parameter_list.h"
#include "automation/transaction_clock.h"
#include "automation/transaction_parameters.h"

#include "core/date_text.h"
#include "core/param_substitution.h"
#include "core/word_substitution.h"
#include "platform/control_id.h"
#include "platform/message_box.h"
#include "shell/ok_cancel_buttons.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The one format the start edit shows and that accept writes StartText in.
const char StartFormat[] = "yyyy-MM-dd HH:mm:ss";

} // namespace

CTransactionSet::CTransactionSet(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("事务设置"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);

    const auto lineEdit = [this](int id) {
        auto *edit = new QLineEdit(this);
        platform::setControlId(edit, id);
        return edit;
    };
    name_ = lineEdit(IDC_NAME);
    form->addRow(QStringLiteral("事务名称"), name_);
    tip_ = lineEdit(IDC_TIP);
    form->addRow(QStringLiteral("事务提示"), tip_);
    type_ = new QComboBox(this);
    platform::setControlId(type_, IDC_TYPE);
    type_->addItems({QStringLiteral("执行提示"), QStringLiteral("后台执行")});
    form->addRow(QStringLiteral("事务类型"), type_);
    sql_ = new QPlainTextEdit(this);
    platform::setControlId(sql_, IDC_SQL);
    sql_->setFixedHeight(90);
    // The filter sees the statement edit lose focus; that is when the parameter rows are rebuilt.
    sql_->installEventFilter(this);
    // While Open sets the text, opened_ is false and the flag is left alone. After that, any edit
    // sets it, and it stays set until the next Open.
    connect(sql_, &QPlainTextEdit::textChanged, this, [this] { sqlChanged_ = opened_ || sqlChanged_; });
    form->addRow(QStringLiteral("SQL语句"), sql_);
    auto *cycleRow = new QHBoxLayout;
    cycle_ = lineEdit(IDC_CYCLE);
    cycleRow->addWidget(cycle_);
    cycleRow->addWidget(new QLabel(QStringLiteral("分钟"), this));
    form->addRow(QStringLiteral("循环周期"), cycleRow);
    runCode_ = lineEdit(IDC_RUN_CODE);
    form->addRow(QStringLiteral("打开节点ID"), runCode_);
    start_ = new QDateTimeEdit(this);
    platform::setControlId(start_, IDC_START);
    start_->setDisplayFormat(QString::fromLatin1(StartFormat));
    start_->setMinimumDateTime(EarliestDateTime());
    form->addRow(QStringLiteral("时间起点"), start_);
    list_ = new QTableWidget(0, 2, this);
    platform::setControlId(list_, IDC_PARAMETER_LIST);
    SetUpParameterList(list_, true);
    form->addRow(QStringLiteral("参数设置"), list_);
    layout->addWidget(CreateOkCancelButtons(this));
    resize(420, 480);
}

void CTransactionSet::Open()
{
    opened_ = false;
    name_->setText(Name);
    tip_->setText(Tip);
    // A Type outside the combo's items selects nothing (index -1), and accept refuses that.
    type_->setCurrentIndex(Type >= 0 && Type < type_->count() ? Type : -1);
    sql_->setPlainText(SqlText);
    cycle_->setText(CycleText);
    runCode_->setText(RunCode);
    // Cleared first, so rows from an earlier opening never remain.
    list_->setRowCount(0);
    // Only parameters with a stored value get a row at opening.
    for (const QString &name : CollectParamNames(SqlText).split(u';', Qt::SkipEmptyParts)) {
        QString value;
        if (StoredParameterValue(ParameterText, name, &value))
            AppendParameterRow(list_, name, value);
    }
    QDateTime start;
    // An unparsable, invalid or too early StartText falls back to the transaction clock's now, so
    // the edit always shows a valid start.
    if (!ParseDateText(StartText, &start) || !start.isValid() || start < EarliestDateTime())
        start = TransactionNow();
    start_->setDateTime(start);
    // Reset after the text is set: what was loaded is no edit, so leaving an untouched statement
    // keeps the stored rows.
    sqlChanged_ = false;
    opened_ = true;
}

int CTransactionSet::exec()
{
    Open();
    return QDialog::exec();
}

bool CTransactionSet::eventFilter(QObject *watched, QEvent *event)
{
    // Rows are rebuilt only when the statement was edited after opening; the event still goes on
    // to the default handling.
    if (watched == sql_ && event->type() == QEvent::FocusOut && sqlChanged_)
        OnSqlLeft();
    return QDialog::eventFilter(watched, event);
}

void CTransactionSet::readControls()
{
    // The start and the parameter rows are not copied here; only accept reads them.
    Name = name_->text();
    Tip = tip_->text();
    Type = type_->currentIndex();
    SqlText = sql_->toPlainText();
    CycleText = cycle_->text();
    RunCode = runCode_->text();
}

void CTransactionSet::OnSqlLeft()
{
    // Done first, because CollectParamNames reads the member SqlText, not the edit.
    readControls();
    const QString joined = CollectParamNames(SqlText);
    const QStringList names = joined.split(u';', Qt::SkipEmptyParts);
    if (names.isEmpty()) {
        list_->setRowCount(0);
        return;
    }
    // A name that already has a row keeps that row and its value; each new name gets an empty row
    // at the end.
    for (const QString &name : names) {
        bool listed = false;
        for (int row = 0; row < list_->rowCount() && !listed; ++row)
            listed = ParameterRowName(list_, row) == name;
        if (!listed)
            AppendParameterRow(list_, name, QString());
    }
    // A row goes when its name does not occur in the joined names: one that
    // stands inside another name (a row "a" beside ?ab) stays. Walks backwards,
    // so that two rows in a row that are gone both go.
    for (int row = list_->rowCount() - 1; row >= 0; --row)
        if (!joined.contains(ParameterRowName(list_, row)))
            list_->removeRow(row);
}

bool CTransactionSet::refuse(const QString &text)
{
    // Always false; accept wraps the call in void so it can return without closing the dialog.
    platform::messageBox(this, text, QStringLiteral("警告"), platform::MB_OK);
    return false;
}

void CTransactionSet::accept()
{
    // The checks run in order and only the first failure is shown; the dialog stays open with the
    // user's input.
    readControls();
    if (Name.isEmpty())
        return void(refuse(QStringLiteral("名称不能为空")));
    if (Tip.isEmpty())
        return void(refuse(QStringLiteral("提示不能为空")));
    if (SqlText.isEmpty())
        return void(refuse(QStringLiteral("SQL语句不能为空")));
    if (CycleText.isEmpty())
        return void(refuse(QStringLiteral("循环周期不能为空")));
    // A cycle the runner could never take (0, negative or not a number) is refused here
    // instead of being stored.
    bool number = false;
    // Example: " 15 " gives 15 and is stored back as "15"; "1.5", "abc" and "0" are refused.
    const int cycle = CycleText.trimmed().toInt(&number);
    if (!number || cycle <= 0)
        return void(refuse(QStringLiteral("循环周期必须是大于0的整数(分钟)")));
    CycleText = QString::number(cycle);
    if (RunCode.isEmpty())
        return void(refuse(QStringLiteral("执行节点ID不能为空")));
    if (Type < 0)
        return void(refuse(QStringLiteral("类型没有选择")));
    if (HoldsParamWord(SqlText)) {
        // Checked with the runner's own fill: every parameter word needs a row
        // of its name, and a value that cannot stand where its word is (text
        // outside quotes) is refused here, not skipped at the next start.
        const QString parameters = ParameterTextOf(list_);
        // The fill works on a copy, so SqlText keeps its parameter words as typed.
        QString filled = SqlText;
        QString unfit;
        switch (FillTransactionParameters(filled, parameters, &unfit)) {
        case ParameterFill::Filled:
            break;
        case ParameterFill::Missing:
            return void(refuse(QStringLiteral("请设置好参数")));
        case ParameterFill::Unfit:
            return void(refuse(UnfitParameterText(unfit)));
        }
        ParameterText = parameters;
    } else {
        // A statement without parameters stores no document, so values left from earlier do not
        // stay with it.
        ParameterText.clear();
    }
    // readControls has already overwritten the other members, but StartText and ParameterText
    // change only after every check has passed.
    StartText = start_->dateTime().toString(QString::fromLatin1(StartFormat));
    QDialog::accept();
}
