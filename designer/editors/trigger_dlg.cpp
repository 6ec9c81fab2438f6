/*
 * Edits the triggers of one control. CTriggerList shows the rows of TheTrigger for its owner and
 * opens CTriggerDlg to add or edit one, saving through SaveTrigger and deleting through DeleteRule
 * at once. Callers set the dialog's Key, Name, Moment and Statement before exec. OnInitDialog
 * copies them into the widgets, and OnOK copies the widgets back and accepts only after its checks
 * pass. The list is changed only after a write reports success, so it follows what was stored.
 */
#include "designer/editors/trigger_dlg.h"

#include "designer/rule_storage.h"

#include "shell/shell_requests.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>

CTriggerDlg::CTriggerDlg(QWidget *parent)
    : CDesignerDialog(parent)
    , KeyEdit(new QLineEdit(this))
    , NameEdit(new QLineEdit(this))
    , Moments(new QComboBox(this))
    , StatementEdit(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("触发器设置"));
    Moments->addItems({QStringLiteral("保存前"), QStringLiteral("新增前"), QStringLiteral("更新前"),
                       QStringLiteral("删除前"), QStringLiteral("保存后"), QStringLiteral("新增后"),
                       QStringLiteral("更新后"), QStringLiteral("删除后")});
    // The key is display only: it comes from storage and is never typed.
    KeyEdit->setReadOnly(true);
    KeyEdit->setFixedWidth(80);
    KeyEdit->setAlignment(Qt::AlignRight);
    StatementEdit->setTabChangesFocus(true);

    auto *top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(KeyEdit);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("触发器名称"), NameEdit);
    form->addRow(QStringLiteral("触发时刻"), Moments);
    form->addRow(QStringLiteral("执行语句"), StatementEdit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(form);
    AddOkCancel(layout);
    resize(440, 320);
}

void CTriggerDlg::OnInitDialog()
{
    SelectPreset(Moments, Moment);
    // A row not stored yet (keyed -1 until its save) shows 0.
    KeyEdit->setText(QString::number(std::max(Key, 0)));
    NameEdit->setText(Name);
    StatementEdit->setPlainText(Statement);
}

void CTriggerDlg::OnOK()
{
    // The fields are written before the checks, so a refusal keeps the typed values and the dialog
    // stays open.
    Name = NameEdit->text();
    Statement = StatementEdit->toPlainText();
    Moment = PresetCode(Moments);
    if (PassChecks(this, {
                             {Name.isEmpty(), QStringLiteral("触发器名称不能为空")},
                             {Statement.isEmpty(), QStringLiteral("触发语句不能为空")},
                             {Moment < 0, QStringLiteral("触发时刻未选")},
                         }))
        accept();
}

CTriggerList::CTriggerList(const RulesOwner &owner, QWidget *parent)
    : CDesignerListBox({{QStringLiteral("AutoID"), 60},
                        {QStringLiteral("名称"), 80},
                        {QStringLiteral("触发时刻"), 60},
                        {QStringLiteral("执行语句"), 200}},
                       parent)
    , owner_(owner)
{
}

void CTriggerList::SetOwner(const RulesOwner &owner)
{
    owner_ = owner;
}

void CTriggerList::Load()
{
    // Fills the list with the current owner's triggers; an owner set by SetOwner is read only on
    // the next Load.
    LoadTriggerList(List(), owner_.NodeId, owner_.ControlName);
}

void CTriggerList::OnAdd()
{
    CTriggerDlg dialog(window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The moment is stored and shown as its decimal code; for example, "保存后" at position 4 becomes
    // "4".
    const QString moment = QString::number(dialog.Moment);
    // A key of -1 asks for a new row, and the result is the stored key. A negative result counts
    // as a failed write and leaves the list as it is.
    const int key = SaveTrigger(-1, owner_, dialog.Name, moment, dialog.Statement);
    if (key >= 0)
        List()->AppendRow({QString::number(key), dialog.Name, moment, dialog.Statement});
}

void CTriggerList::OnEdit(int row)
{
    CTriggerDlg dialog(window());
    // The cells are parsed back; a blank or non-numeric key or moment cell reads as 0.
    dialog.Key = List()->Cell(row, 0).trimmed().toInt();
    dialog.Name = List()->Cell(row, 1);
    dialog.Moment = List()->Cell(row, 2).trimmed().toInt();
    dialog.Statement = List()->Cell(row, 3);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString moment = QString::number(dialog.Moment);
    if (SaveTrigger(dialog.Key, owner_, dialog.Name, moment, dialog.Statement) >= 0)
        List()->SetRow(row, {List()->Cell(row, 0), dialog.Name, moment, dialog.Statement});
}

void CTriggerList::OnDelete(int row)
{
    // A key that is not a number names no row: nothing is sent.
    bool isKey = false;
    const qint64 key = List()->Cell(row, 0).trimmed().toLongLong(&isKey);
    if (isKey && DeleteRule(QStringLiteral("TheTrigger"), key, owner_))
        List()->RemoveRow(row);
}
