/*
 * Runs a formula once with test values so the designer can see its result. CJSSQL lists the
 * parameter names found in the statement and lets the user give each one a value in the edit below
 * the list. On Run it fills the values in through FillTestParameters, then either evaluates the
 * text as JavaScript or sends it to the server as a query. A typed value is written to its row
 * when the value edit loses focus or when Run is pressed. valueChanged_ and currentRow_ track
 * this, and OnRowSelected resets them.
 */
#include "designer/editors/js_sql_test.h"

#include "designer/editors/designer_list.h"

#include "core/get_data.h"
#include "core/param_substitution.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/xml_doc.h"
#include "core/send_data.h"
#include "core/word_substitution.h"
#include "data/data_dialog.h"
#include "data/eval_java_script.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

bool FillTestParameters(QString &text, const QList<QPair<QString, QString>> &values, bool sql)
{
    // One pass over the formula as written: a "?" no name follows is the formula's
    // own (a conditional operator), a value's "?" no parameter, and a value that
    // cannot stand where its word is leaves that word unfilled.
    return FillParams(text, sql ? ParamTarget::Sql : ParamTarget::Script,
                      [&values](const QString &name) -> std::optional<QString> {
                          // The first row whose name matches supplies the value; a name with no
                          // row gives no value.
                          for (const auto &[row, value] : values)
                              if (row == name)
                                  return value;
                          return std::nullopt;
                      },
                      {.identity = sql})
        .complete;
}

CJSSQL::CJSSQL(QWidget *parent)
    : CDesignerDialog(parent)
    , EngineEdit(new QLineEdit(this))
    , RunButton(new QPushButton(QStringLiteral("Run"), this))
    , StatementEdit(new QPlainTextEdit(this))
    , Params(new CDesignerList(this))
    , NameEdit(new QLineEdit(this))
    , ValueEdit(new QLineEdit(this))
    , ResultEdit(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Js与SQL测试"));
    // The engine and the parameter name are shown only; the statement and the value can be edited.
    EngineEdit->setReadOnly(true);
    NameEdit->setReadOnly(true);
    ResultEdit->setReadOnly(true);
    RunButton->setAutoDefault(false);
    StatementEdit->setTabChangesFocus(true);
    StatementEdit->setFixedHeight(80);
    Params->SetColumns({{QStringLiteral("参数"), 130}, {QStringLiteral("取值"), 130}});

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("计算引擎:"), this));
    top->addWidget(EngineEdit);
    top->addWidget(RunButton);
    auto *current = new QHBoxLayout;
    current->addWidget(NameEdit);
    current->addWidget(ValueEdit);
    auto *result = new QHBoxLayout;
    result->addWidget(new QLabel(QStringLiteral("计算结果:"), this));
    result->addWidget(ResultEdit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(StatementEdit);
    layout->addWidget(Params);
    layout->addLayout(current);
    layout->addLayout(result);
    AddOkCancel(layout);
    resize(320, 420);

    // The filter catches the value edit losing focus, which is when a typed value is written to
    // its row.
    ValueEdit->installEventFilter(this);
    connect(ValueEdit, &QLineEdit::textEdited, this, [this] {
        // textEdited fires for the user's typing, not for setText, so loading a row's value in
        // OnRowSelected does not count as a change.
        if (ValueEdit->hasFocus())
            valueChanged_ = true;
    });
    connect(Params, &QTreeWidget::currentItemChanged, this, [this] { OnRowSelected(); });
    connect(RunButton, &QPushButton::clicked, this, [this] { OnRun(); });
}

void CJSSQL::OnInitDialog()
{
    EngineEdit->setText(Engine);
    StatementEdit->setPlainText(Statement);
    Params->RemoveAllRows();
    // CollectParamNames gives the names separated by ';' and empty parts are skipped. Each name
    // starts with an empty value.
    for (const QString &name : CollectParamNames(Statement).split(u';', Qt::SkipEmptyParts))
        Params->AppendRow({name, QString()});
    currentRow_ = -1;
}

void CJSSQL::OnRowSelected()
{
    // This is the selected row, or -1 when none is selected. Cell gives empty texts for -1, which
    // clears both edits.
    currentRow_ = Params->SelectionMark();
    NameEdit->setText(Params->Cell(currentRow_, 0));
    ValueEdit->setText(Params->Cell(currentRow_, 1));
}

void CJSSQL::OnValueEditDone()
{
    if (!valueChanged_ || currentRow_ < 0)
        return;
    // The name cell is kept and only the value is replaced.
    Params->SetRow(currentRow_, {Params->Cell(currentRow_, 0), ValueEdit->text()});
    valueChanged_ = false;
}

bool CJSSQL::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ValueEdit && event->type() == QEvent::FocusOut)
        OnValueEditDone();
    return CDesignerDialog::eventFilter(watched, event);
}

bool CJSSQL::FillParameters(QString *text) const
{
    QList<QPair<QString, QString>> values;
    for (int row = 0; row < Params->RowCount(); ++row)
        values.append({Params->Cell(row, 0), Params->Cell(row, 1)});
    // Only the exact engine name "SQL" is filled as a query; any other name is filled as script.
    return FillTestParameters(*text, values, Engine == QLatin1String("SQL"));
}

void CJSSQL::OnRun()
{
    // A value typed and not yet left counts as well.
    OnValueEditDone();
    Statement = StatementEdit->toPlainText();
    if (Statement.isEmpty()) {
        ShowNotice(this, QStringLiteral("计算语句不能为空"));
        return;
    }
    // These names match the texts of CFieldCal's engine list, so "自定义" gets the notice.
    const bool script = Engine == QLatin1String("JavaScript");
    if (!script && Engine != QLatin1String("SQL")) {
        // Values are put in for an engine only: another engine's formula is not tried.
        ShowNotice(this, QStringLiteral("指定的引擎不支持此计算"));
        ResultEdit->clear();
        return;
    }
    QString text = Statement;
    if (!FillParameters(&text))
        return; // a parameter without a value that can stand there: nothing is run
    if (script)
        ResultEdit->setText(EvalJavaScript(text));
    else
        RunQuery(text);
}

void CJSSQL::RunQuery(const QString &sql)
{
    CSendData request;
    request.Command = RequestCommand::Query;
    request.SqlText = sql;
    request.IdentityFilled = true; // filled with the login's words (FillTestParameters)
    CGetData reply;
    // A failed submission and a status other than 1 both clear the result field, so it does not
    // keep an earlier value beside the notice.
    if (!SubmitRequest(reply, request)) {
        ShowNotice(this, QStringLiteral("请求服务器失败"));
        ResultEdit->clear();
        return;
    }
    if (reply.Status != 1) {
        ShowNotice(this, QStringLiteral("计算失败"));
        ResultEdit->clear();
        return;
    }
    // The first column of the first row; nothing without a column or a row.
    QString result;
    CXmlDoc doc;
    // The path runs from the root to its FIELD child, a COL inside it, back out, then the ROW
    // child and the first element inside that row. If any step is missing, the result stays empty.
    if (doc.SetDocText(reply.ResultXml) && doc.FindElement() && doc.FindChildElement(QStringLiteral("FIELD"))
        && doc.EnterElement() && doc.FindChildElement(QStringLiteral("COL")) && doc.LeaveElement()
        && doc.FindChildElement(QStringLiteral("ROW")) && doc.EnterElement() && doc.FindChildElement()) {
        result = doc.GetChildText();
        // An empty first cell shows a fixed notice rather than a blank, so an empty value looks
        // different from a reply with no rows.
        if (result.isEmpty())
            result = QStringLiteral("没有任何计算结果可供返回!");
    }
    ResultEdit->setText(result);
}
