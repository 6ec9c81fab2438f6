/*
 * Runs one icon on the board: it places the icon from its stored position, answers its row's field
 * values, and carries out the click and menu messages the board holds as XML. A left release
 * outside arrangement mode runs ClickMessages item by item through RunMessageItem, stopping at the
 * first item that returns 0. A right press shows MenuMessages as a menu, whose chosen index
 * OnCommand finds again by counting ITEMs. While the board has Arrange set, left presses and moves
 * drag the icon instead. Field values come from FieldList entries of the form "name=value".
 */
#include "controls/img_button.h"

#include "controls/icon_view.h"
#include "runtime/control_command.h"
#include "runtime/panel_steps.h"

#include "core/number_text.h"
#include "core/param_substitution.h"
#include "core/word_substitution.h"
#include "core/xml_doc.h"
#include "data/eval_java_script.h"
#include "platform/message_box.h"
#include "shell/node_cursors.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// SENDCON 0 always sends; 1 sends only when the condition script's result is not "0"; 2 sends only
// when it is "0". Any other value stops the list.
enum : int { SendAlways = 0, SendWhenTrue = 1, SendWhenFalse = 2 };

// A name no field bears stands for the empty text, as on the board's own rows.
const ParamFillRules kEmptyWhenNoField{.unanswered = QString()};

// A stored coordinate as C's atoi reads it: its leading number ("15px" is 15,
// "20|30" is 20), 0 without one, held to the range of an int.
int StoredCoordinate(QStringView text)
{
    std::int64_t value = 0;
    if (!LeadingInteger(text, &value))
        return text.trimmed().startsWith(u'-') ? INT_MIN : INT_MAX;
    // A value beyond the int range is clamped, so "99999999999" gives INT_MAX.
    return int(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

} // namespace

CImgButton::CImgButton(CIconView *board, QWidget *parent)
    : CIconButton(parent)
    , board_(board)
{
    LogFont.SetFaceNameStr(QStringLiteral("宋体"));
}

// "20|30" places the icon at (20, 30). A text without a bar is y alone with x at 0, so "45" gives
// (0, 45). An empty text keeps the cell the board computed, and the size always comes from rect.
bool CImgButton::CreateRuntimeWindow(const QRect &rect, QWidget *parent)
{
    QRect placed = rect;
    if (!PositionText.isEmpty()) {
        const qsizetype bar = PositionText.indexOf(u'|');
        const QStringView text(PositionText);
        const int x = bar < 0 ? 0 : StoredCoordinate(text.left(bar));
        const int y = StoredCoordinate(bar < 0 ? text : text.mid(bar + 1));
        placed.moveTo(x, y);
    }
    DrawTransparent = 1;
    if (!Create(Caption, placed, parent, 0))
        return false;
    setFont(LogFont.ToQFont());
    if (const auto cursor = LoadCursorResource(IDC_HAND_LINK))
        setCursor(*cursor);
    update();
    Flat = 1;
    DrawBorder = 1;
    return true;
}

QString CImgButton::GetFieldValue(const QString &name) const
{
    return FieldAnswer(name).value_or(QString());
}

// The first entry whose name part matches exactly answers. "TEMP=36" gives "36" and a bare "TEMP"
// gives empty text. A name no entry has gives nullopt, so callers can tell a missing field from an
// empty one.
std::optional<QString> CImgButton::FieldAnswer(const QString &name) const
{
    for (const QString &field : FieldList) {
        const qsizetype equals = field.indexOf(u'=');
        if ((equals < 0 ? field : field.left(equals)) == name)
            return equals < 0 ? QString() : field.mid(equals + 1);
    }
    return std::nullopt;
}

// Returns FillParams' completeness. Through kEmptyWhenNoField, names that no field answers are
// filled with empty text.
bool CImgButton::FillScriptParams(QString &condition) const
{
    return FillParams(
               condition, ParamTarget::Script, [this](const QString &name) { return FieldAnswer(name); },
               kEmptyWhenNoField)
        .complete;
}

// Returns 1 to let a click list go on and 0 to stop it. The message value is set from MESSAGEPAR
// before any condition runs. The script runs only for SENDCON 1 or 2, and a send skipped because
// its condition failed still returns 1.
int CImgButton::RunMessageItem(const CXmlDoc &list)
{
    QString condition = list.GetChildText();
    ControlCommandRecord record;
    record.target = list.GetChildAttribute(QStringLiteral("ACCEPT"));
    const int sendCondition = list.GetChildAttribute(QStringLiteral("SENDCON")).trimmed().toInt();
    const int type = list.GetChildAttribute(QStringLiteral("MESSAGETYPE")).trimmed().toInt();
    SetMessageValue(record, type, list.GetChildAttribute(QStringLiteral("MESSAGEPAR")),
                    [this](const QString &name) { return FieldAnswer(name); }, kEmptyWhenNoField);

    QString result;
    if (sendCondition >= SendWhenTrue) {
        // Row values enter the script as literals; one that cannot stand where its
        // word is leaves the word. A "?" inside a value is the row's own.
        if (!FillScriptParams(condition)) {
            platform::messageBox(this, QStringLiteral("参数不全,JS命令无法执行.\r\nJS语句:\r\n") + condition,
                                 QStringLiteral("警告"));
            return 0;
        }
        result = EvalJavaScript(condition);
    }
    // With SENDCON 0 the result stays empty, so isFalse is false and unused.
    const bool isFalse = result == u"0";
    switch (sendCondition) {
    case SendAlways:
        break;
    case SendWhenTrue:
        if (isFalse)
            return 1;
        break;
    case SendWhenFalse:
        if (!isFalse)
            return 1;
        break;
    default:
        return 0;
    }
    if (!board_)
        return 0;
    // A control that carried the command out may answer 0 (a board's refresh, a
    // check list's select all): the list ends only where no control took it.
    board_->SendToParentWindow(type, record);
    // A refused write ends it too: what follows would drop what it left.
    return record.delivered && ListGoesOn(record) ? 1 : 0;
}

void CImgButton::RunClickMessages()
{
    CXmlDoc list;
    if (!board_ || !list.SetDocText(board_->ClickMessages) || !list.FindElement())
        return;
    while (list.FindChildElement(QStringLiteral("ITEM")))
        if (RunMessageItem(list) == 0)
            return;
}

void CImgButton::ShowRowMenu()
{
    CXmlDoc list;
    if (!board_ || !list.SetDocText(board_->MenuMessages) || !list.FindElement())
        return;
    QMenu menu(this);
    // Each action keeps its item's index so OnCommand can find the same ITEM again in a fresh
    // parse. An item whose ShowCon evaluates to "0" is shown disabled, not hidden, and an
    // incomplete fill is not reported here.
    for (int index = 0; list.FindChildElement(QStringLiteral("ITEM")); ++index) {
        QString condition = list.GetChildAttribute(QStringLiteral("ShowCon"));
        bool enabled = true;
        if (!condition.isEmpty()) {
            FillScriptParams(condition);
            enabled = EvalJavaScript(condition) != u"0";
        }
        QAction *action = menu.addAction(list.GetChildAttribute(QStringLiteral("MENU")));
        action->setEnabled(enabled);
        action->setData(index);
    }
    if (menu.isEmpty())
        return;
    if (QAction *chosen = menu.exec(QCursor::pos()))
        OnCommand(chosen->data().toInt());
}

// Walks the ITEMs to the chosen index and runs that item alone, ignoring its 0 or 1 result; an
// index past the list does nothing.
void CImgButton::OnCommand(int index)
{
    CXmlDoc list;
    if (!board_ || !list.SetDocText(board_->MenuMessages) || !list.FindElement())
        return;
    for (int i = 0; list.FindChildElement(QStringLiteral("ITEM")); ++i) {
        if (i == index) {
            RunMessageItem(list);
            return;
        }
    }
}

void CImgButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // Outside arrangement mode a right press opens the row menu, and the base class still sees
        // the press afterwards.
        if (!Arrange && board_ && !board_->MenuMessages.isEmpty())
            ShowRowMenu();
        CIconButton::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton) {
        LButtonDown = 1;
        // In arrangement mode the press is kept from the base class. LastPoint is in the parent's
        // coordinates, so moving the icon does not shift the reference point.
        if (Arrange) {
            LastPoint = mapToParent(event->position().toPoint());
            return;
        }
    }
    CIconButton::mousePressEvent(event);
}

void CImgButton::mouseMoveEvent(QMouseEvent *event)
{
    if (LButtonDown && Arrange) {
        const QPoint point = mapToParent(event->position().toPoint());
        // Moves by the change since the last event: a point going from (100, 50) to (104, 53)
        // moves the icon 4 right and 3 down.
        move(pos() + point - LastPoint);
        LastPoint = point;
    }
    CIconButton::mouseMoveEvent(event);
}

void CImgButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Click messages run on the left release, only outside arrangement mode, and before the
        // base class handles the release.
        if (!Arrange && board_ && !board_->ClickMessages.isEmpty())
            RunClickMessages();
        LButtonDown = 0;
    }
    CIconButton::mouseReleaseEvent(event);
}
