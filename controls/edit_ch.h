#pragma once

#include "controls/runtime_control.h"

#include "core/log_font.h"

#include <QLineEdit>

class NumericInputFilter;

// The single-line edit field of a running panel (control kind 3). Besides its
// text it has an edit mode, an optional numbers-only filter with formatting to
// the system's precision, a required check, a verification rule (JScript or
// SQL) with its tip, Enter and Tab that name the next control, and input assist:
// the panel's lookup window, or the identity-card reader that fills other
// controls of the panel from a card.
class CEditCh : public QLineEdit, public RuntimeControl {
public:
    // EditMode values.
    enum : int { ModePlain = 0, ModeDisabled = 1, ModeReadOnly = 2, ModePassword = 3 };
    // ExeEngine values.
    enum : int { EngineJScript = 0, EngineSql = 1 };
    // RecordOnlyShift: 0 and 1 the lookup window, 2 the card reader, others none.
    enum : int { AssistIdCard = 2 };

    explicit CEditCh(QWidget *parent = nullptr);

    // I4; I5 to I9; E0, E1; S0 (name), S1, S2, S3; S4 to S8.
    void ReadDesign(const CDlgFile &record) override;

    // The window text.
    QString Value() const override;
    // An empty value shows the default text; a decimal number in a numbers-only
    // field is shown with the system's decimals. The messages run after every set.
    void SetValue(const QString &value) override;
    int TabIndex() const override { return tabindex; }

    // Whether the value passes: the required check, then the verification rule. A
    // failure has told the user.
    bool Validate();
    // The verification rule alone.
    bool Verify();
    // Enter or Tab in the field: true when the field took the key.
    bool OnEnterOrTab();
    // Input assist by the assist mode: the lookup window or the card reader.
    void InputAssist();
    // Reads an identity card and hands its values to the controls named in the card
    // field map (ShiftField).
    void ReadIdCard();

    bool IsModified() const { return modified_; }

    QString DefaultText;
    QString TipContents;
    QString VerifyRegulation;
    QString MessageQueue;
    QString AssistSql;
    QString ShowField;
    QString ShiftField;
    QString FieldTypeXml;
    int tabindex = -1;
    int AcceptDataType = 0; // 1: numbers only
    int EditMode = ModePlain;
    int ExeEngine = EngineJScript;
    int TipCondition = 0;
    int AfterTip = 0;
    int RecordOnlyShift = 0;
    int AllowNull = 1;
    CLogFont LogFont;

protected:
    void OnCreated() override;
    LRESULT OnDataChange(int code, ControlCommandRecord &record) override;

    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Shows a text the program sets (no typing filter applies to it).
    void ShowText(const QString &text);
    // The first value of an SQL rule's result against TipCondition.
    bool SqlRulePasses(const QString &resultXml) const;

    NumericInputFilter *numbersOnly_ = nullptr;
    bool modified_ = false;
    bool readOnlyByRights_ = false; // code 46: whatever the edit mode, no input assist

};
