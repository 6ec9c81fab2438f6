#pragma once

#include "controls/runtime_control.h"

#include "rights/key_value_item.h"

#include "core/log_font.h"

#include <QGroupBox>

// The group frame of a running panel (control kind 2). The panel creates the
// controls of its child records inside it and registers them in its own list as
// well; it routes commands among them and, by its value type, reads and sets its
// value as a plain text, a single choice or a multiple choice over the check
// boxes and radio buttons inside it.
class CGroupBox : public QGroupBox, public RuntimeControl {
public:
    // ValType values.
    enum : int { PlainValue = 0, SingleChoice = 1, MultipleChoice = 2 };

    explicit CGroupBox(QWidget *parent = nullptr);

    // S0 (name), S1 (caption), I4; the design's font.
    void ReadDesign(const CDlgFile &record) override;

    // ValType 0: the stored value; 1: the value of the first checked choice; 2: the
    // values of the checked boxes joined with ";", then the parts of the value last
    // set that no box stands for.
    QString Value() const override;
    // Stores the value; 1: offers it to every choice, so only its owner is checked;
    // 2: checks exactly the boxes whose values are among its ";" parts, and keeps
    // the parts no box stands for.
    void SetValue(const QString &value) override;

    // The controls inside, in creation order.
    KeyValueArray &ChildControls() { return childControls_; }

    QString Caption = QStringLiteral("Group框");
    int ValType = PlainValue;
    CLogFont LogFont;

protected:
    void OnCreated() override;
    LRESULT OnDataChange(int code, ControlCommandRecord &record) override;
    // A command from a control inside for a control of the given name: delivered
    // to the control inside, else handed up to the group's own parent.
    LRESULT OnSendToWnd(int code, ControlCommandRecord &record) override;

private:
    // A command a control inside sends its window: Enter and Tab walk the group's
    // controls, a document of values (an identity card's, an input assist's) sets
    // the group's controls it names and goes on with the rest, and everything
    // else goes on to the group's own window.
    LRESULT FromInside(int code, ControlCommandRecord &record);
    LRESULT SetInsideValues(const ControlCommandRecord &record);
    // Code 58: unchecks every choice but the one named; 0.
    LRESULT UncheckOthers(const QString &keep);

    KeyValueArray childControls_;
    mutable QString storedValue_;
    QStringList keptParts_; // ValType 2: parts of the value no box stands for
    QString keptChoice_;    // ValType 1: a value no box stands for, until the user chooses
};
