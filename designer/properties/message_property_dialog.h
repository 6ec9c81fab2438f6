#pragma once

#include "designer/editors/designer_dialog.h"

class ItemListEditor;
class QLayout;

// A property dialog whose control sends messages: the message list (rows of
// TextChangeMessageListForm, edited with the canvas's message editor, "增加" on
// its add button) below the dialog's own fields.
class MessagePropertyDialog : public CDesignerDialog {
public:
    // Set by the opener after construction; the editor reads it when it runs.
    CDlgView *Canvas = nullptr;
    ItemListEditor *Messages;

protected:
    explicit MessagePropertyDialog(QWidget *parent = nullptr);

    // The fields, the list (in a group with that caption, or bare without one),
    // and the two buttons with their captions.
    void LayOut(QLayout *fields, const QString &listCaption, const QString &ok, const QString &cancel);
};
