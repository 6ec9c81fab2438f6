#pragma once

#include "rights/key_value_item.h"

// Drop-downs filled at run time are searched as the list control searches them.
#include "core/combo_select.h"

#include <QDialog>
#include <QString>

#include <initializer_list>

class CDlgView;
class QBoxLayout;
class QComboBox;
class QGroupBox;
class QPushButton;

// One check of a dialog's fields on confirmation: whether it fails, and what the
// user is told then.
struct FieldCheck {
    bool Fails;
    QString Message;
};

// The checks in their order: the first that fails is shown in a box with an OK
// button under `caption` (the application's title when empty) and the answer is
// false; true when none fails.
bool PassChecks(QWidget *owner, std::initializer_list<FieldCheck> checks, const QString &caption = QString());

// A drop-down list of preset entries stores the position of its entry: the entry
// at `code` is selected, none for a code outside the list (-1 among them). Such
// a code stays the list's value, shown by its number, and PresetCode gives it
// back, until the user chooses an entry.
void SelectPreset(QComboBox *combo, int code);
int PresetCode(const QComboBox *combo);

// A titled frame around one widget of a page, close around it (the bottom margin
// as given).
QGroupBox *FramedWidget(const QString &title, QWidget *inside, QWidget *parent, int bottomMargin = 4);

// The controls of the panel on the canvas as the designer's dialogs offer them:
// the panel itself first, then the placed controls in the canvas's order.
KeyValueArray CanvasControls(const CDlgView *canvas);

// A modal dialog of the designer. OnInitDialog runs once, when the dialog is first
// shown, after the opener has filled its members; "确定" runs OnOK, which checks
// the fields and ends the dialog with accept() when they pass; "取消" ends it
// without reading anything.
class CDesignerDialog : public QDialog {
public:
    explicit CDesignerDialog(QWidget *parent = nullptr);

    void setVisible(bool visible) override;

    virtual void OnInitDialog() {}
    virtual void OnOK() { accept(); }

    QPushButton *OkButton() const { return ok_; }
    QPushButton *CancelButton() const { return cancel_; }

protected:
    // Adds the first and second button (right-aligned) to the layout: "确定" and
    // "取消", or the captions a dialog has ("应用" and "退出").
    void AddOkCancel(QBoxLayout *layout, const QString &ok = QStringLiteral("确定"),
                     const QString &cancel = QStringLiteral("取消"));

private:
    bool initialized_ = false;
    QPushButton *ok_ = nullptr;
    QPushButton *cancel_ = nullptr;
};
