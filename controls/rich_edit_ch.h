#pragma once

#include "controls/runtime_control.h"

#include "core/log_font.h"

#include <QTextEdit>

// The rich edit of a running panel (control kind 4): a multi-line text box whose
// value is its text. It builds its text by command (append, set, backspace),
// validates that it is not empty where the design says so, and hands Enter to the
// control after its Enter target.
class CRichEditCh : public QTextEdit, public RuntimeControl {
public:
    explicit CRichEditCh(QWidget *parent = nullptr);

    // I4 (Enter target); S0 (name); E0 (may be empty).
    void ReadDesign(const CDlgFile &record) override;

    // The text; lines end in "\n".
    QString Value() const override;
    void SetValue(const QString &value) override;

    bool IsModified() const { return modified_; }

    int EnterTarget = -1;
    int MayBeEmpty = 1;
    CLogFont LogFont;

protected:
    void OnCreated() override;
    LRESULT OnDataChange(int code, ControlCommandRecord &record) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool modified_ = false;
};
