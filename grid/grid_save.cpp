// Adding, editing, deleting and saving the grid's rows through its panels.
#include "grid/grid_ctrl.h"

#include "runtime/check_tip_conditions.h"
#include "runtime/control_command.h"
#include "runtime/my_log.h"

#include "core/awaited_request.h"
#include "core/column_value_check.h"
#include "core/decimal_text.h"
#include "core/get_data.h"
#include "core/named_values.h"
#include "core/node_name_id.h"
#include "core/reply_status.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/split_head.h"
#include "core/sql_literal.h"
#include "core/xml_doc.h"
#include "core/result_rows.h"
#include "core/xml_names.h"
#include "data/last_database_error.h"
#include "data/values_as_read.h"
#include "platform/message_box.h"
#include "platform/window_registry.h"

#include <QPointer>

#include <climits>

namespace {

// The values of a record document (a root with one child per value), by name.
QList<QPair<QString, QString>> RecordValues(const QString &document)
{
    QList<QPair<QString, QString>> values;
    ReadNamedValues(document, &values);
    return values;
}

// The value of a name in record values; names compare in any case, since the
// panels name their values like the upper-case columns of result rows.
bool FindValue(const QList<QPair<QString, QString>> &values, const QString &name, QString *value)
{
    for (const auto &[key, text] : values) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            *value = text;
            return true;
        }
    }
    return false;
}

// A refused action's words, and on the next line its reason when it has one.
QString WithReason(const QString &words, const QString &reason)
{
    if (reason.isEmpty())
        return words;
    return words.isEmpty() ? reason : words + QStringLiteral("\r\n") + reason;
}

// A refused write's words with the reason its reply carries (a database rule, a
// right, a record another user changed meanwhile).
QString WithReason(const QString &words, const CGetData &reply)
{
    return WithReason(words, DatabaseErrorDescription(reply.Message).trimmed());
}

// What is said of a refused write when the grid is gone by the time it comes: the
// designer's tip, else the plain words.
QString RefusalWords(const QString &tip, const QString &words)
{
    return tip.isEmpty() ? words : tip;
}

} // namespace

bool CGridCtrl::NumbersFit(const QList<QPair<QString, QString>> &record, QWidget *owner)
{
    for (const auto &[name, value] : record) {
        const int col = ColumnOfName(name);
        const CGridCellItem *heading = col > 0 ? GetCell(0, col) : nullptr;
        if (heading && !IsValueForColumnType(value, heading->Param)) {
            platform::messageBox(owner ? owner : this, NumberExpectedText(GetItemText(0, col)), QStringLiteral("警告"));
            return false;
        }
    }
    return true;
}

void CGridCtrl::RefuseUnfitValues(CMyLog &panel)
{
    if (IsUniteSave)
        return; // its rows are written, and checked, by save all
    const QPointer<CGridCtrl> alive(this);
    panel.AcceptValues = [this, alive, &panel](const QString &values) {
        return !alive || NumbersFit(RecordValues(values), &panel);
    };
}

QString CGridCtrl::WrittenValue(int row, int col, const QString &value) const
{
    // A changed text has no spare value left (KeepValueAsRead), and one a
    // write's reply put there comes with the value it shows.
    const CGridCellItem *cell = row >= m_nFixedRows ? GetCell(row, col) : nullptr;
    if (!cell || cell->Text != value)
        return value;
    const QString read = cell->SpareText();
    return read.isEmpty() ? value : read;
}

int CGridCtrl::ColumnOfName(const QString &name) const
{
    for (int col = 1; col < m_nCols; ++col) {
        if (GetItemText(0, col).compare(name, Qt::CaseInsensitive) == 0)
            return col;
    }
    return -1;
}

QString CGridCtrl::InitialValues(const QString &fieldControls)
{
    if (fieldControls.isEmpty())
        return QString();
    CXmlDoc document;
    document.AddSiblingElement(QStringLiteral("Contents"));
    // A value a configured message filled in stands whole and is the value itself,
    // not the name of a control to ask.
    QString list = fieldControls;
    while (!list.isEmpty()) {
        QString pair = SplitListHead(list, QStringLiteral(";"));
        const qsizetype whole = pair.size();
        const QString head = SplitListHead(pair, QStringLiteral("="));
        const QString field = ListPieceText(head);
        if (field.isEmpty() || head.size() == whole)
            continue; // no field, or no "="
        bool filled = false;
        QString answer = ListPieceText(pair, &filled);
        // A control's value goes to the window as the record holds it, as
        // documents carry it (every digit, a date field's time), not as shown.
        if (!filled) {
            const std::optional<HeldValue> held = AskPanelValue(answer);
            answer = held ? held->DocumentText() : QString();
        }
        document.AddChildElement(QStringLiteral("ITEM"), answer);
        document.SetChildAttribute(QStringLiteral("KEY"), field);
    }
    return document.GetDocText();
}

bool CGridCtrl::AddMasterValues(QList<QPair<QString, QString>> &record)
{
    QList<QPair<QString, QString>> items;
    bool complete = ReadKeyedItems(ParamValues, QStringLiteral("KEY"), &items) && !items.isEmpty();
    for (const auto &item : items)
        complete = complete && !item.second.isEmpty();
    if (!complete) {
        platform::messageBox(this, QStringLiteral("主表数据不完整或无焦点行,请确定主表数据完整"), QStringLiteral("警告"));
        return false;
    }
    record.append(items);
    return true;
}

QString CGridCtrl::RecordDocument(const QList<QPair<QString, QString>> &record)
{
    CXmlDoc document;
    document.AddSiblingElement(QStringLiteral("Contents"));
    for (const auto &[name, value] : record) {
        if (!name.isEmpty())
            AddNamedValue(document, name, value);
    }
    return document.GetDocText();
}

void CGridCtrl::FillWriteRequest(CSendData &request, int command)
{
    FillRequestFields(request);
    request.Command = command;
    request.TableName = DataList;
    request.KeyField = DataKeyField;
    request.SqlText = LastSql; // as the load finished it
    request.IdentityFilled = true;
    request.Number2 = LinkMode;
    request.Text14 = ParamDocument;
    request.Text16 = FilterText;
    request.Text17 = LinkMode == 0 ? QString() : ParamValues;
    if (LinkMode != 0) {
        QString answer;
        SendToNamed(CMD_DESCRIBE_DATA_SOURCE, MastDataName, QString(), &answer);
        CXmlDoc master;
        if (master.SetDocText(answer) && master.FindElement()) {
            QString *fields[] = {&request.Text6, &request.Text7, &request.Text8};
            const char *names[] = {"LIST", "KEY", "VAL"};
            for (int i = 0; i < 3; ++i) {
                master.ResetChildPos();
                if (master.FindChildElement(QString::fromLatin1(names[i])))
                    *fields[i] = master.GetChildText();
            }
            // The master's row goes into the executor's statements as a literal.
            const int keyType = DecimalTextValue(master.GetChildAttribute(QStringLiteral("TYPE")));
            request.Text8 = SqlKeyLiteral(request.Text8, keyType);
        }
    }
    if (command != RequestCommand::DeleteRow) {
        request.Text9 = AutoField;
        request.Text10 = AutoFieldRegulation;
        request.Number5 = IsLevel;
    }
}

int CGridCtrl::AddRecord(const QString &fieldControls)
{
    if (NoAdd) {
        ShowTip(QStringLiteral("您的权限不允许增加"));
        return 0;
    }
    const QPointer<CGridCtrl> alive(this);
    CMyLog panel(this);
    panel.SetNodeID(NodeIdAfterLastDash(AddDlgName));
    panel.SetParameter(InitialValues(fieldControls));
    RefuseUnfitValues(panel);
    const bool ok = panel.DoModal() == platform::IDOK;
    if (!alive || !ok)
        return 0;
    QList<QPair<QString, QString>> record = RecordValues(panel.ValuesDocument);

    if (IsUniteSave) {
        const int row = InsertRow(QString());
        if (row < 0)
            return 0;
        SetRowState(row, 2);
        for (const auto &[name, value] : record) {
            const int col = ColumnOfName(name);
            if (col > 0)
                SetTypedValue(row, col, value);
        }
        // The key the user typed, which the row's save stores with it.
        QString key;
        if (FindValue(record, DataKeyField, &key) && !key.trimmed().isEmpty())
            GetCell(row, 0)->SetKeyValue(key.trimmed());
        SetItemText(row, 0, QString::number(row));
        WidenColumnsToRows(row, row);
        RedrawRow(row);
        ResetScrollBars();
        return 1;
    }

    if (!NumbersFit(record) || (LinkMode != 0 && !AddMasterValues(record)))
        return 0;
    const QString recordDocument = RecordDocument(record);
    if (!CheckTipConditions(TIP_BEFORE_SAVE, SqlVerify, recordDocument, this)
        || !CheckTipConditions(TIP_BEFORE_INSERT, SqlVerify, recordDocument, this))
        return 0;
    QList<QPair<QString, QString>> masterItems;
    if (LinkMode != 0)
        ReadKeyedItems(ParamValues, QStringLiteral("KEY"), &masterItems);
    CXmlDoc insert;
    insert.AddSiblingElement(QStringLiteral("CONTENTS"));
    int items = 0;
    for (const QString &name : ColumnNames) {
        QString value;
        if (IsKeyColumn(name)) {
            // The key the user typed goes with the record; without one the
            // database numbers the record, or refuses it naming the key.
            if (!FindValue(record, name, &value) || value.trimmed().isEmpty())
                continue;
        } else if (name.compare(AutoField, Qt::CaseInsensitive) != 0 && ColumnOfName(name) > 0 && FindValue(record, name, &value)) {
        } else if (LinkMode != 0 && IsRelationColumn(name)) {
            if (!FindValue(masterItems, name, &value))
                continue;
        } else {
            continue;
        }
        insert.AddChildElement(QStringLiteral("ITEM"), value);
        insert.SetChildAttribute(QStringLiteral("KEY"), name);
        ++items;
    }
    if (items == 0)
        return 0;
    CSendData request;
    FillWriteRequest(request, RequestCommand::InsertRow);
    request.XmlData = insert.GetDocText();
    // Answered in any case: a refusal is said, also when the panel is gone by then.
    SubmitAwaitedRequest(NextWriteKind(ReplyInsert), hwnd(), request, RefusalWords(AfterAddLostTip, QStringLiteral("新增失败")));
    return 1;
}

int CGridCtrl::NextWriteKind(int base)
{
    UpdatesSent = UpdatesSent % (INT_MAX / kReplyKindStep - 1) + 1;
    const int kind = base + UpdatesSent * kReplyKindStep;
    LoadOfWrite.insert(kind, LoadsSent);
    return kind;
}

CGridCtrl::RowMark CGridCtrl::MarkRow(int row) const
{
    RowMark mark;
    mark.first = GetCell(row, 0);
    mark.key = mark.first ? mark.first->KeyValue() : QString();
    return mark;
}

int CGridCtrl::MarkedRow(const RowMark &mark) const
{
    if (!mark.first)
        return -1;
    for (int row = m_nFixedRows; row < m_nRows; ++row) {
        const CGridCellItem *first = GetCell(row, 0);
        if (first == mark.first && first->KeyValue() == mark.key)
            return row;
    }
    // Loaded again meanwhile: the record by its key; a row without one (added
    // here and not saved) went with the rows it was among.
    return mark.key.isEmpty() ? -1 : FindRowByKey(mark.key);
}

int CGridCtrl::EditRecord(const QString &fieldControls)
{
    int row = m_idCurrentCell.row;
    if (DataShowDlgName.isEmpty() || row < m_nFixedRows || row >= m_nRows)
        return 0;
    // The row as the window is given it: a reload while the window is open (a
    // reply, another user's delete) moves rows, and what the user saw is what
    // the save compares with the stored row.
    const RowMark mark = MarkRow(row);
    struct GivenCell {
        QString heading;
        QString value;  // the value the window is given, which a save sends for it
        QString asRead; // the value the row was read with
    };
    QList<GivenCell> given;
    for (int col = 1; col < m_nCols; ++col)
        given.append({GetItemText(0, col), CellValue(row, col), ValueAsRead(row, col)});
    const auto givenOf = [&given](const QString &name) -> const GivenCell * {
        for (const GivenCell &cell : given) {
            if (cell.heading.compare(name, Qt::CaseInsensitive) == 0)
                return &cell;
        }
        return nullptr;
    };
    // A read-only grid still shows the row in its window; only its OK is refused.
    const QPointer<CGridCtrl> alive(this);
    CMyLog panel(this);
    panel.SetNodeID(NodeIdAfterLastDash(DataShowDlgName));
    panel.ValuesDocument = RowDocument(row);
    panel.SetParameter(InitialValues(fieldControls));
    RefuseUnfitValues(panel);
    const bool ok = panel.DoModal() == platform::IDOK;
    if (!alive || !ok)
        return 0;
    if (ROnly) {
        ShowTip(QStringLiteral("您的权限不允许编辑"));
        return 0;
    }
    QList<QPair<QString, QString>> record = RecordValues(panel.ValuesDocument);
    row = MarkedRow(mark);
    if (row < 0) {
        ShowTip(WithReason(AfterEditLostTip, QStringLiteral("要修改的行已不存在")));
        return 0;
    }

    if (IsUniteSave) {
        // The window hands back the text it was given for a field the user left
        // alone: that cell keeps its value.
        for (const auto &[name, value] : record) {
            const int col = ColumnOfName(name);
            const GivenCell *cell = givenOf(name);
            if (col > 0 && (!cell || value != cell->value))
                SetTypedValue(row, col, value);
        }
        // A row added here and not saved yet stays a new row: saving it as a
        // change of an empty key would lose it.
        if (RowState(row) != 2)
            SetRowState(row, 1);
        RedrawRow(row);
        return 1;
    }

    if (!NumbersFit(record) || (LinkMode != 0 && !AddMasterValues(record)))
        return 0;
    const QString recordDocument = RecordDocument(record);
    if (!CheckTipConditions(TIP_BEFORE_SAVE, SqlVerify, recordDocument, this) || !alive
        || !CheckTipConditions(TIP_BEFORE_UPDATE, SqlVerify, recordDocument, this) || !alive)
        return 0;
    // The tips may ask, and the grid may load again while they do.
    if (MarkedRow(mark) < 0) {
        ShowTip(WithReason(AfterEditLostTip, QStringLiteral("要修改的行已不存在")));
        return 0;
    }
    CXmlDoc update;
    update.AddSiblingElement(QStringLiteral("CONTENTS"));
    int items = 0;
    for (const QString &name : ColumnNames) {
        QString value;
        const GivenCell *cell = givenOf(name);
        if (!cell || ColumnOfName(name) <= 0 || !FindValue(record, name, &value))
            continue;
        // A field left alone hands back the value it was given, which the
        // executor leaves as stored beside its value as read; what the user
        // typed goes as typed.
        update.AddChildElement(QStringLiteral("ITEM"), value);
        update.SetChildAttribute(QStringLiteral("KEY"), name);
        update.SetChildAttribute(QString::fromUtf16(kValueAsReadAttribute), cell->asRead);
        ++items;
    }
    if (items == 0)
        return 0;
    CSendData request;
    FillWriteRequest(request, RequestCommand::UpdateRow);
    request.KeyValue = SqlKeyLiteral(mark.key, KeyType);
    request.XmlData = update.GetDocText();
    const int kind = NextWriteKind(ReplyUpdate);
    UpdateKeysSent.insert(kind, mark.key);
    SubmitAwaitedRequest(kind, hwnd(), request, RefusalWords(AfterEditLostTip, QStringLiteral("修改失败")));
    return 1;
}

int CGridCtrl::DeleteRecord()
{
    if (NoDelete) {
        ShowTip(QStringLiteral("您的权限不允许删除"));
        return 0;
    }
    int row = m_idCurrentCell.row;
    if (row < m_nFixedRows || row >= m_nRows)
        return 0;
    // The record the question is about, wherever a reload meanwhile puts it.
    const RowMark mark = MarkRow(row);
    const QPointer<CGridCtrl> alive(this);
    if (!BeforeDelTip.isEmpty()
        && platform::messageBox(this, BeforeDelTip, QStringLiteral("警告"), platform::MB_YESNO) != platform::IDYES)
        return 0;
    if (!alive)
        return 0;
    row = MarkedRow(mark);
    if (row < 0) {
        ShowTip(WithReason(AfterDelLossTip, QStringLiteral("要删除的行已不存在")));
        return 0;
    }
    if (RowState(row) == 2) {
        DeleteRow(row);
        ResetScrollBars();
        viewport()->update();
        return 1;
    }
    QList<QPair<QString, QString>> record;
    for (int col = 1; col < m_nCols; ++col)
        record.append({GetItemText(0, col), CellValue(row, col)});
    QList<QPair<QString, QString>> masterItems;
    if (ReadKeyedItems(ParamValues, QStringLiteral("KEY"), &masterItems))
        record.append(masterItems);
    if (!CheckTipConditions(TIP_BEFORE_DELETE, SqlVerify, RecordDocument(record), this) || !alive)
        return 0;
    if (mark.key.isEmpty())
        return 0;
    CSendData request;
    FillWriteRequest(request, RequestCommand::DeleteRow);
    request.KeyValue = SqlKeyLiteral(mark.key, KeyType);
    if (LinkMode == 0 && !RelationRegulation.isEmpty()) {
        CXmlDoc related;
        related.AddSiblingElement(QStringLiteral("Contents"));
        QWidget *host = parentWidget();
        while (host && !platform::hwndOf(host))
            host = host->parentWidget();
        for (const QString &name : RelationRegulation.split(u';', Qt::SkipEmptyParts)) {
            ControlCommandRecord ask;
            ask.value = name;
            // From the grid: a group box it lies in hands the question on.
            ask.param = this;
            if (host)
                SendDataChange(host, CMD_DESCRIBE_DETAIL_GRID, &ask);
            if (!ask.value.isEmpty() && ask.value != name) {
                related.AddChildElement(QStringLiteral("ITEM"), ask.value);
                related.SetChildAttribute(QStringLiteral("KEY"), name);
            }
        }
        request.Text17 = related.GetDocText();
    }
    SubmitAwaitedRequest(NextWriteKind(ReplyDelete), hwnd(), request, RefusalWords(AfterDelLossTip, QStringLiteral("删除失败")));
    return 1;
}

QString CGridCtrl::SaveDocument(bool nested) const
{
    CXmlDoc document;
    document.AddSiblingElement(QStringLiteral("CONTENTS"));
    document.AddChildElement(QStringLiteral("ITEM"));
    document.SetChildAttribute(QStringLiteral("LIST"), DataList);
    document.SetChildAttribute(QStringLiteral("ID"), QString::number(NodeID));
    document.SetChildAttribute(QStringLiteral("CTRLNAME"), ControlName);
    document.SetChildAttribute(QStringLiteral("SELFAUTOFIELD"), AutoField);
    document.SetChildAttribute(QStringLiteral("AUTOFIELDREGULATION"), AutoFieldRegulation);
    if (nested)
        document.SetChildAttribute(QStringLiteral("RELATION"), RelationRegulation);
    QList<QPair<QString, QString>> masterItems;
    if (!nested)
        ReadKeyedItems(ParamValues, QStringLiteral("KEY"), &masterItems);
    // The executor reads a list's rows inside its "ITEM".
    document.EnterElement();
    for (int row = m_nFixedRows; row < m_nRows; ++row) {
        const int state = RowState(row);
        if (state != 1 && state != 2)
            continue;
        document.AddChildElement(QStringLiteral("ROW"));
        document.SetChildAttribute(QStringLiteral("STATUS"), QString::number(state));
        if (state == 1) {
            document.SetChildAttribute(QStringLiteral("KEYFIELD"), DataKeyField);
            document.SetChildAttribute(QStringLiteral("KEYVAL"), SqlKeyLiteral(GetCell(row, 0)->KeyValue(), KeyType));
        }
        document.EnterElement();
        for (int col = m_nFixedCols; col < m_nCols; ++col) {
            document.AddChildElement(QStringLiteral("ITEM"), WrittenValue(row, col, GetItemText(row, col)));
            document.SetChildAttribute(QStringLiteral("KEY"), GetItemText(0, col));
            // A changed row's values go with the values they were read with: the
            // executor writes only what changed here, and refuses a change to a
            // value another user changed meanwhile.
            if (state == 1)
                document.SetChildAttribute(QString::fromUtf16(kValueAsReadAttribute), ValueAsRead(row, col));
        }
        if (state == 2) {
            // A new row's key as its user typed it; without one the database
            // numbers the row or refuses it.
            const QString typedKey = GetCell(row, 0)->KeyValue();
            if (!typedKey.isEmpty() && !DataKeyField.isEmpty()) {
                document.AddChildElement(QStringLiteral("ITEM"), typedKey);
                document.SetChildAttribute(QStringLiteral("KEY"), DataKeyField);
            }
            for (const auto &[key, text] : masterItems) {
                document.AddChildElement(QStringLiteral("ITEM"), text);
                document.SetChildAttribute(QStringLiteral("KEY"), key);
            }
        }
        document.LeaveElement();
    }
    document.LeaveElement();
    return document.GetDocText();
}

int CGridCtrl::SaveAll()
{
    if (!TakeMasterValuesForSave(nullptr) || !SaveRows())
        return 0;
    ControlCommandRecord reload;
    reload.target = ControlName;
    OnDataChange(CMD_RELOAD, reload);
    ShowTip(QStringLiteral("保存成功!"));
    return 1;
}

QString CGridCtrl::DetailListDocument() const
{
    return SaveDocument(true);
}

void CGridCtrl::ApplyReplyRow(int row, const QString &resultXml)
{
    CXmlDoc doc;
    if (!doc.SetDocText(resultXml) || !doc.FindElement() || !doc.FindChildElement(QStringLiteral("ROW")))
        return;
    doc.EnterElement();
    while (doc.FindChildElement()) {
        const QString name = ColumnNameOfElement(doc.GetTagNameAt(doc.ChildPos()));
        if (IsKeyColumn(name))
            continue;
        const int col = ColumnOfName(name);
        if (col > 0)
            SetReadValue(row, col, doc.GetChildText());
    }
    doc.LeaveElement();
}

void CGridCtrl::HandPanelValues(const CGetData &reply)
{
    if (SumField.isEmpty() || reply.Text2.isEmpty())
        return;
    QWidget *host = parentWidget();
    while (host && !platform::hwndOf(host))
        host = host->parentWidget();
    if (!host)
        return;
    ControlCommandRecord record;
    record.value = reply.Text2;
    // From the grid: a group box it lies in hands the values on to their controls.
    record.param = this;
    SendDataChange(host, CMD_SET_VALUE, &record);
}

void CGridCtrl::OnWriteReply(int kind, const CGetData &reply)
{
    const bool succeeded = reply.Status == ReplyStatus::Succeeded;
    // An update's row is the one it was sent for, whatever key the reply names.
    QString keySent = reply.NewKey;
    if (kind > kReplyKindStep && kind % kReplyKindStep == ReplyUpdate)
        keySent = UpdateKeysSent.take(kind);
    // The rows the write was sent beside are still the grid's: no load went out
    // since. Otherwise its totals are of rows no longer shown, and a new row
    // belongs to the load that brings it, if that load asked for it at all.
    const auto load = LoadOfWrite.constFind(kind);
    const bool sameRows = load != LoadOfWrite.constEnd() && *load == LoadsSent;
    LoadOfWrite.remove(kind);
    if (kind > kReplyKindStep)
        kind %= kReplyKindStep;
    switch (kind) {
    case ReplyInsert: {
        if (!succeeded) {
            if (!AfterAddLostTip.isEmpty())
                ShowTip(WithReason(AfterAddLostTip, reply));
            return;
        }
        if (!sameRows) {
            // A load since brought rows of its own: the new row is shown where
            // that load put it, and nowhere when it asked for other rows.
            const int row = FindRowByKey(reply.NewKey);
            if (row > 0) {
                m_idSelectionStart = GridCellID{row, m_nCols > 1 ? 1 : 0};
                SetFocusCell(row, m_nCols > 1 ? 1 : 0);
                EnsureVisible(row, 1);
            }
            if (!AfterAddSuccessTip.isEmpty())
                ShowTip(AfterAddSuccessTip);
            return;
        }
        HandPanelValues(reply);
        if (m_nCols == 0)
            return;
        const int row = InsertRow(QString());
        if (row < 0)
            return;
        const int numberBase = LinkMode == 0 ? PageRecordCount * PageIndex : 0;
        SetItemText(row, 0, QString::number(row + numberBase));
        ApplyReplyRow(row, reply.ResultXml);
        GetCell(row, 0)->SetKeyValue(reply.NewKey);
        CurrentKeyValue = reply.NewKey;
        if (!AutoField.isEmpty()) {
            const int col = ColumnOfName(AutoField);
            if (col > 0)
                SetItemText(row, col, reply.Text6);
        }
        WidenColumnsToRows(row, row);
        ResetScrollBars();
        m_idSelectionStart = GridCellID{row, m_nCols > 1 ? 1 : 0};
        SetFocusCell(row, m_nCols > 1 ? 1 : 0);
        EnsureVisible(row, 1);
        RedrawRow(row);
        DistributeRowData(reply.Text4);
        if (!AfterAddSuccessTip.isEmpty())
            ShowTip(AfterAddSuccessTip);
        return;
    }
    case ReplyDelete: {
        if (!succeeded) {
            if (!AfterDelLossTip.isEmpty())
                ShowTip(WithReason(AfterDelLossTip, reply));
            return;
        }
        const int row = FindRowByKey(reply.NewKey);
        if (row > 0)
            DeleteRow(row);
        if (sameRows) {
            HandPanelValues(reply);
            DistributeRowData(reply.Text4);
        }
        if (row > 0 && m_nRows > m_nFixedRows) {
            const int next = std::min(row, m_nRows - 1);
            m_idCurrentCell = GridCellID{-1, -1};
            m_idSelectionStart = GridCellID{next, m_nCols > 1 ? 1 : 0};
            SetFocusCell(next, m_nCols > 1 ? 1 : 0);
        }
        ResetScrollBars();
        viewport()->update();
        if (!AfterDelSuccessTip.isEmpty())
            ShowTip(AfterDelSuccessTip);
        return;
    }
    case ReplyUpdate: {
        if (!succeeded) {
            if (!AfterEditLostTip.isEmpty())
                ShowTip(WithReason(AfterEditLostTip, reply));
            return;
        }
        if (sameRows)
            HandPanelValues(reply);
        const int row = FindRowByKey(keySent);
        if (row > 0) {
            // An update that changed the row's key answers the key it has now.
            if (!reply.NewKey.isEmpty() && reply.NewKey != GetCell(row, 0)->KeyValue()) {
                if (CurrentKeyValue == GetCell(row, 0)->KeyValue())
                    CurrentKeyValue = reply.NewKey;
                GetCell(row, 0)->SetKeyValue(reply.NewKey);
            }
            m_idSelectionStart = GridCellID{row, 1};
            SetFocusCell(row, m_idCurrentCell.col > 0 ? m_idCurrentCell.col : 1);
            ApplyReplyRow(row, reply.ResultXml);
            WidenColumnsToRows(row, row);
            RedrawRow(row);
        }
        if (sameRows)
            DistributeRowData(reply.Text4);
        if (!AfterEditSuccessTip.isEmpty())
            ShowTip(AfterEditSuccessTip);
        return;
    }
    case ReplyDetailRows:
        // The detail rows' update a message asked for: stored, it changes nothing
        // shown; refused, the user learns it.
        if (!succeeded)
            ShowTip(WithReason(QStringLiteral("数据保存失败"), reply));
        return;
    case ReplySms:
        // The executor answers the count of queued messages in its page-count
        // field, and names the rows' numbers the outbox refused in its message.
        if (succeeded)
            platform::messageBox(this,
                                 QStringLiteral("共%1条短信已推送到发送平台").arg(reply.Number3)
                                     + (reply.Message.isEmpty() ? QString() : QStringLiteral("\n") + reply.Message),
                                 QStringLiteral("提示"));
        else // refused: nothing was queued, and the user learns why
            platform::messageBox(this, reply.Message.isEmpty() ? QStringLiteral("短信没有加入发送队列") : reply.Message,
                                 QStringLiteral("提示"));
        return;
    default:
        return;
    }
}
