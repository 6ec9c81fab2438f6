#pragma once

#include "designer/editors/message_edit.h"

class QPushButton;

// "按钮消息设置": one message of a button (or of a grid's action button), sent
// after the button's own command, on its outcome: always, after success or after
// failure. The parameter stands where the control editor has its condition; a Word
// export's parameter is edited as a tree by "参数编辑".
class CButtonMessageEdit : public CMessageEdit {
public:
    explicit CButtonMessageEdit(QWidget *parent = nullptr);

    // "参数编辑": the Word export parameter editor on the parameter box's text.
    void OnParameterEdit();

    QPushButton *ParameterEditButton;

protected:
    // "参数编辑" is there for a Word export only. Without a condition box the
    // editor has no expression check.
    void OnTypeSelected(const ::MessageType *type) override;
};

// Runs the button message editor on a row of a button's message list (receiver,
// send condition, message type, parameter; empty for a new one); true with the
// confirmed row.
bool EditButtonMessageRow(CDlgView *canvas, QStringList &row, QWidget *parent);
