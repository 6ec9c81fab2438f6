// The rows a grid that saves all at once keeps until "保存": no load replaces
// them unasked, and a save stores them with the master row they belong to.
#include "grid/grid_ctrl.h"

#include "core/get_data.h"
#include "core/reply_status.h"
#include "core/result_rows.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "platform/message_box.h"
#include "runtime/control_command.h"
#include "runtime/panel_host.h"

#include <QPointer>

bool CGridCtrl::HasUnsavedRows() const
{
    if (!IsUniteSave)
        return false;
    for (int row = m_nFixedRows; row < m_nRows; ++row) {
        const int state = RowState(row);
        if (state == 1 || state == 2)
            return true;
    }
    return false;
}

void CGridCtrl::ForgetUnsavedRows()
{
    for (int row = m_nFixedRows; row < m_nRows; ++row)
        SetRowState(row, 0);
    keptForMovedMaster_ = false;
}

bool CGridCtrl::KeepsRowsOfAnotherMaster(const QString &recordKey) const
{
    if (!HasUnsavedRows())
        return false;
    // Rows made for a record not stored yet are that record's: they follow its
    // insert (FollowRecordKey), and no stored record takes them.
    return keptForMovedMaster_ || unsavedRowsRecord_ != recordKey;
}

void CGridCtrl::FollowRecordKey(const QString &before, const QString &after)
{
    if (HasUnsavedRows() && unsavedRowsRecord_ == before)
        unsavedRowsRecord_ = after;
}

void CGridCtrl::NoteUnsavedRowsRecord()
{
    if (HasUnsavedRows())
        return;
    unsavedRowsRecord_.clear();
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (const auto *host = dynamic_cast<const PanelHost *>(widget)) {
            unsavedRowsRecord_ = host->CurrentKeyValue;
            return;
        }
    }
}

bool CGridCtrl::MayFollowMaster(const QString &master)
{
    const bool moved = master != ParamValues;
    // Back on the row they were loaded under, the kept rows are its rows again.
    if (!moved)
        keptForMovedMaster_ = false;
    return MayReplaceUnsavedRows(moved);
}

void CGridCtrl::NoteCellChangedOnScreen(int row)
{
    // A stored record's row whose cell the user emptied is a changed row, as
    // one changed in the edit window: "保存" stores what the grid shows.
    if (IsUniteSave && row >= m_nFixedRows && row < m_nRows && RowState(row) == 0)
        SetRowState(row, 1);
}

void CGridCtrl::FollowMasterValues()
{
    ControlCommandRecord ask;
    ask.target = MastDataName;
    ask.part = RelationRegulation;
    SendToNamed(CMD_COLLECT_VALUES, ask);
    // Without a master that answers, the grid keeps the values it was given.
    if (!ask.delivered || ask.value == ParamValues)
        return;
    // The pages of another master row are not this one's.
    ParamValues = ask.value;
    PageIndex = 0;
}

void CGridCtrl::TakeRowsAsStored()
{
    ForgetUnsavedRows();
}

bool CGridCtrl::MayReplaceUnsavedRows(bool masterMoved)
{
    if (!HasUnsavedRows())
        return true;
    const QPointer<CGridCtrl> alive(this);
    const int answer = platform::messageBox(this, QStringLiteral("表格数据已修改,是否保存?"), QStringLiteral("提示"),
                                            (masterMoved ? platform::MB_YESNO : platform::MB_YESNOCANCEL)
                                                | platform::MB_ICONQUESTION);
    if (!alive)
        return false;
    if (answer == platform::IDNO) {
        ForgetUnsavedRows();
        return true;
    }
    // A detail grid's rows go with the master row they were loaded for; kept
    // (a refused save), they stay that row's while the master stands elsewhere.
    const QString rowsMaster = ParamValues;
    if (answer != platform::IDYES || !TakeMasterValuesForSave(masterMoved ? &rowsMaster : nullptr) || !SaveRows()
        || !alive) {
        if (alive && masterMoved)
            keptForMovedMaster_ = true;
        return false;
    }
    ShowTip(QStringLiteral("保存成功!"));
    return bool(alive);
}

bool CGridCtrl::TakeMasterValuesForSave(const QString *rowsMaster)
{
    if (LinkMode == 0)
        return true;
    if (rowsMaster)
        ParamValues = *rowsMaster;
    else if (!keptForMovedMaster_)
        ParamValues = AskMasterValues();
    QList<QPair<QString, QString>> items;
    ReadKeyedItems(ParamValues, QStringLiteral("KEY"), &items);
    for (const auto &item : items) {
        if (item.second.isEmpty()) {
            platform::messageBox(this, QStringLiteral("主表数据不完整,请完善主表数据再保存!"), QStringLiteral("警告"));
            return false;
        }
    }
    return true;
}

bool CGridCtrl::SaveRows()
{
    for (int row = m_nFixedRows; row < m_nRows; ++row) {
        if (RowState(row) != 1 && RowState(row) != 2)
            continue;
        QList<QPair<QString, QString>> cells;
        for (int col = m_nFixedCols; col < m_nCols; ++col)
            cells.append({GetItemText(0, col), GetItemText(row, col)});
        if (!NumbersFit(cells))
            return false;
    }
    CSendData request;
    request.Command = RequestCommand::SaveForm;
    request.XmlData = SaveDocument(false);
    request.Number1 = NodeID;
    request.FileName = ControlName;
    request.Number3 = PageRecordCount;
    request.Number4 = PageIndex;
    request.WantLongBinary = 0;
    CGetData reply;
    const QPointer<CGridCtrl> alive(this);
    const int answered = SubmitRequest(reply, request);
    if (!alive)
        return false;
    // The request itself has shown a refusal's reason: the grid's words alone
    // follow it, so that the user reads the reason once.
    if (!answered || reply.Status != ReplyStatus::Succeeded) {
        ShowTip(QStringLiteral("保存失败!"));
        return false;
    }
    ForgetUnsavedRows();
    return true;
}
