#include "controls/wb_button.h"

#include "controls/control_builder.h"
#include "runtime/check_tip_conditions.h"
#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"
#include "runtime/my_log.h"
#include "runtime/panel_steps.h"

#include "core/get_data.h"
#include "core/icon_file.h"
#include "core/named_values.h"
#include "core/node_name_id.h"
#include "core/param_substitution.h"
#include "core/reply_status.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/word_substitution.h"
#include "core/xml_doc.h"
#include "platform/message_box.h"
#include "shell/node_cursors.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

enum : int { SendAlways = 0, SendOnSuccess = 1, SendOnFailure = 2 };

QStringList ParamNames(const QString &text)
{
    return CollectParamNames(text).split(u';', Qt::SkipEmptyParts);
}

} // namespace

CWBButton::CWBButton(QWidget *parent) : CIconButton(parent), RuntimeControl(this, CONTROL_BUTTON)
{
    LogFont.SetFaceNameStr(QStringLiteral("宋体"));
}

void CWBButton::ReadDesign(const CDlgFile &record)
{
    Page = DesignI(record, 4);
    IconPosition = DesignI(record, 5);
    ButtonType = DesignI(record, 6);
    HotKey = DesignI(record, 7);
    SetControlName(DesignS(record, 0));
    Caption = DesignS(record, 1);
    DataSQL = DesignS(record, 2);
    ParWndID = DesignS(record, 3);
    BeforeVerify = DesignS(record, 4);
    AfterSuccessTip = DesignS(record, 5);
    AfterLoseTip = DesignS(record, 6);
    MessageQueue = DesignS(record, 7);
    ToolTip = DesignS(record, 8);
    // The design's font is the designer's to keep; the running button shows its default.
}

void CWBButton::OnCreated()
{
    setText(Caption);
    setFont(LogFont.ToQFont());
    if (const auto cursor = LoadCursorResource(IDC_HAND_LINK))
        setCursor(*cursor);
    update();
}

void CWBButton::ApplyDesign()
{
    setText(Caption);
    Flat = ButtonType;
    if (IconPosition >= IconLeft && IconPosition <= IconRight)
        Align = IconPosition;
    SetTooltipText(ToolTip, true);
}

LRESULT CWBButton::OnDataChange(int code, ControlCommandRecord &)
{
    // A button the user could not press (the group's rights hid or disabled it)
    // runs by no key and no message either.
    if (code != CMD_PRESS || !MayBePressed())
        return 0;
    // As a mouse press at (1, 1) and its release: the whole click action, then the click.
    const QPointF at(1, 1);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QCoreApplication::postEvent(this, new QMouseEvent(type, at, mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier));
    }
    return 1;
}

void CWBButton::mousePressEvent(QMouseEvent *event)
{
    CIconButton::mousePressEvent(event);
    // A press posted before the button was hidden or disabled does nothing either.
    if (event->button() == Qt::LeftButton && MayBePressed())
        OnLButtonDown();
}

bool CWBButton::MayBePressed() const
{
    if (!isEnabled())
        return false;
    // Hidden itself, or inside a control that was hidden (a group box); a tab page
    // that is not the one shown hides nothing, and the panel ends the walk.
    for (const QWidget *widget = this; widget && !widget->isWindow(); widget = widget->parentWidget()) {
        const int kind = GetControlTypeCode(widget);
        if (kind == CONTROL_PANEL || kind == CONTROL_FORM)
            break;
        if (widget->isHidden() && kind != CONTROL_TABPAGE)
            return false;
    }
    return true;
}

void CWBButton::OnLButtonDown()
{
    if (Flat && MouseOnButton) {
        MouseOnButton = 0;
        update();
    }
    QString parameters;
    RunButtonAction(parameters);
    if (CheckBeforeRun(parameters)) {
        const int result = DataSQL.isEmpty() ? 0 : RunCommand(parameters);
        SendResultMessages(result);
    }
    // A box shown during the action took the mouse's release: the button is up again.
    if (!(QApplication::mouseButtons() & Qt::LeftButton) && isDown())
        setDown(false);
}

int CWBButton::ParameterPanelNode(const QString &parWndId)
{
    return NodeIdAfterLastDashOrWhole(parWndId);
}

QString CWBButton::AskParameterPanel() const
{
    CMyLog panel;
    panel.SetNodeID(ParameterPanelNode(ParWndID));
    return panel.DoModal() == platform::IDOK ? panel.ValuesDocument : QString();
}

bool CWBButton::RunButtonAction(QString &parameterDocument)
{
    const QStringList names = ParamNames(DataSQL);
    if (!names.isEmpty() && !ParWndID.isEmpty()) {
        parameterDocument = AskParameterPanel();
        return true;
    }
    CXmlDoc doc;
    doc.AddElement(QStringLiteral("Contents"), QString(), 0);
    // Each name the text's parameters stand for (a name glued to the text after it
    // included) is asked, and each known value added under its name as the record
    // holds it, as the panel's own checks carry it (a number with every digit, a
    // date with its time).
    const auto addAsked = [&](QString text) {
        FillParams(text, ParamTarget::Text, [&](const QString &name) {
            const std::optional<HeldValue> value = AskPanelValue(name);
            if (value)
                AddNamedValue(doc, name, value->DocumentText());
            return value;
        });
    };
    addAsked(DataSQL);
    CXmlDoc tips;
    if (!BeforeVerify.isEmpty() && tips.SetDocText(BeforeVerify) && tips.FindElement())
        while (tips.FindChildElement(QStringLiteral("ITEM")))
            addAsked(tips.GetChildText());
    parameterDocument = doc.GetDocText();
    return true;
}

bool CWBButton::CheckBeforeRun(const QString &parameterDocument)
{
    if (BeforeVerify.isEmpty())
        return true;
    return CheckTipConditions(TIP_AFTER_BUTTON_CLICK, BeforeVerify, parameterDocument, this);
}

int CWBButton::RunCommand(const QString &parameterDocument)
{
    QString sql = DataSQL;
    CXmlDoc doc;
    const bool parsed = doc.SetDocText(parameterDocument) && doc.FindElement();
    // Each name is searched from the document's first child: the parameter panel
    // lists its values in its own order, not in the command's.
    const ParamLookup found = [&](const QString &name) -> std::optional<QString> {
        if (!parsed)
            return std::nullopt;
        if (FindNamedValue(doc, name))
            return doc.GetChildText();
        return std::nullopt;
    };
    // A value that could not stand where its word is leaves the "?" as a missing one
    // does; a "?" inside a value is the user's own.
    if (!FillParams(sql, ParamTarget::Sql, found, {.identity = true})) {
        platform::messageBox(this, QStringLiteral("参数替换不全,命令执行退出"), QStringLiteral("警告"));
        return 0;
    }
    CSendData request;
    request.Command = RequestCommand::Query;
    request.SqlText = sql;
    request.IdentityFilled = true;
    request.Number3 = 1; // one page of one row
    CGetData reply;
    if (SubmitRequest(reply, request) && reply.Status == ReplyStatus::Succeeded) {
        if (!AfterSuccessTip.isEmpty())
            platform::messageBox(this, AfterSuccessTip, QStringLiteral("提示"));
        return 1;
    }
    if (!AfterLoseTip.isEmpty())
        platform::messageBox(this, AfterLoseTip, QStringLiteral("提示"));
    return 0;
}

void CWBButton::SendResultMessages(int commandResult)
{
    CXmlDoc list;
    if (MessageQueue.isEmpty() || !list.SetDocText(MessageQueue) || !list.FindElement())
        return;
    while (list.FindChildElement(QStringLiteral("ITEM"))) {
        ControlCommandRecord record;
        record.target = list.GetChildAttribute(QStringLiteral("ACCEPT"));
        const int condition = list.GetChildAttribute(QStringLiteral("SENDCON")).trimmed().toInt();
        const int type = list.GetChildAttribute(QStringLiteral("MESSAGETYPE")).trimmed().toInt();
        SetMessageValue(record, type, list.GetChildText(), [this](const QString &name) { return AskPanelValue(name); });
        const bool send = condition == SendAlways || (condition == SendOnSuccess && commandResult != 0)
                          || (condition == SendOnFailure && commandResult == 0);
        if (!send)
            return; // the first item not to be sent ends the list
        // A control that carried the command out may answer 0 (a check list's
        // select all, a board's refresh): the list ends only where no control
        // took the message.
        SendMessageToReceiver(type, record);
        // A refused write ends it too: what follows would drop what it left.
        if (!record.delivered || !ListGoesOn(record))
            return;
    }
}

QWidget *BuildWBButton(const CDlgFile &record, const ControlSite &site)
{
    auto *button = new CWBButton(site.Parent);
    button->ReadDesign(record);
    if (button->CreateRuntimeWindow(site.Rect, site.Parent, NextControlId(site))) {
        if (record.Data1Length() > 0)
            button->SetIcon(LoadIconFile(record.Data1));
        button->ApplyDesign();
    }
    return button;
}
