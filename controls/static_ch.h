#pragma once

#include "controls/runtime_control.h"

#include "shell/static_ch.h"

// The static text of a running panel (control kind 1): the label of navigation
// pages (its font-and-colour operations and page) on a transparent background in
// its design font and colour. It shows its caption until a value is set, a value
// of the panel's record, or the first value of its own query; every text set runs
// its configured messages.
class CStaticCh : public shell::CStaticCh, public RuntimeControl {
public:
    // Alignment values.
    enum : int { AlignLeftText = 0, AlignCenterText = 1, AlignRightText = 2 };

    explicit CStaticCh(QWidget *parent = nullptr);

    using RuntimeControl::CreateRuntimeWindow;

    // I4 to I7; E0 to E3; S0 (name), S1 (caption), S2, S3, S4; the design's font.
    void ReadDesign(const CDlgFile &record) override;

    // The text shown.
    QString Value() const override;
    // SetFormattedText.
    void SetValue(const QString &value) override;

    // A decimal number with the system's decimals; an empty text shows the
    // caption. Runs the messages afterwards.
    void SetFormattedText(const QString &text);
    // Runs the value query: its parameters filled from the panel (an empty one
    // abandons it), the first value of its first row shown. False when nothing
    // was asked of the database.
    bool RunValueQuery();

    const QString &CurrentText() const { return currentText_; }

    // The window's frame, alignment and line wrapping from Sunken, Alignment and
    // MultiLine (the ellipsis follows EndEllipsis when the text is drawn).
    void ApplyLook();

    QString Caption = QStringLiteral("静态框");
    QString DataSQL;
    QString Str4; // the parameter names of DataSQL, as the designer lists them
    QString MessageQueue;
    int Int4 = 0; // the designer's role: 0 label, 1 data display
    int Sunken = 0;
    int DataRefresh = 0;
    int Alignment = AlignCenterText;
    int Ext0 = 0; // the designer's vertical alignment: 0 centred, 1 top
    int EndEllipsis = 1;
    int MultiLine = 0;
    int Hidden = 0;
    // Set by the design canvas: always shown.
    int DesignMode = 0;

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnCreated() override;
    LRESULT OnDataChange(int code, ControlCommandRecord &record) override;
    void OnOwnReply(int kind, const CGetData &reply) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The first value of a reply's rows, and the values it carries for the panel.
    void ShowReply(const CGetData &reply);

    QString currentText_;
};
