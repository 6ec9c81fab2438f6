#include "designer/editors/sql_verify_dlg.h"

#include "designer/editors/item_list_editor.h"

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
    SelectPreset(Moments, Moment);
    SelectPreset(Engines, Engine);
    SelectPreset(TipTypes, TipType);
    SelectPreset(TipConditions, TipCondition);
    NameEdit->setText(Name);
    StatementEdit->setPlainText(Statement);
    TipTextEdit->setPlainText(TipText);
}

void CSqlVerifyDlg::OnOK()
{
    Name = NameEdit->text();
    Statement = StatementEdit->toPlainText();
    TipText = TipTextEdit->toPlainText();
    Moment = PresetCode(Moments);
    Engine = PresetCode(Engines);
    TipType = PresetCode(TipTypes);
    TipCondition = PresetCode(TipConditions);
    if (PassChecks(this, {
                             {Name.isEmpty(), QStringLiteral("验证名称不能为空")},
                             {Statement.isEmpty(), QStringLiteral("验证命令不能为空")},
                             {TipText.isEmpty(), QStringLiteral("提示内容不能为空")},
                             {Moment < 0, QStringLiteral("触发时刻没有选择")},
                             {Engine < 0, QStringLiteral("执行引擎没有选择")},
                             {TipType < 0, QStringLiteral("提示类型没有选择")},
                             {TipCondition < 0, QStringLiteral("提示条件没有选择")},
                         }))
        accept();
}

bool EditVerificationRow(QStringList &row, QWidget *parent)
{
    CSqlVerifyDlg dialog(parent);
    if (!row.isEmpty()) {
        dialog.Name = row.value(0);
        dialog.Moment = row.value(1).trimmed().toInt();
        dialog.Statement = row.value(2);
        dialog.TipType = row.value(3).trimmed().toInt();
        dialog.TipCondition = row.value(4).trimmed().toInt();
        dialog.TipText = row.value(5);
        dialog.Engine = row.value(6).trimmed().toInt();
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    row = QStringList{dialog.Name,
                      QString::number(dialog.Moment),
                      dialog.Statement,
                      QString::number(dialog.TipType),
                      QString::number(dialog.TipCondition),
                      dialog.TipText,
                      QString::number(dialog.Engine)};
    return true;
}

ItemListEditor *NewVerificationList(QWidget *parent)
{
    return new ItemListEditor(VerificationListForm(), &EditVerificationRow, parent);
}
