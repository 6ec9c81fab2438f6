// The commands the grid answers between it and its panel.
#include "grid/grid_ctrl.h"

#include "grid/advance_filter.h"

#include "controls/title_tip_wnd.h"
#include "runtime/control_command.h"
#include "runtime/fuzzy_condition.h"
#include "runtime/my_log.h"
#include "runtime/panel_steps.h"

#include "core/awaited_request.h"
#include "core/get_data.h"
#include "core/node_name_id.h"
#include "core/param_substitution.h"
#include "core/registered_messages.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/sql_literal.h"
#include "core/word_substitution.h"
#include "core/xml_doc.h"
#include "platform/db/ado_types.h"
#include "platform/message_box.h"
#include "shell/app_settings.h"

#include <QPointer>

namespace {

bool IsRealType(int type)
{
    return type == 4 || type == 5 || type == 6 || type == 131;
}

bool IsNumericTypeText(const QString &type)
{
    bool ok = false;
    const int code = type.toInt(&ok);
    return ok && (platform::db::ado::IsIntegerType(code) || IsRealType(code));
}

// One "name=value" of an update statement, the value in the engine's form of
// what a document carries for a column of the type (HeldValue): the name must be
// a plain name, a value of a numeric type a plain number, an empty value of a
// column that is no text column NULL (a date emptied in the master empties its
// lines' dates, never writes ''), any other value a quoted literal. False when
// the pair cannot stand.
bool AssignmentOf(const QString &name, const QString &value, const QString &type, QString *piece)
{
    if (!IsSqlName(name))
        return false;
    const HeldValue held = HeldValue::OfDocumentText(type.trimmed().toInt(), value);
    if (held.IsNull()) {
        *piece = QStringLiteral(" %1=NULL ").arg(name);
    } else if (IsNumericTypeText(type)) {
        if (!IsPlainNumber(held.EngineText()))
            return false;
        *piece = QStringLiteral(" %1=%2 ").arg(name, held.EngineText());
    } else {
        *piece = QStringLiteral(" %1=%2 ").arg(name, SqlQuoted(held.EngineText()));
    }
    return true;
}

} // namespace

LRESULT CGridCtrl::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SOCKETRET) {
        const auto *reply = reinterpret_cast<const CGetData *>(lParam);
        if (!reply)
            return 0;
        if (WarnIfTokenExpired(this, *reply))
            return 0;
        const int kind = int(wParam);
        if (kind % kReplyKindStep == ReplyLoad) {
            // A load a later one superseded: its rows, totals and pages are not
            // what the grid now asks for.
            if (kind == LatestLoadKind())
                OnLoadReply(*reply);
        } else {
            OnWriteReply(kind, *reply);
        }
        return 0;
    }
    if (msg == WM_DATACHANGE) {
        ControlCommandRecord *record = CommandRecordOf(lParam);
        if (!record)
            return 0;
        return OnDataChange(int(wParam), *record);
    }
    if (msg == WM_SENDTOWND)
        return 0;
    if (msg == WM_DYNSENDMESSAGE)
        return OnDynSendMessage(wParam, lParam);
    return platform::MessageTarget::OnMessage(msg, wParam, lParam);
}

LRESULT CGridCtrl::OnDataChange(int code, ControlCommandRecord &record)
{
    switch (code) {
    case CMD_ADD:
        return AddRecord(record.value);
    case CMD_DELETE:
        return DeleteRecord();
    case CMD_EDIT:
        return EditRecord(record.value);
    case CMD_RELOAD: {
        // A detail grid's rows kept for saving are its master row's: when the
        // master moved to another row they cannot be kept under the new one.
        const QString master = LinkMode != 0 ? AskMasterValues() : QString();
        if (!(LinkMode != 0 ? MayFollowMaster(master) : MayReplaceUnsavedRows()))
            return 0;
        ReloadFlag = 1;
        PageIndex = 0;
        if (LinkMode != 0) {
            FilterText.clear();
            ParamValues = master;
        }
        LoadFromSql();
        return 1;
    }
    case CMD_SHOW:
        show();
        return 1;
    case CMD_HIDE:
        hide();
        return 1;
    case CMD_ENABLE:
        setEnabled(true);
        return 1;
    case CMD_DISABLE:
        setEnabled(false);
        return 1;
    case CMD_FUZZY_FILTER:
        return FuzzyFilter(record);
    case CMD_ADVANCED_FILTER: {
        CXmlDoc fields;
        fields.AddSiblingElement(QStringLiteral("Contents"));
        for (int col = 1; col < m_nCols; ++col) {
            fields.AddChildElement(QStringLiteral("ITEM"), GetItemText(0, col));
            fields.SetChildAttributeInt(QStringLiteral("TYPE"), GetCell(0, col)->Param);
        }
        const QPointer<CGridCtrl> alive(this);
        CAdvanceFilter dialog(this);
        dialog.FieldListXml = fields.GetDocText();
        if (dialog.DoModal() != platform::IDOK || !alive || !MayReplaceUnsavedRows())
            return 0;
        FilterText = dialog.ConditionText;
        ReloadFlag = 1;
        PageIndex = 0;
        LoadFromSql();
        return 1;
    }
    case CMD_GOTO_PAGE: {
        QString answer;
        SendToNamed(CMD_GET_VALUE, record.value, QString(), &answer);
        bool ok = false;
        const int page = answer.trimmed().toInt(&ok) - 1;
        return ok ? ChangePage(page) : 0;
    }
    case CMD_SET_VALUE:
        return SetRowValues(record.part, record.value);
    case CMD_PREVIOUS_PAGE:
        return PageIndex > 0 ? ChangePage(PageIndex - 1) : 0;
    case CMD_NEXT_PAGE:
        return PageIndex < PageCount - 1 ? ChangePage(PageIndex + 1) : 0;
    case CMD_FIRST_PAGE:
        return PageIndex != 0 ? ChangePage(0) : 0;
    case CMD_LAST_PAGE:
        return PageIndex < PageCount - 1 ? ChangePage(PageCount - 1) : 0;
    case CMD_GRID_27: {
        if (LinkMode == 0)
            return 0;
        const QString master = AskMasterValues();
        if (!MayFollowMaster(master))
            return 0;
        FilterText.clear();
        ParamValues = master;
        PageIndex = 0;
        ReloadFlag = 1;
        LoadFromSql();
        return 1;
    }
    case CMD_COLLECT_VALUES: {
        if (LinkMode != 0)
            return 0;
        const int row = m_idCurrentCell.row >= m_nFixedRows && m_idCurrentCell.row < m_nRows ? m_idCurrentCell.row : -1;
        CXmlDoc values;
        values.AddSiblingElement(QStringLiteral("Contents"));
        for (const QString &pair : record.part.split(u';', Qt::SkipEmptyParts)) {
            const qsizetype equals = pair.indexOf(u'=');
            if (equals < 0)
                continue;
            const QString master = pair.left(equals);
            const int col = IsKeyColumn(master) ? 0 : ColumnOfName(master);
            QString value;
            if (row > 0)
                value = col == 0 ? GetCell(row, 0)->KeyValue() : col > 0 ? CellValue(row, col) : QString();
            values.AddChildElement(QStringLiteral("ITEM"), value);
            values.SetChildAttribute(QStringLiteral("KEY"), pair.mid(equals + 1));
            const int type = col > 0 ? GetCell(0, col)->Param : col == 0 ? KeyType : 3;
            values.SetChildAttributeInt(QStringLiteral("TYPE"), type);
        }
        record.value = values.GetDocText();
        return 1;
    }
    case CMD_GET_VALUE: {
        const int row = m_idCurrentCell.row;
        if (record.part.isEmpty() || row < m_nFixedRows || row >= m_nRows)
            return 0;
        if (IsKeyColumn(record.part)) {
            record.value = GetCell(row, 0)->KeyValue();
            return 1;
        }
        const int col = ColumnOfHeader(record.part);
        record.value = col > 0 ? CellValue(row, col) : QString();
        return 1;
    }
    case CMD_IMPORT_EXCEL:
        return ImportExcel();
    case CMD_EXPORT_EXCEL:
        return ExportExcel();
    case CMD_DESCRIBE_DATA_SOURCE: {
        if (LinkMode != 0)
            return 0;
        CXmlDoc master;
        master.AddSiblingElement(QStringLiteral("Contents"));
        master.AddChildElement(QStringLiteral("LIST"), DataList);
        master.AddChildElement(QStringLiteral("KEY"), DataKeyField);
        master.AddChildElement(QStringLiteral("VAL"), CurrentKeyValue);
        // The key's type lets a detail grid name this row in its requests.
        master.SetChildAttributeInt(QStringLiteral("TYPE"), KeyType);
        record.value = master.GetDocText();
        return 1;
    }
    case CMD_GRID_44:
        if (LinkMode != 0)
            return 0;
        record.value = WorkingSql;
        return 1;
    case CMD_SET_READ_ONLY:
        ROnly = 1;
        return 0;
    case CMD_SET_NO_ADD:
        NoAdd = 1;
        return 0;
    case CMD_SET_NO_DELETE:
        NoDelete = 1;
        return 0;
    case CMD_GRID_51:
        LoadFromSql();
        return 0;
    case CMD_SAVE_ALL:
        SaveAll();
        return 0;
    case CMD_DETAIL_SAVE_DOCUMENT:
        record.value = DetailListDocument();
        return 0;
    case CMD_SUM_COLUMNS:
        return ColumnTotal(record.value);
    case CMD_GRID_57:
        RowActivated();
        return 0;
    case CMD_BULK_SMS: {
        // A parameter left in the last query (a filter's word no control
        // answered) stops it; a "?" in a literal may be a value's own.
        if (HoldsUnfilledMark(LastSql, ParamTarget::Sql))
            return 0;
        CSendData request;
        request.Command = RequestCommand::QueueMessagePerRow;
        request.FileName = ControlName;
        request.Number1 = NodeID;
        request.SqlText = LastSql;
        request.IdentityFilled = true;
        // The rows the grid shows: its filter and its master's values as its
        // load sent them beside the query.
        request.Text16 = LastFilterSent;
        request.Text17 = LastValuesSent;
        // "column@message" as designed: the executor fills each word of the message
        // once, with the sender's value (beside it), else the row's column.
        request.KeyField = record.value;
        const qsizetype at = record.value.indexOf(u'@');
        request.XmlData = at < 0 ? QString() : SenderAnswersDocument(record, record.value.mid(at + 1));
        // Answered in any case: what was queued, or why nothing was, is said.
        SubmitAwaitedRequest(ReplySms, hwnd(), request, QStringLiteral("短信没有加入发送队列"));
        return 0;
    }
    case CMD_GRID_76:
        UpdateDetailRows(record.value);
        return 0;
    case CMD_DATA_SOURCE:
        record.target = LastSql;
        record.delivered = 0;
        if (record.part == QLatin1String("1") && LinkMode == 0 && m_idCurrentCell.row >= m_nFixedRows
            && m_idCurrentCell.row < m_nRows) {
            record.part = DataKeyField;
            record.value = GetCell(m_idCurrentCell.row, 0)->KeyValue();
            record.delivered = 1;
        } else if (LinkMode != 0) {
            record.value = RelationRegulation;
            record.delivered = 2;
        }
        return 0;
    default:
        return 0;
    }
}

QString CGridCtrl::AskMasterValues()
{
    QString answer;
    SendToNamed(CMD_COLLECT_VALUES, MastDataName, QString(), &answer, RelationRegulation);
    return answer;
}

QString CGridCtrl::MasterValuesNow()
{
    if (LinkMode == 0)
        return QString();
    const QString asked = AskMasterValues();
    return asked.isEmpty() ? ParamValues : asked;
}

int CGridCtrl::ChangePage(int page)
{
    if (page < 0 || page >= PageCount || !MayReplaceUnsavedRows())
        return 0;
    PageIndex = page;
    ReloadFlag = 1;
    LoadFromSql();
    return 1;
}

int CGridCtrl::FuzzyFilter(const ControlCommandRecord &record)
{
    // A control that does not answer gives the empty text, once no shorter name glued
    // to the text after it answers.
    QString filled;
    const FuzzyCondition outcome = FillFuzzyCondition(
        record, [this](const QString &name) { return AskPanelValue(name); }, {.unanswered = QString()}, &filled);
    if (outcome == FuzzyCondition::Empty) {
        platform::messageBox(this, QStringLiteral("模糊查询不能为空"), QStringLiteral("警告"));
        return 0;
    }
    // A value that could not stand where its word is leaves the word: no load. A "?"
    // inside a value is the user's own.
    if (outcome == FuzzyCondition::Unfilled) {
        platform::messageBox(this, QStringLiteral("SQL语句参数不全,退出访问!"), QStringLiteral("警告"));
        return 0;
    }
    if (!MayReplaceUnsavedRows())
        return 0;
    FilterText = filled;
    ReloadFlag = 1;
    PageIndex = 0;
    LoadFromSql();
    return 1;
}

int CGridCtrl::SetRowValues(const QString &key, const QString &document)
{
    int row = m_idCurrentCell.row;
    if (row < m_nFixedRows || row >= m_nRows || GetCell(row, 0)->KeyValue() != key) {
        row = FindRowByKey(key);
        if (row < 0)
            return 1;
        m_idSelectionStart = GridCellID{row, 1};
        SetFocusCell(row, m_idCurrentCell.col > 0 ? m_idCurrentCell.col : 1);
    }
    CXmlDoc values;
    if (!values.SetDocText(document) || !values.FindElement())
        return 1;
    bool totals = false;
    while (values.FindChildElement(QStringLiteral("ITEM"))) {
        const QString name = values.GetChildAttribute(QStringLiteral("KEY"));
        const int col = ColumnOfHeader(name);
        if (col < 0)
            continue;
        // The values of a row another control's write just stored.
        SetReadValue(row, col, values.GetChildText());
        if (!name.isEmpty() && (SumField.contains(name) || AvgField.contains(name)))
            totals = true;
    }
    RedrawRow(row);
    if (totals)
        RefreshTotals();
    return 1;
}

int CGridCtrl::ColumnTotal(const QString &value)
{
    const qsizetype at = value.indexOf(u'@');
    if (at <= 0 || at == value.size() - 1)
        return 0;
    const QString target = value.left(at);
    const int col = ColumnOfHeader(value.mid(at + 1));
    if (col < 0)
        return 0;
    const int type = GetCell(0, col)->Param;
    QString total;
    if (platform::db::ado::IsIntegerType(type)) {
        qint64 sum = 0;
        for (int row = m_nFixedRows; row < m_nRows; ++row)
            sum += CellValue(row, col).trimmed().toLongLong();
        total = QString::number(sum);
    } else if (IsRealType(type)) {
        // Currency adds in ten-thousandths, as the currency type keeps it.
        double sum = 0;
        qint64 currency = 0;
        for (int row = m_nFixedRows; row < m_nRows; ++row) {
            // The values as read: the texts may show them rounded.
            const double number = CellValue(row, col).trimmed().toDouble();
            sum += number;
            currency += qRound64(number * 10000.0);
        }
        total = QString::number(type == 6 ? double(currency) / 10000.0 : sum, 'f', DefaultPrecision());
    } else {
        ShowTip(QStringLiteral("所合计列不是数值型"));
        return 0;
    }
    SendToNamed(CMD_SET_VALUE, target, total);
    return 1;
}

QString CGridCtrl::RowDocument(int row) const
{
    CXmlDoc document;
    document.AddSiblingElement(QStringLiteral("Contents"));
    if (!DataList.isEmpty())
        document.AddChildElement(QStringLiteral("LIST"), DataList);
    document.AddChildElement(QStringLiteral("KEY"), DataKeyField);
    document.AddChildElement(QStringLiteral("VALUE"), GetCell(row, 0) ? GetCell(row, 0)->KeyValue() : QString());
    // The values as read: each field of the window shows its value in its own
    // format, and one the user leaves alone is handed back as it was given.
    for (int col = 1; col < m_nCols; ++col) {
        document.AddChildElement(QStringLiteral("ITEM"), CellValue(row, col));
        document.SetChildAttribute(QStringLiteral("KEY"), GetItemText(0, col));
    }
    return document.GetDocText();
}

void CGridCtrl::RowActivated()
{
    if (m_pTitleTip)
        m_pTitleTip->Hide();
    const int row = m_idCurrentCell.row;
    if (DataLookDlgName.isEmpty()) {
        ControlCommandRecord record;
        record.target = ControlName;
        OnDataChange(CMD_EDIT, record);
        return;
    }
    if (row < m_nFixedRows || row >= m_nRows)
        return;
    CurrentKeyValue = GetCell(row, 0)->KeyValue();
    CMyLog panel(this);
    panel.SetNodeID(NodeIdAfterLastDash(DataLookDlgName));
    panel.ValuesDocument = RowDocument(row);
    panel.DoModal();
}

int CGridCtrl::UpdateDetailRows(const QString &document)
{
    if (LinkMode != 1 || LevelRelationDealWith == 0 || !IsSqlName(DataList))
        return 0;
    CXmlDoc relation;
    if (!relation.SetDocText(AskMasterValues()) || !relation.FindElement())
        return 0;
    CXmlDoc values;
    if (!values.SetDocText(document) || !values.FindElement())
        return 0;
    QStringList assignments;
    QString piece;
    while (values.FindChildElement(QStringLiteral("ITEM"))) {
        if (!AssignmentOf(values.GetChildAttribute(QStringLiteral("KEY")), values.GetChildText(),
                          values.GetChildAttribute(QStringLiteral("TYPE")), &piece))
            return 0;
        assignments << piece;
    }
    QStringList conditions;
    while (relation.FindChildElement(QStringLiteral("ITEM"))) {
        if (!AssignmentOf(relation.GetChildAttribute(QStringLiteral("KEY")), relation.GetChildText(),
                          relation.GetChildAttribute(QStringLiteral("TYPE")), &piece))
            return 0;
        conditions << piece;
    }
    // Without a condition the statement would change every row of the table.
    if (assignments.isEmpty() || conditions.isEmpty())
        return 0;
    CSendData request;
    request.Command = RequestCommand::Query;
    request.Number1 = NodeID;
    request.FileName = ControlName;
    request.SqlText = QStringLiteral("update %1 set ").arg(DataList) + assignments.join(u',') + QStringLiteral(" where ")
                      + conditions.join(QStringLiteral(" and "));
    // Names and values only: a value's own "CurUser()" is its text.
    request.IdentityFilled = true;
    SubmitAwaitedRequest(ReplyDetailRows, hwnd(), request, QStringLiteral("数据保存失败"));
    return 1;
}

GridQuerySource CGridCtrl::QuerySource() const
{
    GridQuerySource source;
    source.GridType = GridType;
    source.LevelRelationDealWith = LevelRelationDealWith;
    source.SQLText = SQLText;
    source.LoadedSql = WorkingSql;
    source.FilterText = FilterText;
    source.DataList = DataList;
    source.DataKeyField = DataKeyField;
    source.CurrentKeyValue = CurrentKeyValue;
    source.RelationRegulation = RelationRegulation;
    source.ParamDocument = ParamDocument;
    source.LinkMode = LinkMode;
    source.ShownFilter = LastFilterSent;
    source.ShownValues = LastValuesSent;
    return source;
}
