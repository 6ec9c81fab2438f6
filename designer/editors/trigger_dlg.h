#pragma once

#include "designer/editors/designer_dialog.h"
#include "designer/editors/designer_list.h"
#include "designer/rule_storage.h"

class QLineEdit;
class QPlainTextEdit;

// "触发器设置": one trigger of a control, a row of table TheTrigger. The key is
// the row's AutoID, -1 for a trigger not stored yet (its box shows 0); the
// moment is the position in its list (the STime code), -1 for none.
class CTriggerDlg : public CDesignerDialog {
public:
    explicit CTriggerDlg(QWidget *parent = nullptr);

    int Key = -1;
    QString Name;
    int Moment = -1;
    QString Statement;

    void OnInitDialog() override;
    void OnOK() override;

    QLineEdit *KeyEdit;
    QLineEdit *NameEdit;
    QComboBox *Moments;
    QPlainTextEdit *StatementEdit;
};

// The triggers of one control of the designed panel: the columns "AutoID", "名称",
// "触发时刻" and "执行语句", loaded from TheTrigger. Rows are written at once,
// whatever becomes of the hosting dialog: "新增" and "编辑" store the confirmed
// trigger and change the list only when the write succeeded; "删除" deletes the
// marked row's trigger by its key and removes the row when the delete succeeded.
class CTriggerList : public CDesignerListBox {
public:
    explicit CTriggerList(const RulesOwner &owner, QWidget *parent = nullptr);

    // The node, control and design the list stands for; Load reads their triggers.
    void SetOwner(const RulesOwner &owner);
    void Load();

protected:
    void OnAdd() override;
    void OnEdit(int row) override;
    void OnDelete(int row) override;

private:
    RulesOwner owner_;
};
