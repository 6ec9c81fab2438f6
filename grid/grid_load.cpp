// The grid bound to its query: composing the request from the design and the
// panel's values, and filling columns and rows from the reply.
#include "grid/grid_ctrl.h"

#include "grid/busy_picture.h"
#include "grid/cell_value_text.h"

#include "controls/message_queue.h"
#include "runtime/check_tip_conditions.h"
#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/my_log.h"
#include "runtime/panel_host.h"

#include "core/date_text.h"
#include "core/decimal_text.h"
#include "core/get_data.h"
#include "core/node_name_id.h"
#include "core/number_text.h"
#include "core/param_document.h"
#include "core/param_substitution.h"
#include "core/registered_messages.h"
#include "core/reply_status.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/result_rows.h"
#include "core/send_data.h"
#include "core/sql_literal.h"
#include "core/status_text.h"
#include "core/word_substitution.h"
#include "core/xml_chars.h"
#include "core/xml_doc.h"
#include "data/data_dialog.h"
#include "data/last_database_error.h"
#include "data/debug_message_sink.h"
#include "platform/message_box.h"
#include "platform/window_message.h"
#include "platform/window_registry.h"
#include "shell/app_settings.h"

#include <QDateTime>
#include <QPointer>

#include <climits>
#include <optional>
#include <utility>

namespace {

// Columns are sized to the heading and the rows that show first: a load measures
// no more than the first rows, however many it brought.
constexpr int kLoadMeasuredRows = 200;

} // namespace

void CGridCtrl::FillRequestFields(CSendData &request) const
{
    request.Number1 = NodeID;
    request.FileName = ControlName;
    request.Number3 = PageRecordCount;
    request.Number4 = PageIndex;
    request.WantLongBinary = 0;
    request.Text11 = CurrentSortText;
    request.Text12 = SumField;
    request.Text13 = AvgField;
}

namespace {

// The window that delivers the grid's commands by name: the nearest one above it
// that takes messages.
QWidget *NamedParent(const QWidget *grid)
{
    QWidget *parent = grid->parentWidget();
    while (parent && !platform::hwndOf(parent))
        parent = parent->parentWidget();
    return parent;
}

} // namespace

std::optional<HeldValue> CGridCtrl::AskPanelValue(const QString &name) const
{
    QWidget *parent = NamedParent(this);
    return parent ? AskNamedValue(parent, name) : std::nullopt;
}

LRESULT CGridCtrl::SendToNamed(int code, const QString &target, const QString &value, QString *answer,
                               const QString &part)
{
    ControlCommandRecord record;
    record.target = target;
    record.part = part;
    record.value = value;
    const LRESULT result = SendToNamed(code, record);
    if (answer)
        *answer = record.delivered ? record.value : QString();
    return result;
}

LRESULT CGridCtrl::SendToNamed(int code, ControlCommandRecord &record)
{
    QWidget *parent = NamedParent(this);
    if (!parent)
        return 0;
    record.param = this;
    return SendToWnd(parent, code, &record);
}

LRESULT CGridCtrl::SendMessageToReceiver(int code, ControlCommandRecord &record)
{
    record.param = this;
    return SendConfiguredMessage(NamedParent(this), code, record, this);
}

void CGridCtrl::ShowTip(const QString &text)
{
    platform::messageBox(this, text, ApplicationTitle(), platform::MB_OK);
}

QWidget *CGridCtrl::HoldingPanel() const
{
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto *host = dynamic_cast<PanelHost *>(widget))
            return host->HostWindow();
    }
    return window();
}

void CGridCtrl::LoadFromSql()
{
    LoadBusy = 1;
    if (!ReloadFlag) {
        LoadBusy = 0;
        return;
    }
    // A load the grid's own commands did not ask about (the panel's, an import's)
    // asks before it replaces rows kept for saving all at once.
    if (!MayReplaceUnsavedRows()) {
        LoadBusy = 0;
        return;
    }
    // A detail grid shows the rows of the master row its master stands on:
    // every load, a page, a search or a sort too, follows the master. Rows kept
    // from a row the master has left were answered for above.
    if (LinkMode != 0)
        FollowMasterValues();
    const bool reload = m_nRows > 0;
    if (reload)
        DeleteNonFixedRows();
    else
        DeleteAllItems();
    // The rows are gone: whatever an earlier load still has to say is not asked
    // for any more, whether or not this one is sent.
    LoadsSent = LoadsSent % (INT_MAX / kReplyKindStep - 1) + 1;

    // A grid on a page that is not shown waits: its flag stays set for the next ask.
    if (parentWidget() && GetControlTypeCode(parentWidget()) == CONTROL_TABPAGE) {
        ControlCommandRecord ask;
        SendDataChange(parentWidget(), CMD_IS_ACTIVE_PAGE, &ask);
        if (ask.value == QLatin1String("0")) {
            LoadBusy = 0;
            return;
        }
    }

    SetStatusText(0, QStringLiteral("表格正在请求数据..."));
    if (SQLText.isEmpty()) {
        LoadBusy = 0;
        ReloadFlag = 0;
        SetStatusText(0, QStringLiteral("表格请求数据完成"));
        return;
    }

    const QPointer<CGridCtrl> alive(this);
    bool valuesApplied = false;
    if (LinkMode == 0) {
        if (!reload) {
            WorkingSql = SQLText;
            WorkingSqlFilled = !HoldsParamWord(WorkingSql);
            // The login's words go in with the values, or alone into a text
            // without parameters: never into a value's own text.
            if (WorkingSqlFilled)
                ReplaceIdentityWords(WorkingSql);
            ParamDocument.clear();
            bool passed = true;
            if (!WorkingSqlFilled) {
                if (!ParameterText.isEmpty()) {
                    QString values;
                    ValuesOfKeyedItems(ParameterText, &values);
                    passed = CheckTipConditions(TIP_BEFORE_OPEN, SqlVerify, values, this);
                    if (passed)
                        ParamDocument = BuildParamDocument(WorkingSql, values, &WorkingSqlFilled);
                } else {
                    const int node = NodeIdAfterLastDash(ParWndID);
                    passed = false;
                    if (node > 0) {
                        CMyLog panel(nullptr);
                        panel.SetNodeID(node);
                        const bool ok = panel.DoModal() == platform::IDOK;
                        // The parameter panel ran a modal loop: the grid may be gone.
                        if (!alive)
                            return;
                        if (ok && CheckTipConditions(TIP_BEFORE_OPEN, SqlVerify, panel.ValuesDocument, this)) {
                            ParamDocument = BuildParamDocument(WorkingSql, panel.ValuesDocument, &WorkingSqlFilled);
                            passed = true;
                        }
                    } else {
                        // Nobody to ask: the "?" left stops the load below.
                        passed = true;
                    }
                }
            } else {
                passed = CheckTipConditions(TIP_BEFORE_OPEN, SqlVerify, QString(), this);
            }
            if (!alive)
                return;
            if (!passed) {
                if (QWidget *panel = HoldingPanel())
                    platform::PostMessage(panel, WM_DATACHANGE, CMD_CLOSE, 0);
                LoadBusy = 0;
                return;
            }
        }
    } else {
        WorkingSql = SQLText;
        WorkingSqlFilled = !HoldsParamWord(WorkingSql);
        if (WorkingSqlFilled)
            ReplaceIdentityWords(WorkingSql);
        QList<QPair<QString, QString>> items;
        if (!WorkingSqlFilled && ReadKeyedItems(ParamValues, QStringLiteral("KEY"), &items)) {
            // Each master value fills its "?name" as a whole word, as a literal or a
            // number; the first ITEM of a key.
            const ParamLookup masterValue = [&items](const QString &name) -> std::optional<QString> {
                for (const auto &[key, text] : items)
                    if (key == name)
                        return text;
                return std::nullopt;
            };
            WorkingSqlFilled = FillParams(WorkingSql, ParamTarget::Sql, masterValue, {.identity = true}).complete;
            valuesApplied = true;
        }
    }

    if (!WorkingSqlFilled) {
        SendDebugMessage(QStringLiteral("参数不全:") + WorkingSql);
        platform::messageBox(this, QStringLiteral("SQL语句参数不全,退出访问!"), QStringLiteral("警告"));
        LoadBusy = 0;
        return;
    }

    CSendData request;
    request.Command = RequestCommand::Query;
    FillRequestFields(request);

    QString sql = WorkingSql;
    const bool hasFilterMacro = HoldsFilterMacro(sql);
    if (LinkMode == 0 && !reload) {
        if (hasFilterMacro) {
            if (FilterText.isEmpty() && !ParameterText.isEmpty())
                FilterText = OpenParamsFilter();
            sql = ReplaceFilterMacro(sql, FilterText);
        }
    } else if (LinkMode == 0 || LinkMode == 1) {
        if (hasFilterMacro)
            sql = ReplaceFilterMacro(sql, FilterText);
        else
            request.Text16 = FilterText;
        if (LinkMode == 1 && !valuesApplied)
            request.Text17 = ParamValues;
    }

    LastSql = sql;
    LastFilterSent = request.Text16;
    LastValuesSent = request.Text17;
    request.SqlText = LastSql;
    request.IdentityFilled = true;
    Busy = 1;
    viewport()->update();
    SubmitRequestEx(LatestLoadKind(), hwnd(), request);
    if (!alive)
        return;
    ReloadFlag = 0;
    SetStatusText(0, QStringLiteral("表格请求数据完成"));
}

QString CGridCtrl::OpenParamsFilter() const
{
    // What a filter that cannot be built stands for: no row. Leaving a value out
    // would show rows the opening did not ask for.
    const QString nothing = QStringLiteral("(1=0)");
    QList<QPair<QString, QString>> items;
    if (!ReadKeyedItems(ParameterText, QStringLiteral("KEY"), &items))
        return nothing;
    // Each value under its name, quoted whatever the column's type. A name that
    // is no SQL name could carry SQL of its own and is not used; one that names
    // no column of the table makes the query fail, as any failing query shows
    // nothing.
    QStringList pieces;
    for (const auto &[key, text] : items) {
        if (!IsSqlName(key)) {
            SendDebugMessage(QStringLiteral("打开参数名称无效:") + key);
            return nothing;
        }
        pieces << QStringLiteral(" %1=%2 ").arg(key, SqlQuoted(text));
    }
    return pieces.join(QStringLiteral(" and "));
}

bool CGridCtrl::IsRelationColumn(const QString &name) const
{
    if (LinkMode == 0)
        return false;
    for (const QString &pair : RelationRegulation.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(u'=');
        if (equals >= 0 && pair.mid(equals + 1).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int CGridCtrl::ColumnOfHeader(const QString &header, int nth) const
{
    for (int col = 1; col < m_nCols; ++col) {
        if (GetItemText(0, col) == header && nth-- == 0)
            return col;
    }
    return -1;
}

void CGridCtrl::OnLoadReply(const CGetData &reply)
{
    LoadBusy = 0;
    Busy = 0;
    m_pBusyPicture->Stop();
    const std::optional<SortTrial> sortTried = std::exchange(SortOnTrial, std::nullopt);
    if (reply.Status != ReplyStatus::Succeeded) {
        viewport()->update();
        // A heading's sort the rows could not take: the user is told why, and
        // the rows come again in the order they had.
        if (sortTried && CurrentSortText != sortTried->before) {
            if (CGridCellItem *heading = GetCell(0, sortTried->column))
                heading->SetSortDescending(heading->SortDescending() ? 0 : 1);
            CurrentSortText = sortTried->before;
            const QString reason = DatabaseErrorDescription(reply.Message).trimmed();
            ShowTip(reason.isEmpty() ? QStringLiteral("排序失败") : QStringLiteral("排序失败\r\n") + reason);
            ReloadFlag = 1;
            LoadFromSql();
        }
        return;
    }
    CXmlDoc doc;
    // A result that does not parse leaves the rows as the load left them and goes
    // straight to the panel's values.
    const bool parsed = doc.SetDocText(reply.ResultXml) && doc.FindElement();
    if (parsed) {
        const bool fresh = m_nRows == 0;
        if (fresh) {
            ColumnNames.clear();
            QString operationHeading = QStringLiteral("   ");
            for (int i = 0; i < Operations.size(); ++i)
                operationHeading += QStringLiteral("    ");
            InsertColumn(operationHeading, 0x04);
            if (CGridCellItem *heading = GetCell(0, 0))
                heading->Param = 3;
            if (doc.FindChildElement(QStringLiteral("FIELD"))) {
                doc.EnterElement();
                while (doc.FindChildElement(QStringLiteral("COL"))) {
                    const QString name = doc.GetChildText();
                    ColumnNames << name;
                    if (IsKeyColumn(name))
                        KeyType = DecimalTextValue(doc.GetChildAttribute(QStringLiteral("TYPE")));
                    if (IsKeyColumn(name) || IsRelationColumn(name))
                        continue;
                    const int col = InsertColumn(name, 0x15);
                    const QString type = doc.GetChildAttribute(QStringLiteral("TYPE"));
                    if (col >= 0 && !type.isEmpty())
                        GetCell(0, col)->Param = DecimalTextValue(type);
                }
                doc.LeaveElement();
            }
            ApplyColumnFormats();
            SetFixedRowCount(1);
            SetFixedColumnCount(1);
        } else {
            DeleteNonFixedRows();
        }

        const int first = m_nRows;
        const int numberBase = LinkMode == 0 ? PageRecordCount * reply.Number2 : 0;
        if (FillRowsFromResult(doc, numberBase))
            SetModified(true);
        // The columns fit what they show now that the rows are in; the design's
        // widths still win.
        if (fresh && m_nRows > 1)
            ApplyColumnFormats();
        else if (!fresh)
            WidenColumnsToRows(first, first + kLoadMeasuredRows);
        ShowLoadedRows(reply);
    }
    if (!reply.Text2.isEmpty()) {
        if (QWidget *parent = parentWidget()) {
            ControlCommandRecord record;
            record.value = reply.Text2;
            // From the grid: a group box it lies in hands the values on to their controls.
            record.param = this;
            SendDataChange(parent, CMD_SET_VALUE, &record);
        }
    }
    ResetScrollBars();
    viewport()->update();
}

void CGridCtrl::ShowLoadedRows(const CGetData &reply)
{
    m_idCurrentCell = GridCellID{-1, -1};
    if (m_nRows > 1) {
        // Row 1 becomes the current row; its related controls are reloaded below.
        const int col = m_nCols > 1 ? 1 : 0;
        m_idCurrentCell = GridCellID{1, col};
        m_idSelectionStart = m_idCurrentCell;
        if (CGridCellItem *cell = GetCell(1, col))
            cell->State |= GridCellState::Focused;
        CurrentKeyValue = GetCell(1, 0) ? GetCell(1, 0)->KeyValue() : QString();
        if (m_nCols > 1)
            SetSelectedRange(1, 1, 1, m_nCols - 1);
    } else {
        CurrentKeyValue.clear();
    }
    if (LinkMode == 0) {
        for (const QString &name : RelationRegulation.split(u';', Qt::SkipEmptyParts))
            SendToNamed(CMD_RELOAD, name, QStringLiteral("1"));
    }
    RunMessageQueue(MessageQueue, this);
    if (LinkMode == 0 && isVisible())
        setFocus();

    PageIndex = reply.Number2;
    PageCount = reply.Number3;
    RecordCount = reply.Number4;
    UpdatePageControls();
}

void CGridCtrl::UpdatePageControls()
{
    if (!RecordCountName.isEmpty())
        SendToNamed(CMD_SET_VALUE, RecordCountName, QString::number(RecordCount));
    if (!CurPageName.isEmpty()) {
        CXmlDoc pages;
        pages.AddSiblingElement(QStringLiteral("Contents"));
        for (int page = 1; page <= PageCount; ++page)
            pages.AddChildElement(QStringLiteral("ITEM"), QString::number(page));
        SendToNamed(CMD_REPLACE_ITEMS, CurPageName, pages.GetDocText());
        SendToNamed(CMD_SET_VALUE, CurPageName, QString::number(PageIndex + 1));
    }
    if (!RecordPageName.isEmpty())
        SendToNamed(CMD_SET_VALUE, RecordPageName, QString::number(PageCount));
}

QHash<int, int> CGridCtrl::DesignedColumnWidths() const
{
    QHash<int, int> widths;
    CXmlDoc format;
    if (!format.SetDocText(ShowFormat) || !format.FindElement())
        return widths;
    while (format.FindChildElement(QStringLiteral("ITEM"))) {
        const int col = ColumnOfHeader(format.GetChildText());
        const QString width = format.GetChildAttribute(QStringLiteral("WIDTH"));
        if (col >= 0 && !width.isEmpty() && DecimalTextValue(width) >= 0)
            widths.insert(col, DecimalTextValue(width));
    }
    return widths;
}

void CGridCtrl::ApplyColumnFormats()
{
    for (int col = 0; col < m_nCols; ++col)
        AutoSizeColumnToRows(col, kLoadMeasuredRows);
    FitOperationColumn();
    const QHash<int, int> widths = DesignedColumnWidths();
    for (auto width = widths.cbegin(); width != widths.cend(); ++width)
        SetColumnWidth(width.key(), width.value());
    CXmlDoc format;
    if (!format.SetDocText(ShowFormat) || !format.FindElement())
        return;
    while (format.FindChildElement(QStringLiteral("ITEM"))) {
        const int col = ColumnOfHeader(format.GetChildText());
        if (col < 0)
            continue;
        CGridCellItem *heading = GetCell(0, col);
        heading->SetSpareText(format.GetChildAttribute(QStringLiteral("DATEFORMAT")));
        const QString precision = format.GetChildAttribute(QStringLiteral("PRECISION"));
        if (!precision.isEmpty())
            heading->SetSpareInteger(DecimalTextValue(precision));
    }
}

void CGridCtrl::WidenColumnsToRows(int firstRow, int lastRow)
{
    const QHash<int, int> designed = DesignedColumnWidths();
    lastRow = std::min(lastRow, m_nRows - 1);
    for (int col = std::max(m_nFixedCols, 1); col < m_nCols; ++col) {
        if (designed.contains(col))
            continue;
        const int width = WidestCellOf(col, std::max(firstRow, m_nFixedRows), lastRow, GetColumnWidth(col));
        if (width > GetColumnWidth(col))
            SetColumnWidth(col, width);
    }
    FitOperationColumn();
}

CellValueFormat CGridCtrl::ValueFormatOf(int col) const
{
    CellValueFormat format;
    if (const CGridCellItem *heading = GetCell(0, col)) {
        format.type = heading->Param;
        if (IsDecimalType(format.type))
            format.precision = heading->SpareInteger() > 0 ? heading->SpareInteger() : DefaultPrecision();
        else if (IsDateType(format.type))
            format.dateFormat = heading->SpareText();
    }
    return format;
}

QString CGridCtrl::FormatCellText(int col, const QString &value) const
{
    return FormatCellValue(ValueFormatOf(col), value);
}

void CGridCtrl::DistributeRowData(const QString &document)
{
    CXmlDoc doc;
    if (!doc.SetDocText(document) || !doc.FindElement())
        return;
    while (doc.FindChildElement(QStringLiteral("ITEM"))) {
        const QString control = doc.GetChildAttribute(QStringLiteral("DATACTRL"));
        const QString key = doc.GetChildAttribute(QStringLiteral("KEYVAL"));
        CXmlDoc data;
        data.AddSiblingElement(QStringLiteral("DATA"));
        doc.EnterElement();
        while (doc.FindChildElement(QStringLiteral("ITEM"))) {
            data.AddChildElement(QStringLiteral("ITEM"), doc.GetChildText());
            data.SetChildAttribute(QStringLiteral("KEY"), doc.GetChildAttribute(QStringLiteral("KEY")));
        }
        doc.LeaveElement();
        if (!control.isEmpty() && !key.isEmpty())
            SendToNamed(CMD_SET_VALUE, control, data.GetDocText(), nullptr, key);
    }
}

void CGridCtrl::OnFocusRowChange(int row)
{
    if (row >= m_nRows) {
        CurrentKeyValue.clear();
        return;
    }
    if (row > 0) {
        const CGridCellItem *cell = GetCell(row, 0);
        CurrentKeyValue = cell ? cell->KeyValue() : QString();
    }
    if (GridType == 0 && !RelationRegulation.isEmpty()) {
        for (const QString &name : RelationRegulation.split(QLatin1Char(';'))) {
            if (name.isEmpty())
                continue;
            ControlCommandRecord record;
            record.target = name;
            record.value = QStringLiteral("0");
            SendToWnd(parentWidget(), CMD_RELOAD, &record);
        }
        setFocus();
    }
    // The row's configured messages fill other controls or run their commands.
    if (row > 0)
        RunMessageQueue(MessageQueue, this);
}

void CGridCtrl::RefreshTotals()
{
    if (!WorkingSqlFilled) {
        platform::messageBox(this, QStringLiteral("SQL语句参数不全,退出访问!"), QStringLiteral("警告"));
        return;
    }
    if (LastSql.isEmpty())
        return; // nothing loaded yet: no counts to refresh
    // The query the last load sent, with its filter and its master's values: the
    // counts are those of the rows the grid shows.
    CSendData request;
    request.Command = RequestCommand::Query;
    FillRequestFields(request);
    request.SqlText = LastSql;
    request.IdentityFilled = true;
    request.Text16 = LastFilterSent;
    request.Text17 = LastValuesSent;
    CGetData reply;
    if (!SubmitRequest(reply, request) || reply.Status != ReplyStatus::Succeeded)
        return;
    PageIndex = reply.Number2;
    PageCount = reply.Number3;
    RecordCount = reply.Number4;
    UpdatePageControls();
}

int CGridCtrl::FindRowByKey(const QString &key) const
{
    for (int row = m_nFixedRows; row < m_nRows; ++row) {
        const CGridCellItem *cell = GetCell(row, 0);
        if (!cell)
            continue;
        const QString own = cell->KeyValue();
        if (own == key || (!own.isEmpty() && SqlQuoted(own) == key))
            return row;
    }
    return -1;
}

int CGridCtrl::RowState(int row) const
{
    const CGridCellItem *cell = GetCell(row, 0);
    return cell ? cell->SpareInteger() : 0;
}

void CGridCtrl::SetRowState(int row, int state)
{
    if (state == 1 || state == 2)
        NoteUnsavedRowsRecord();
    if (CGridCellItem *cell = GetCell(row, 0))
        cell->SetSpareInteger(state);
}
