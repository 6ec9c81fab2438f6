#include "runtime/panel_host.h"

#include "runtime/control_type_code.h"
#include "runtime/my_log.h"
#include "runtime/panel_grid.h"
#include "runtime/panel_steps.h"

#include "core/node_name_id.h"
#include "core/param_document.h"
#include "core/param_substitution.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/result_rows.h"
#include "core/send_data.h"
#include "core/status_text.h"
#include "core/word_substitution.h"
#include "core/xml_doc.h"
#include "data/data_dialog.h"
#include "data/debug_message_sink.h"
#include "platform/message_box.h"
#include "platform/window_registry.h"

#include <QPointer>
#include <QWidget>

void PanelHost::RequestData(bool ask)
{
    SetStatusText(0, QStringLiteral("对话框正在请求数据..."));
    switch (PanelType) {
    case 1:
    case 3: {
        // Static values: the values document names the record and its values.
        CXmlDoc values;
        if (values.SetDocText(ValuesDocument) && values.FindElement()) {
            const struct {
                const char *element;
                QString PanelHost::*field;
            } named[] = {{"LIST", &PanelHost::DataList},
                         {"KEY", &PanelHost::DataKeyField},
                         {"VALUE", &PanelHost::CurrentKeyValue}};
            for (const auto &[element, field] : named) {
                values.ResetChildPos();
                if (values.FindChildElement(QString::fromLatin1(element)))
                    this->*field = values.GetChildText();
            }
            SetControlValue(DataKeyField, CurrentKeyValue);
            GiveRecordValues(ValuesDocument);
        }
        if (!ParameterText.isEmpty())
            PushKeyedItems(ParameterText, false);
        ApplyLoadFormulas();
        break;
    }
    case 0:
    case 2:
    case 5:
        if (SQLText.isEmpty()) {
            if (!ParameterText.isEmpty())
                PushKeyedItems(ParameterText, false);
            ApplyLoadFormulas();
            break;
        }
        if (ask) {
            const QPointer<QWidget> alive(window_);
            bool complete = false;
            const bool resolved = ResolveParameters(&complete);
            // A parameter panel runs a modal loop: the host may be gone after it.
            if (!alive)
                return;
            if (!resolved) {
                PostClose();
                return;
            }
            if (!complete) {
                SendDebugMessage(QStringLiteral("参数不全:") + SQLText);
                platform::messageBox(window_, QStringLiteral("参数不全,不能访问数据源.请检查参数设置"),
                                     ApplicationTitle(), platform::MB_OK);
                PostClose();
                return;
            }
        }
        {
            // The program may close the panel while its record is on the way; the
            // reply then finds no window, and nothing of the panel is touched.
            const QPointer<QWidget> alive(window_);
            SubmitDataRequest();
            if (!alive)
                return;
        }
        break;
    default:
        break;
    }
    FinishDataRequest();
}

bool PanelHost::ResolveParameters(bool *complete)
{
    // A text already finished holds values: a "?" in one is the user's own.
    *complete = SqlTextResolved || !HoldsParamWord(SQLText);
    if (*complete) {
        // The names of the login go in as quoted literals; with parameters they go
        // in with the values (BuildParamDocument), never into a value's own text.
        if (!SqlTextResolved)
            ReplaceIdentityWords(SQLText);
        SqlTextResolved = true;
        return CheckTipConditions(0, SqlVerify, QString(), window_);
    }
    ParamDocument.clear();

    if (!ParameterText.isEmpty()) {
        QString values;
        const bool parsed = ValuesOfKeyedItems(ParameterText, &values);
        ParameterText.clear();
        // A text that does not parse fills nothing: the "?" left stops the request.
        if (!parsed)
            return true;
        if (!CheckTipConditions(0, SqlVerify, values, window_))
            return false;
        ParamDocument = BuildParamDocument(SQLText, values, complete);
        SqlTextResolved = true;
        return true;
    }

    // The parameter panel named by ParWndID; one that names no panel (empty, or a
    // number that is no node) opens empty: cancelled it stops the request, ended
    // with OK the "?" left over stops it with its message.
    CMyLog panel(nullptr);
    panel.SetNodeID(NodeIdAfterLastDashOrWhole(ParWndID));
    if (panel.DoModal() != platform::IDOK)
        return false;
    if (!CheckTipConditions(0, SqlVerify, panel.ValuesDocument, window_))
        return false;
    ParamDocument = BuildParamDocument(SQLText, panel.ValuesDocument, complete);
    SqlTextResolved = true;
    return true;
}

void PanelHost::SubmitDataRequest()
{
    // The text as ResolveParameters finished it is kept, so that a reload sends the
    // same query again: nothing in it is filled or replaced again but the
    // dialog's "Filter()" of its code.
    if (IsDialog())
        SQLText = ReplaceFilterMacro(SQLText, QString());

    CSendData request;
    request.Command = RequestCommand::Query;
    request.Number1 = NodeID;
    request.FileName = Name;
    request.SqlText = SQLText;
    request.IdentityFilled = SqlTextResolved;
    request.Number3 = 1; // one row
    request.Number4 = 0;
    request.WantLongBinary = 0;
    request.Text16 = RequestExtraText;
    // The request names the window by its handle only: a reply that comes after the
    // panel is gone finds no window and is dropped. The record it brings is another
    // than the one on show: answers still due to that one no longer change it, and
    // of two look-ups only the later one is shown.
    NextRecordTurn();
    SubmitRequestEx(KindInTurn(REPLY_RECORD_ROWS, recordTurn_), platform::hwndOf(window_), request);
}

void PanelHost::FinishDataRequest()
{
    const QPointer<QWidget> alive(window_);
    QWidget *firstTopLevel = nullptr;
    for (qsizetype i = 0; i < Controls.GetSize(); ++i) {
        QWidget *control = Controls[i].Value.data();
        if (!control)
            continue;
        if (!firstTopLevel && control->parentWidget() == ControlParent())
            firstTopLevel = control;
        if (GetControlTypeCode(control) != CONTROL_GRID)
            continue;
        auto *grid = dynamic_cast<PanelGrid *>(control);
        if (!grid || !grid->LoadsWithPanel())
            continue;
        if (IsDialog())
            grid->SetOpenParams(ParameterText);
        else
            grid->SetLoadPending(1);
        grid->LoadFromSql();
        if (!alive)
            return;
    }
    RunInitialCalculations();
    if (firstTopLevel)
        SendControlMessages(InitMsgQueue, firstTopLevel);
    SetStatusText(0, QStringLiteral("对话框请求数据完成"));
}
