// The action images of the grid's operation column and the keys that act on the
// focus row. The key and mouse handlers post their events to the grid itself
// (WM_DYNSENDMESSAGE), so an action runs after the handler that raised it:
//   1  Enter on a data row: the row is activated (code 57 to the grid itself);
//   2  Delete on a data row with AllowDeleteKey: the row is deleted (code 1);
//   3  the button released on a hovered image: its operation runs on the row;
//   4  the pointer moved onto an image: its tip shows over it.
// An operation runs in four steps: its verification, its statement with values
// from the row, its success or failure tip, then its messages to other controls.
#include "grid/grid_ctrl.h"

#include "runtime/check_tip_conditions.h"
#include "runtime/control_command.h"
#include "runtime/panel_steps.h"

#include "core/get_data.h"
#include "core/named_values.h"
#include "core/param_substitution.h"
#include "core/registered_messages.h"
#include "core/reply_status.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/word_substitution.h"
#include "core/xml_doc.h"
#include "platform/message_box.h"
#include "platform/window_message.h"
#include "shell/node_cursors.h"

#include <QPointer>

namespace {

enum : int { EventActivateRow = 1, EventDeleteRow = 2, EventRunOperation = 3, EventShowTip = 4 };
enum : int { SendAlways = 0, SendOnSuccess = 1, SendOnFailure = 2 };

} // namespace

QRect CGridCtrl::OperationBand(int index, int top, int height)
{
    // Client pixels of the operation column: the first image from 5 to 23, each
    // further one 24 pixels on, 20 wide (bounds outside the band).
    if (index < 0)
        return QRect();
    const int left = index == 0 ? 5 : 27 + 24 * (index - 1);
    const int right = index == 0 ? 23 : left + 20;
    return QRect(left + 1, top, right - left - 1, height);
}

QRect CGridCtrl::OperationTipRect(int index, int top, int height)
{
    if (index < 0)
        return QRect();
    const int left = index == 0 ? 7 : 27 + 24 * (index - 1);
    const int right = index == 0 ? 23 : left + 20;
    return QRect(left, top, right - left, height);
}

int CGridCtrl::OperationAt(const QPoint &point) const
{
    for (int index = 0; index < Operations.size(); ++index) {
        const QRect band = OperationBand(index, 0, 1);
        if (point.x() >= band.left() && point.x() <= band.right())
            return index;
    }
    return -1;
}

void CGridCtrl::FitOperationColumn()
{
    if (m_nCols == 0)
        return;
    // Numbers grow down the rows: the last is the longest. Images keep room for four
    // digits, so the rows added later fit as well.
    int number = m_nRows > 1 ? GetCellExtent(m_nRows - 1, 0).width() : 0;
    if (!Operations.isEmpty())
        number = OperationBand(int(Operations.size()) - 1, 0, 1).right() + 1
                 + std::max(number, GetTextExtent(QStringLiteral("0000")).width() + 2 * m_nMargin);
    if (GetColumnWidth(0) < number)
        SetColumnWidth(0, number);
}

bool CGridCtrl::DeleteKeyAsksForRow() const
{
    const int row = m_idCurrentCell.row;
    return AllowDeleteKey && row > 0 && row < m_nRows;
}

void CGridCtrl::PostKeyAction(int key)
{
    const int row = m_idCurrentCell.row;
    if (row <= 0 || row >= m_nRows)
        return;
    // The event runs later, when a reply may have loaded the rows again: the
    // row the key was pressed on is found again by its key then.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        PostedRow = MarkRow(row);
        platform::PostMessage(this, WM_DYNSENDMESSAGE, EventActivateRow, 0);
    } else if (key == Qt::Key_Delete && DeleteKeyAsksForRow()) {
        PostedRow = MarkRow(row);
        platform::PostMessage(this, WM_DYNSENDMESSAGE, EventDeleteRow, 0);
    }
}

bool CGridCtrl::HoverOperationImages(const QPoint &point)
{
    const GridCellID cell = CellFromPoint(point, true);
    const int operation = cell.col == 0 && cell.row > 0 && IsValid(cell.row, cell.col) ? OperationAt(point) : -1;
    if (MouseMode == 0) {
        // The hand over what a click acts on: a data column's heading, an image.
        const bool hand = operation >= 0 || (cell.row == 0 && cell.col > 0 && IsValid(cell.row, cell.col));
        if (hand)
            viewport()->setCursor(LoadCursorResource(IDC_HAND_LINK).value_or(QCursor(Qt::PointingHandCursor)));
        else if (viewport()->cursor().shape() == Qt::PointingHandCursor)
            viewport()->setCursor(Qt::ArrowCursor);
    }
    if (operation < 0) {
        HoverOperation = -1;
        HoverRow = -1;
        return false;
    }
    if (operation != HoverOperation || cell.row != HoverRow)
        platform::PostMessage(this, WM_DYNSENDMESSAGE, EventShowTip, operation);
    HoverOperation = operation;
    HoverRow = cell.row;
    return true;
}

LRESULT CGridCtrl::OnDynSendMessage(WPARAM event, LPARAM argument)
{
    switch (int(event)) {
    case EventActivateRow:
    case EventDeleteRow: {
        const int row = MarkedRow(PostedRow);
        if (row <= 0)
            return 0;
        if (row != m_idCurrentCell.row) {
            m_idSelectionStart = GridCellID{row, m_idCurrentCell.col > 0 ? m_idCurrentCell.col : 1};
            SetFocusCell(row, m_idSelectionStart.col);
        }
        ControlCommandRecord record;
        record.target = ControlName;
        SendDataChange(this, event == EventActivateRow ? CMD_GRID_57 : CMD_DELETE, &record);
        return 0;
    }
    case EventRunOperation: {
        if (HoverOperation < 0 || HoverOperation >= Operations.size())
            return 0;
        // The row under the pointer when the button was released; the press that
        // started the click made it the focus row as well.
        const int row = MarkedRow(PostedRow);
        if (row <= 0)
            return 0;
        RunOperation(HoverOperation, row);
        return 0;
    }
    case EventShowTip: {
        const int index = int(argument);
        if (!m_pTitleTip || index < 0 || index >= Operations.size() || HoverRow <= 0 || HoverRow >= m_nRows)
            return 0;
        QRect cell;
        if (!GetCellRect(HoverRow, 0, &cell))
            return 0;
        m_pTitleTip->Show(OperationTipRect(index, cell.top(), cell.height()), Operations[index].IMAGETIP);
        return 0;
    }
    default:
        return 0;
    }
}

QString CGridCtrl::OperationValue(const QString &name, int row) const
{
    // The key column is not shown: its value is the row's key.
    if (IsKeyColumn(name)) {
        const CGridCellItem *cell = GetCell(row, 0);
        return cell ? cell->KeyValue() : QString();
    }
    // The value as read: a statement or a control given the text would take a
    // rounded number or a day without its time for it.
    const int col = ColumnOfHeader(name);
    return col > 0 ? CellValue(row, col) : QString();
}

int CGridCtrl::RunOperation(int index, int row)
{
    // A copy: a message may reload the grid or close its panel.
    const GridOperation operation = Operations.value(index);
    const QPointer<CGridCtrl> alive(this);

    // 1. The row's values of the statement's parameters and of the verification's.
    QStringList names = CollectParamNames(operation.SQL).split(u';', Qt::SkipEmptyParts);
    CXmlDoc checks;
    if (checks.SetDocText(operation.VERIFY) && checks.FindElement()) {
        while (checks.FindChildElement(QStringLiteral("ITEM"))) {
            for (const QString &name : CollectParamNames(checks.GetChildText()).split(u';', Qt::SkipEmptyParts))
                if (!names.contains(name))
                    names.append(name);
        }
    }
    CXmlDoc values;
    values.AddSiblingElement(QStringLiteral("Contents"));
    for (const QString &name : names)
        AddNamedValue(values, name, OperationValue(name, row));

    // 2. The verification. Its tips are modal: a reload meanwhile may move the
    // row, and the statement acts on the row the verification passed.
    const RowMark mark = MarkRow(row);
    if (!operation.VERIFY.isEmpty()
        && !CheckTipConditions(TIP_AFTER_BUTTON_CLICK, operation.VERIFY, values.GetDocText(), this))
        return 0;
    if (!alive)
        return 0;
    row = MarkedRow(mark);
    if (row < 0) {
        platform::messageBox(this, QStringLiteral("要操作的行已不存在"), QStringLiteral("警告"));
        return 0;
    }

    // The line's values as the operation takes them now: the statement and every
    // message go with these, whatever the statement or an earlier message (a
    // reload, a delete, a window) does to the grid's rows meanwhile.
    const CGridCellItem *first = GetCell(row, 0);
    const QString lineKey = first ? first->KeyValue() : QString();
    QList<QPair<QString, QString>> lineCells;
    for (int col = 1; col < m_nCols; ++col)
        lineCells.append({GetItemText(0, col), CellValue(row, col)});
    // The line's cell under a column of the name, or its key; a name that is no
    // column stands for the empty text, once no shorter name glued to text after
    // it is one.
    const auto cellOf = [this, &lineKey, &lineCells](const QString &name) -> std::optional<QString> {
        if (IsKeyColumn(name))
            return lineKey;
        for (const auto &[heading, value] : lineCells)
            if (heading == name)
                return value;
        return std::nullopt;
    };
    const ParamFillRules emptyWhenNoColumn{.unanswered = QString()};

    // 3. The statement, its values as literals or numbers only; a "?" inside a
    // value is the row's own.
    int result = 1;
    if (!operation.SQL.isEmpty()) {
        QString sql = operation.SQL;
        ParamFillRules statementRules = emptyWhenNoColumn;
        statementRules.identity = true;
        if (!FillParams(sql, ParamTarget::Sql, cellOf, statementRules)) {
            platform::messageBox(this, QStringLiteral("参数替换不全,命令执行退出"), QStringLiteral("警告"));
            result = 0;
        } else {
            CSendData request;
            request.Command = RequestCommand::Query;
            request.SqlText = sql;
            request.IdentityFilled = true;
            request.Number3 = 1;
            CGetData reply;
            const bool succeeded = SubmitRequest(reply, request) && reply.Status == ReplyStatus::Succeeded;
            if (!alive)
                return 0;
            result = succeeded ? 1 : 0;
            const QString &tip = succeeded ? operation.SUCCESSTIP : operation.FAILEDTIP;
            if (!tip.isEmpty())
                platform::messageBox(this, tip, QStringLiteral("提示"));
            if (!alive)
                return 0;
        }
    }

    // 4. The messages, by their send condition.
    CXmlDoc messages;
    if (!messages.SetDocText(operation.MESSAGE) || !messages.FindElement())
        return result;
    while (alive && messages.FindChildElement(QStringLiteral("ITEM"))) {
        const int when = messages.GetChildAttribute(QStringLiteral("SENDCON")).trimmed().toInt();
        const bool send = when == SendAlways || (when == SendOnSuccess && result == 1)
                          || (when == SendOnFailure && result == 0);
        if (!send)
            continue;
        const int code = messages.GetChildAttribute(QStringLiteral("MESSAGETYPE")).trimmed().toInt();
        ControlCommandRecord record;
        record.target = messages.GetChildAttribute(QStringLiteral("ACCEPT"));
        SetMessageValue(record, code, messages.GetChildText(), cellOf, emptyWhenNoColumn);
        SendToNamed(code, record);
        // A refused write ends the list: what follows would drop what it left.
        if (!ListGoesOn(record))
            break;
    }
    return result;
}
