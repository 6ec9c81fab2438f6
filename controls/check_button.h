#pragma once

#include "controls/runtime_control.h"

#include "core/log_font.h"

#include <QCheckBox>

// The check box of a running panel (control kind 5): its value is one of two
// configured texts, SelStr when checked and NoSelStr when not. Inside a group
// box it tells the group when the user clicked it.
class CCheckButton : public QCheckBox, public RuntimeControl {
public:
    explicit CCheckButton(QWidget *parent = nullptr);

    // I4, I5, I6; S0 (name), S1, S2, S3; S4; the design's font.
    void ReadDesign(const CDlgFile &record) override;

    // SelStr when checked, else NoSelStr.
    QString Value() const override;
    // Checked when the value is SelStr, unchecked otherwise; the messages run only
    // when the state changed.
    void SetValue(const QString &value) override;

    QString Caption = QStringLiteral("多项选择框");
    QString SelStr = QStringLiteral("1");
    QString NoSelStr = QStringLiteral("0");
    QString MessageQueue;
    int tabindex = -1;
    int Checked = 0;  // the state the design starts with
    int ShowType = 1; // kept for the panel, not used by the box
    CLogFont LogFont;

protected:
    void OnCreated() override;
    LRESULT OnDataChange(int code, ControlCommandRecord &record) override;

private:
    // After the user's click has toggled the box.
    void OnClicked();
};
