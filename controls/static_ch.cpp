/*
 * Shows one text on a running panel. ReadDesign fills the fields, and OnCreated applies the frame
 * and alignment, shows the caption and runs the query at once when HoldsParamWord finds nothing in
 * it. After creation, a text from SetValue, from a query reply or from the WM_INITDATA document
 * goes through SetFormattedText, so each such change runs the configured messages. RunValueQuery
 * asks for one row, and ShowReply shows its first value and hands the reply's panel values to the
 * parent as a set-value command. Replies of kind 1 that arrive through OnOwnReply take the same
 * path.
 */
#include "controls/static_ch.h"

#include "controls/number_display.h"
#include "controls/option_texts.h"
#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"

#include "core/get_data.h"
#include "core/param_substitution.h"
#include "core/registered_messages.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/result_rows.h"
#include "core/send_data.h"

#include <QPainter>
#include <QStyle>

namespace {

// The reply kind of the value query.
constexpr int kValueReply = 1;

} // namespace

CStaticCh::CStaticCh(QWidget *parent) : shell::CStaticCh(parent), RuntimeControl(this, CONTROL_STATIC) {}

void CStaticCh::ReadDesign(const CDlgFile &record)
{
    Int4 = DesignI(record, 4);
    Sunken = DesignI(record, 5);
    DataRefresh = DesignI(record, 6);
    Alignment = DesignI(record, 7);
    Ext0 = DesignE(record, 0);
    EndEllipsis = DesignE(record, 1);
    MultiLine = DesignE(record, 2);
    Hidden = DesignE(record, 3);
    SetControlName(DesignS(record, 0));
    Caption = DesignS(record, 1);
    DataSQL = DesignS(record, 2);
    Str4 = DesignS(record, 3);
    MessageQueue = DesignS(record, 4);
    CopyFontAndColor(record.Font, Font);
}

void CStaticCh::OnCreated()
{
    // A hidden control still gets its look, caption and font below, so it needs no more set-up
    // when it is shown later.
    if (Hidden && !DesignMode)
        hide();
    ApplyLook();
    // The caption is set directly, not through SetFormattedText, so creating the control runs no
    // messages.
    currentText_ = Caption;
    setText(Caption);
    RuntimeControl::ApplyFont(Font);
    // A query for which HoldsParamWord is true is not run here; only CMD_RELOAD runs it.
    if (!DataSQL.isEmpty() && !HoldsParamWord(DataSQL))
        RunValueQuery();
}

void CStaticCh::ApplyLook()
{
    // Only Sunken 1 draws the sunken panel frame; any other value leaves the control with no
    // frame.
    setFrameStyle(Sunken == 1 ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
    // Alignment values other than 1 and 2 fall back to left.
    Qt::Alignment horizontal = Alignment == AlignCenterText  ? Qt::AlignHCenter
                               : Alignment == AlignRightText ? Qt::AlignRight
                                                             : Qt::AlignLeft;
    // One line centred in the height, or lines wrapped at words from the top.
    setAlignment(horizontal | (MultiLine ? Qt::AlignTop : Qt::AlignVCenter));
    setWordWrap(MultiLine != 0);
    update();
}

QString CStaticCh::Value() const
{
    return text();
}

void CStaticCh::SetValue(const QString &value)
{
    SetFormattedText(value);
}

void CStaticCh::SetFormattedText(const QString &text)
{
    // An empty text brings the caption back, e.g. setting "" after "12.5" shows Caption again.
    currentText_ = text.isEmpty() ? Caption : WithSystemDecimals(text);
    setText(currentText_);
    update();
    // The messages run after the text is set, so a message that reads this control's value sees
    // the new text.
    RunMessages(MessageQueue);
}

bool CStaticCh::RunValueQuery()
{
    if (DataSQL.isEmpty())
        return false;
    CSendData request;
    request.Command = RequestCommand::Query;
    request.FileName = ControlName();
    request.SqlText = DataSQL;
    request.Number2 = 0;
    request.Number3 = 1; // one row
    request.Number4 = 0;
    // An empty value (or none) abandons the query.
    if (!FillParamsFromPanel(request.SqlText, true))
        return false;
    request.IdentityFilled = true;
    CGetData reply;
    // A failed submission still returns true: the request was made, and only the shown text stays
    // unchanged.
    if (SubmitRequest(reply, request) == 1)
        ShowReply(reply);
    return true;
}

void CStaticCh::ShowReply(const CGetData &reply)
{
    // A reply with any status other than 1 changes neither the text nor the panel's values.
    if (reply.Status != 1)
        return;
    QStringList values;
    // An empty result keeps the current text and runs no messages.
    if (ReadFirstColumnValues(reply.ResultXml, &values) && !values.isEmpty())
        SetFormattedText(values.first());
    if (!reply.Text2.isEmpty()) {
        // Values the reply carries for the panel's controls.
        ControlCommandRecord panelValues;
        panelValues.value = reply.Text2;
        SendParentCommand(CMD_SET_VALUE, panelValues);
    }
}

void CStaticCh::OnOwnReply(int kind, const CGetData &reply)
{
    if (kind == kValueReply)
        ShowReply(reply);
}

LRESULT CStaticCh::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The document arrives as a QString pointer in lParam. A null pointer, or a document with no
    // item text, leaves the text unchanged, and the answer is 0 either way.
    if (msg == WM_INITDATA) {
        QStringList texts;
        const auto *document = reinterpret_cast<const QString *>(lParam);
        if (document && ReadItemTexts(*document, &texts) && !texts.isEmpty())
            SetFormattedText(texts.first());
        return 0;
    }
    return RuntimeControl::OnMessage(msg, wParam, lParam);
}

LRESULT CStaticCh::OnDataChange(int code, ControlCommandRecord &record)
{
    switch (code) {
    case CMD_RELOAD:
        // 1 only when the query was asked: a parameter that came back empty (or
        // that cannot stand in it) abandons it, and the answer says so.
        if (DataSQL.isEmpty() || DataRefresh < 0)
            return 0;
        return RunValueQuery() ? 1 : 0;
    case CMD_SET_VALUE:
    case CMD_GET_VALUE:
        // Set and get go to the shared RuntimeControl handling; every other code is answered 0.
        return RuntimeControl::OnDataChange(code, record);
    default:
        return 0;
    }
}

void CStaticCh::paintEvent(QPaintEvent *event)
{
    // Wrapped text, and any control with EndEllipsis 0, use the label's own painting.
    if (wordWrap() || !EndEllipsis) {
        QLabel::paintEvent(event);
        return;
    }
    // One line that does not fit ends in an ellipsis.
    QPainter painter(this);
    // The label's own paint is bypassed here, so the frame is drawn by hand. The text is then cut
    // to the contents width and ends in an ellipsis.
    drawFrame(&painter);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}
