/*
 * Edits one pre-operation verification in CSqlVerifyDlg and converts it to and from the seven-cell
 * row that a verification list stores. EditVerificationRow fills the dialog's Entry from a row,
 * runs the dialog modally and writes the row back only when it is confirmed. OnInitDialog copies
 * Entry into the widgets, and OnOK copies the widgets back and closes only when its checks pass.
 * The button variant wraps the same path and rewrites the moment cell before and after the edit.
 */
#include "designer/editors/sql_verify_dlg.h"

#include "designer/editors/item_list_editor.h"

#include "runtime/check_tip_conditions.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

CSqlVerifyDlg::CSqlVerifyDlg(QWidget *parent)
    : CDesignerDialog(parent)
    , NameEdit(new QLineEdit(this))
    , Moments(new QComboBox(this))
    , Engines(new QComboBox(this))
    , StatementEdit(new QPlainTextEdit(this))
    , TipTypes(new QComboBox(this))
    , TipConditions(new QComboBox(this))
    , TipTextEdit(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("操作前验证"));
    Moments->addItems({QStringLiteral("数据集打开前"), QStringLiteral("保存前"), QStringLiteral("新增前"),
                       QStringLiteral("更新前"), QStringLiteral("删除前"), QStringLiteral("按钮点击后")});
    Engines->addItems({QStringLiteral("JavaScript"), QStringLiteral("SQL")});
    TipTypes->addItems({QStringLiteral("是否"), QStringLiteral("确定")});
    TipConditions->addItems({QStringLiteral("结果为假提示"), QStringLiteral("结果为真提示"),
                             QStringLiteral("有记录时提示"), QStringLiteral("无记录时提示")});
    StatementEdit->setTabChangesFocus(true);
    TipTextEdit->setTabChangesFocus(true);
    StatementEdit->setFixedHeight(90);
    TipTextEdit->setFixedHeight(60);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("验证名称"), NameEdit);
    form->addRow(QStringLiteral("触发时刻"), Moments);
    form->addRow(QStringLiteral("执行引擎"), Engines);
    form->addRow(QStringLiteral("执行语句"), StatementEdit);
    form->addRow(QStringLiteral("提示类型"), TipTypes);
    form->addRow(QStringLiteral("提示条件"), TipConditions);
    form->addRow(QStringLiteral("提示语句"), TipTextEdit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    AddOkCancel(layout);
    resize(420, 360);
}

void CSqlVerifyDlg::OnInitDialog()
{
    SelectPreset(Moments, Entry.Moment);
    SelectPreset(Engines, Entry.Engine);
    SelectPreset(TipTypes, Entry.TipType);
    SelectPreset(TipConditions, Entry.TipCondition);
    NameEdit->setText(Entry.Name);
    StatementEdit->setPlainText(Entry.Statement);
    TipTextEdit->setPlainText(Entry.TipText);
}

void CSqlVerifyDlg::OnOK()
{
    // Entry is written before the checks run, so a refused entry keeps what was typed while the
    // dialog stays open. A later cancel makes EditVerificationRow ignore it.
    VerificationEntry &e = Entry;
    e.Name = NameEdit->text();
    e.Statement = StatementEdit->toPlainText();
    e.TipText = TipTextEdit->toPlainText();
    e.Moment = PresetCode(Moments);
    e.Engine = PresetCode(Engines);
    e.TipType = PresetCode(TipTypes);
    e.TipCondition = PresetCode(TipConditions);
    // accept() runs only when PassChecks returns true; on any listed failure the dialog stays open
    // for correction.
    if (PassChecks(this, {
                             {e.Name.isEmpty(), QStringLiteral("验证名称不能为空")},
                             {e.Statement.isEmpty(), QStringLiteral("验证命令不能为空")},
                             {e.TipText.isEmpty(), QStringLiteral("提示内容不能为空")},
                             {e.Moment < 0, QStringLiteral("触发时刻没有选择")},
                             {e.Engine < 0, QStringLiteral("执行引擎没有选择")},
                             {e.TipType < 0, QStringLiteral("提示类型没有选择")},
                             {e.TipCondition < 0, QStringLiteral("提示条件没有选择")},
                         }))
        accept();
}

QStringList VerificationEntry::Row() const
{
    // The cell order must match FromRow: the engine goes in the last cell, index 6, although it is
    // the struct's third field.
    return {Name,
            QString::number(Moment),
            Statement,
            QString::number(TipType),
            QString::number(TipCondition),
            TipText,
            QString::number(Engine)};
}

VerificationEntry VerificationEntry::FromRow(const QStringList &row)
{
    // A missing or non-numeric cell reads as 0, not -1, because QString::toInt returns 0 on
    // failure. For example, a row holding only a name yields Moment 0 and Engine 0.
    const auto code = [&row](int column) { return row.value(column).trimmed().toInt(); };
    // The braces follow the member order (Name, Moment, Engine, Statement, TipType, TipCondition,
    // TipText), so cell 6 feeds Engine and cell 2 feeds Statement.
    return {row.value(0), code(1), code(6), row.value(2), code(3), code(4), row.value(5)};
}

bool EditVerificationRow(QStringList &row, QWidget *parent)
{
    CSqlVerifyDlg dialog(parent);
    // An empty row leaves Entry at its defaults, with every code at -1, for a new verification.
    if (!row.isEmpty())
        dialog.Entry = VerificationEntry::FromRow(row);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The row is replaced whole by the seven cells of the confirmed entry.
    row = dialog.Entry.Row();
    return true;
}

ItemListEditor *NewVerificationList(QWidget *parent)
{
    return new ItemListEditor(VerificationListForm(), &EditVerificationRow, parent);
}

bool EditButtonVerificationRow(QStringList &row, QWidget *parent)
{
    // The editor opens on "按钮点击后"; whatever is chosen, the item is one the
    // button checks when it is pressed.
    QStringList cells = row.isEmpty() ? VerificationEntry().Row() : row;
    cells[1] = QString::number(kButtonClickMoment);
    if (!EditVerificationRow(cells, parent))
        return false;
    // This is reached only after a confirmed edit, so a cancel returns earlier and leaves the
    // caller's row untouched.
    cells[1] = QString::number(TIP_AFTER_BUTTON_CLICK);
    row = cells;
    return true;
}

ItemListEditor *NewButtonVerificationList(QWidget *parent)
{
    return new ItemListEditor(ButtonVerificationListForm(), &EditButtonVerificationRow, parent);
}
