/*
 * Runs one tab page as the relay between the controls it holds and the tab control above it.
 * OnDataChange serves the codes that concern the page: values set and read by name, node opening,
 * clearing namesakes, read-only, the focus walk and grid loading when the page is selected. It
 * passes other codes upward only when a control on the page sent them. OnSendToWnd delivers a
 * command to the control in PageControls that the target names, or hands it to the parent. A hook
 * installed at construction lets the balloon see every event and turns Enter and Tab into
 * CMD_ENTER_OR_TAB for the focused control.
 */
#include "controls/tab_ctrl_template.h"

#include "controls/balloon_tip_wnd.h"
#include "controls/inner_sender.h"
#include "controls/right_commands.h"
#include "controls/runtime_control.h"
#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/route_by_name.h"
#include "runtime/tab_order_walk.h"

#include "core/get_data.h"
#include "core/node_name_id.h"
#include "core/number_text.h"
#include "core/registered_messages.h"
#include "core/request_submission.h"
#include "core/request_environment.h"
#include "core/split_head.h"
#include "core/xml_doc.h"
#include "core/xml_stream_writer.h"
#include "platform/dialog_units.h"
#include "platform/pre_translate.h"
#include "platform/window_message.h"
#include "shell/open_node_request.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// "name" + separator + "part" split at the first separator after the first
// character; false (and nothing split) otherwise.
bool SplitAfterFirst(const QString &text, QChar separator, QString *head, QString *tail)
{
    // at <= 0 refuses both a missing separator (-1) and a leading one (0). For example, ":x" stays
    // whole, while "a:b" gives "a" and "b".
    const qsizetype at = text.indexOf(separator);
    if (at <= 0)
        return false;
    *head = text.left(at);
    *tail = text.mid(at + 1);
    return true;
}

} // namespace

CTabCtrlTemplate::CTabCtrlTemplate(QWidget *parent) : QWidget(parent), platform::MessageTarget(this)
{
    // A child dialog: the dialog's own background under the page's controls.
    setAutoFillBackground(true);
    // The dialog units are mapped with the page's font, so the size in pixels follows that font.
    resize(platform::mapDialogSize(QSize(DialogWidth, DialogHeight), font()));
    OnInitDialog();
}

CTabCtrlTemplate::~CTabCtrlTemplate()
{
    // The page owns its controls; those still listed go with it.
    for (const KeyValueItem &item : PageControls)
        delete item.Value.data();
    PageControls.RemoveAll();
    // balloon_ is a QPointer, so a balloon that is already destroyed reads as null and the delete
    // does nothing.
    delete balloon_.data();
}

QString CTabCtrlTemplate::GetRuntimeClassName() const
{
    return ControlClassName(CONTROL_TABPAGE);
}

void CTabCtrlTemplate::OnInitDialog()
{
    auto *balloon = new BalloonTipWnd;
    // A balloon whose Create fails is deleted and balloon_ stays null, which PreTranslateMessage
    // checks before relaying.
    if (balloon->Create(this)) {
        balloon_ = balloon;
        balloon_->TrackMouse = 1;
    } else {
        delete balloon;
    }
    new platform::PreTranslateHook(this, [this](QWidget *receiver, QEvent *event) {
        return PreTranslateMessage(receiver, event);
    });
}

bool CTabCtrlTemplate::PreTranslateMessage(QWidget *receiver, QEvent *event)
{
    // Every event reaches the balloon before the key filter, not only key presses.
    if (balloon_)
        balloon_->RelayEvent(receiver, event);
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    QWidget *focus = QApplication::focusWidget();
    if ((!tab && !enter) || !focus)
        return false;
    // The inner edit of a drop-down or date field is no control: its parent is.
    QWidget *control = focus;
    if (GetControlTypeCode(control) == CONTROL_NONE)
        control = control->parentWidget();
    // Only control kinds that TakesEnterAndTab accepts get the key. Other kinds, and a focus
    // widget with no parent, keep the normal key handling.
    if (!control || !TakesEnterAndTab(GetControlTypeCode(control)))
        return false;
    ControlCommandRecord record;
    SendDataChange(control, CMD_ENTER_OR_TAB, &record);
    // The key is consumed only when the control sets the record's value to "1"; a record left
    // empty lets the key through.
    return record.value == QLatin1String("1");
}

LRESULT CTabCtrlTemplate::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DATACHANGE) {
        // The code comes in wParam and the record in lParam; a null record answers 0.
        ControlCommandRecord *record = CommandRecordOf(lParam);
        return record ? OnDataChange(int(wParam), *record) : 0;
    }
    if (msg == WM_SENDTOWND)
        return OnSendToWnd(int(wParam), CommandRecordOf(lParam));
    if (msg == WM_SOCKETRET) {
        // Socket replies are only checked for an expired token; the page uses none of their data.
        const auto *reply = reinterpret_cast<const CGetData *>(lParam);
        if (reply)
            WarnIfTokenExpired(this, *reply);
        return 0;
    }
    return platform::MessageTarget::OnMessage(msg, wParam, lParam);
}

LRESULT CTabCtrlTemplate::OnDataChange(int code, ControlCommandRecord &record)
{
    switch (code) {
    case CMD_OPEN_WINDOW:
        return OpenNodeFromPage(record.value);
    case CMD_SET_VALUE:
        return SetPageValues(record);
    case CMD_GET_VALUE:
        // The record's value carries the name in and the found value out.
        record.value = GetPageControlValue(record.value);
        return 1;
    case CMD_INPUT_ASSIST:
        return parentWidget() ? SendDataChange(parentWidget(), CMD_INPUT_ASSIST, &record) : 0;
    case CMD_CLEAR_NAMESAKES:
        ClearNamedControls(record);
        return 1;
    case CMD_SET_READ_ONLY:
        // A page made read-only makes each of its controls so.
        PassRightCommand(PageControls, CMD_SET_READ_ONLY);
        return 1;
    case CMD_ENTER_OR_TAB:
        // record.value holds the current tab index as decimal text.
        return FocusNextByTabIndex(record.value);
    case CMD_CLOSE:
        // The close is posted rather than sent, so the parent handles it after this call has
        // answered 1.
        if (parentWidget())
            platform::PostMessage(parentWidget(), WM_DATACHANGE, CMD_CLOSE, 0);
        return 1;
    case CMD_IS_ACTIVE_PAGE: {
        // The tab control answers for the page that asks: this one.
        ControlCommandRecord ask;
        // The answer starts as "0", so a page with no parent, or one the tab control leaves
        // unanswered, reports itself as not active.
        ask.value = QStringLiteral("0");
        ask.param = this;
        if (parentWidget())
            SendDataChange(parentWidget(), CMD_IS_ACTIVE_PAGE, &ask);
        record.value = ask.value;
        return 1;
    }
    case CMD_PAGE_SELECTED:
        for (const KeyValueItem &item : PageControls) {
            QWidget *control = item.Value.data();
            // Only grid controls are told; each gets CMD_GRID_51 with an empty record.
            if (GetControlTypeCode(control) != CONTROL_GRID)
                continue;
            ControlCommandRecord load;
            SendDataChange(control, CMD_GRID_51, &load);
        }
        return 1;
    default:
        // What a control on the page sends its window and the page does not serve
        // (a grid's detail question, ...) goes on, as an input assist does.
        if (SentFromInside(this, record) && parentWidget())
            return SendDataChange(parentWidget(), code, &record);
        return 0;
    }
}

LRESULT CTabCtrlTemplate::SetPageValues(const ControlCommandRecord &record)
{
    CXmlDoc document;
    if (!document.SetDocText(record.value))
        return 0;
    // Values that no page control takes are collected only for a document sent by a control on
    // this page. Values from any other sender are dropped, so a document that came down from above
    // is never sent back up.
    const bool fromInside = SentFromInside(this, record);
    XmlStreamWriter rest(QStringLiteral("Contents"));
    bool restLeft = false;
    while (document.FindChildElement(QStringLiteral("ITEM"))) {
        const QString key = document.GetChildAttribute(QStringLiteral("KEY"));
        const QString text = document.GetChildText();
        // For example, from an inside sender, an item A that a control holds is set, while an item
        // B that none holds goes into Contents and onward to the parent.
        if (SetPageControlValue(key, text) || !fromInside)
            continue;
        rest.AddElement(u"ITEM", text, u"KEY", key);
        restLeft = true;
    }
    if (restLeft && parentWidget()) {
        // The onward record copies the incoming one, so its target and param stay as sent; only
        // the value is replaced.
        ControlCommandRecord onward = record;
        onward.value = rest.Finish();
        SendDataChange(parentWidget(), CMD_SET_VALUE, &onward);
    }
    return 1;
}

LRESULT CTabCtrlTemplate::OnSendToWnd(int code, ControlCommandRecord *record)
{
    if (record) {
        // The split stays in the record for whoever receives it next.
        QString target, part;
        // A target "grid:col" becomes target "grid" and part "col". A target without ':' keeps any
        // part the record already has.
        if (SplitAfterFirst(record->target, u':', &target, &part)) {
            record->target = target;
            record->part = part;
        }
        for (const KeyValueItem &item : PageControls) {
            // Only the first entry whose design name equals the target gets the command. If that
            // entry's control is gone, the answer is 0 and the command goes no further.
            if (item.Name != record->target)
                continue;
            QWidget *control = item.Value.data();
            if (!control)
                return 0;
            record->delivered = 1;
            return SendDataChange(control, code, record);
        }
    }
    // With no matching name, or with a null record, the command goes to the parent unchanged; with
    // no parent the answer is 0.
    return parentWidget() ? platform::SendMessage(parentWidget(), WM_SENDTOWND, WPARAM(code), LPARAM(record)) : 0;
}

LRESULT CTabCtrlTemplate::FocusNextByTabIndex(const QString &current)
{
    // An empty page answers 0 without walking.
    if (PageControls.GetSize() == 0)
        return 0;
    return ::FocusNextByTabIndex(PageControls, current, ControlTabIndex, this);
}

QString CTabCtrlTemplate::GetPageControlValue(const QString &name) const
{
    return AskFirstNamedValue(PageControls, name);
}

bool CTabCtrlTemplate::SetPageControlValue(const QString &key, const QString &text)
{
    QString target, part;
    // The split fills only target and part. The match below uses the whole key, so "grid-col"
    // reaches a control named exactly "grid-col", with target "grid" and part "col". Without '-',
    // both stay empty.
    SplitAfterFirst(key, u'-', &target, &part);
    bool taken = false;
    // A copy: a control that takes its value may run messages of its own.
    const KeyValueArray controls = PageControls;
    for (const KeyValueItem &item : controls) {
        QWidget *control = item.Value.data();
        if (item.Name != key || !control)
            continue;
        taken = true;
        ControlCommandRecord set;
        set.target = target;
        set.part = part;
        set.value = text;
        set.param = this;
        SendDataChange(control, CMD_SET_VALUE, &set);
    }
    return taken;
}

void CTabCtrlTemplate::ClearNamedControls(const ControlCommandRecord &record)
{
    for (const KeyValueItem &item : PageControls) {
        QWidget *control = item.Value.data();
        // The control held in param is skipped. Each other control of the same name gets a
        // CMD_SET_VALUE with an empty record.
        if (item.Name != record.target || !control || control == record.param.data())
            continue;
        ControlCommandRecord clear;
        SendDataChange(control, CMD_SET_VALUE, &clear);
    }
}

LRESULT CTabCtrlTemplate::OpenNodeFromPage(const QString &value)
{
    // A value a configured message filled in stands whole in the list and is
    // handed over as it is: its ";", "=" or "@" split nothing, and it names no control.
    QString node = ListPieceText(value);
    QString parameterText;
    QString list = value;
    const QString head = SplitListHead(list, QStringLiteral("@"));
    // Take the value "12@Key=Name": the head "12" names the node, and the pair adds an ITEM with
    // KEY "Key" and the value of the control "Name". When ListPieceText reports the piece as
    // filled, the piece's own text is used instead. When the head is empty or as long as the whole
    // value, no document is made and the parameter text stays empty.
    if (head.size() < value.size() && !head.isEmpty()) {
        node = ListPieceText(head);
        CXmlDoc document;
        document.AddElement(QStringLiteral("Contents"), QString(), 0);
        while (!list.isEmpty()) {
            QString pair = SplitListHead(list, QStringLiteral(";"));
            const QString key = ListPieceText(SplitListHead(pair, QStringLiteral("=")));
            // What is left of the pair names the control; empty without "=".
            bool filled = false;
            const QString control = ListPieceText(pair, &filled);
            document.AddChildElement(QStringLiteral("ITEM"), filled ? control : GetPageControlValue(control));
            document.SetChildAttribute(QStringLiteral("KEY"), key);
        }
        parameterText = document.GetDocText();
    }
    OpenNodeRequest request{this, LeadingNodeId(node)};
    // The main window's answer to the open request is returned as it is.
    return platform::SendMessage(MainWindow(), WM_BTNPRESSED, WPARAM(&parameterText), LPARAM(&request));
}

void CTabCtrlTemplate::DeletePageControlCalcs()
{
    // This is the destructor's deletion done earlier. The list is emptied, so the destructor does
    // not delete these controls a second time.
    for (const KeyValueItem &item : PageControls)
        delete item.Value.data();
    PageControls.RemoveAll();
}
