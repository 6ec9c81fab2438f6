#pragma once

#include "controls/runtime_control.h"

#include "core/log_font.h"

#include <QRadioButton>

// The radio button of a running panel (control kind 11): its value is its caption
// while it is checked. A click checks it, unchecks the radio buttons beside it and
// tells its parent (group box, tab page or panel); a change of state runs its
// configured messages.
class CRadioBtn : public QRadioButton, public RuntimeControl {
public:
    explicit CRadioBtn(QWidget *parent = nullptr);

    // I4 (checked); S0 (name), S1 (caption), S2 (messages); the design's font.
    void ReadDesign(const CDlgFile &record) override;

    // The caption when checked, else empty.
    QString Value() const override;
    // Checked when the value is the caption, unchecked otherwise; the messages run
    // only when the state changed. The buttons beside it are left as they are.
    void SetValue(const QString &value) override;

    QString Caption = QStringLiteral("单选框");
    int Checked = 0;
    QString MessageQueue;
    QString SpareText;
    CLogFont LogFont;

protected:
    void OnCreated() override;
    LRESULT OnDataChange(int code, ControlCommandRecord &record) override;
    void nextCheckState() override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
