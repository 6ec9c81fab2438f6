#include "automation/msg_trigger.h"

#include "designer/design_columns.h"

#include "core/sql_literal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The moments with their codes, in the order the list offers them.
const QList<QPair<QString, int>> &Moments()
{
    static const QList<QPair<QString, int>> moments{{QStringLiteral("新增后"), 5},
                                                    {QStringLiteral("更新后"), 6},
                                                    {QStringLiteral("删除后"), 7},
                                                    {QStringLiteral("保存后"), 4}};
    return moments;
}

bool IsCharacterType(int type)
{
    return type == 129 || type == 130 || (type >= 200 && type <= 203);
}

// The rule's editor on the list's values (moment code, phone field, message).
bool EditSmsRule(const QString &table, QStringList &values, QWidget *owner)
{
    CMsgSet dialog(owner);
    dialog.TableName = table;
    dialog.Moment = SmsMomentText(values.value(0));
    dialog.PhoneField = values.value(1);
    dialog.Content = values.value(2);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    values = QStringList{dialog.Moment, dialog.PhoneField, dialog.Content};
    return true;
}

} // namespace

QString SmsMomentCode(const QString &text)
{
    for (const auto &[name, code] : Moments())
        if (name == text)
            return QString::number(code);
    return QString();
}

QString SmsMomentText(const QString &code)
{
    for (const auto &[name, value] : Moments())
        if (code == QString::number(value))
            return name;
    return code;
}

CMsgTrigger::CMsgTrigger(QWidget *parent)
    : RuleListDialog(QStringLiteral("Msg"),
                     {{QStringLiteral("编号"), 60},
                      {QStringLiteral("触发时刻"), 100},
                      {QStringLiteral("号码字段"), 100},
                      {QStringLiteral("消息内容"), 100}},
                     {{QStringLiteral("STime"), QStringLiteral("STIME")},
                      {QStringLiteral("PhoneField"), QStringLiteral("PHONEFIELD")},
                      {QStringLiteral("Content"), QStringLiteral("CONTENT")}},
                     parent)
{
    setWindowTitle(QStringLiteral("短信触发器"));
    ListBox()->AddButton()->setText(QStringLiteral("增加"));
    SetRuleEditor([this](QStringList &values, QWidget *owner) { return EditSmsRule(TableName, values, owner); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListBox());
    AddOkCancel(layout);
    resize(420, 300);
}

void CMsgTrigger::OnInitDialog()
{
    LoadRules(QStringLiteral("select * from Msg where ID=%1 and CtrlName=%2").arg(NodeId).arg(SqlQuoted(ControlName)));
}

CMsgSet::CMsgSet(QWidget *parent)
    : CDesignerDialog(parent)
    , Moments(new QComboBox(this))
    , PhoneFields(new QComboBox(this))
    , ContentEdit(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("短信设置"));
    for (const auto &moment : ::Moments())
        Moments->addItem(moment.first);
    Moments->setCurrentIndex(-1);
    // Numbers come only from a column chosen in the list; a typed name is not taken.
    PhoneFields->setEditable(true);
    PhoneFields->setInsertPolicy(QComboBox::NoInsert);
    ContentEdit->setTabChangesFocus(true);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("触发时刻"), this), 0, 0);
    fields->addWidget(Moments, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("号码字段"), this), 1, 0);
    fields->addWidget(PhoneFields, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("消息内容"), this), 2, 0, Qt::AlignTop);
    fields->addWidget(ContentEdit, 2, 1);
    auto *hint = new QLabel(QStringLiteral("消息内容可以用?或~参数关联,以使消息具有真实数据。参数必须为字段名称。"), this);
    hint->setWordWrap(true);
    fields->addWidget(hint, 3, 1);
    fields->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    AddOkCancel(layout);
    resize(380, 280);
}

void CMsgSet::OnInitDialog()
{
    PhoneFields->clear();
    // The text columns of the table, sorted; only a table's name can be asked for.
    if (!TableName.isEmpty() && IsSqlName(TableName)) {
        QList<DesignColumn> columns;
        if (QueryDesignColumns(QStringLiteral("select * from %1 where 1=2").arg(TableName), &columns)) {
            QStringList names;
            for (const DesignColumn &column : columns)
                if (IsCharacterType(column.Type))
                    names.append(column.Name);
            std::sort(names.begin(), names.end(),
                      [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
            PhoneFields->addItems(names);
        }
    }
    // A new rule (no moment: a stored one has its code) starts with the first
    // moment and the first column. A stored rule shows its own by the whole text,
    // and a column the table no longer has, or none, stays the rule's until
    // another is chosen.
    if (Moment.isEmpty()) {
        Moments->setCurrentIndex(0);
        PhoneFields->setCurrentIndex(PhoneFields->count() > 0 ? 0 : -1);
    } else {
        SelectComboItemByText(Moment, Moments);
        SelectStoredText(PhoneFields, PhoneField);
    }
    ContentEdit->setPlainText(Content);
}

void CMsgSet::OnOK()
{
    // Nothing is validated: without a chosen moment the code is empty.
    Moment = Moments->currentIndex() < 0 ? QString() : SmsMomentCode(Moments->currentText());
    // Only a chosen column counts: text typed into the box is not taken, nor is
    // the column chosen before the typing.
    PhoneField = StoredComboText(PhoneFields);
    Content = ContentEdit->toPlainText();
    accept();
}
