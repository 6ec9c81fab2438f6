// Adding, editing and deleting records through CADORecordset, and its filter and sort.
#include "data/ado_recordset.h"

using platform::db::Error;

// Reports the error only when `ok` is false, then hands `ok` back, so a caller can return the rows
// layer's answer in one line.
bool CADORecordset::Reported(bool ok, const Error &error)
{
    if (!ok)
        ReportError(error);
    return ok;
}

// A failure to begin a record here is not reported. EditMode becomes EditAdd only when a new
// record was begun, and EditNone otherwise.
bool CADORecordset::AddNew()
{
    Error ignored;
    const bool ok = Rows.addNew(&ignored);
    EditMode = ok ? EditAdd : EditNone;
    return ok;
}

// With nothing begun, Update writes nothing and succeeds. Editing an existing record with no
// current record (closed, before the first or after the last) fails without a report. On a failed
// write the error is reported before cancelUpdate drops the pending values.
bool CADORecordset::Update()
{
    if (EditMode == EditNone)
        return true;
    if (EditMode == EditInProgress && (!Rows.isOpen() || Rows.isBof() || Rows.isEof())) {
        EditMode = EditNone;
        return false;
    }
    EditMode = EditNone;
    Error error;
    if (Rows.update(&error))
        return true;
    ReportError(error);
    Rows.cancelUpdate();
    return false;
}

bool CADORecordset::HasPendingWrite() const
{
    return Rows.editState() != platform::db::Recordset::Edit::None;
}

void CADORecordset::CancelUpdate()
{
    Rows.cancelUpdate();
    EditMode = EditNone;
}

bool CADORecordset::Delete(int records)
{
    Q_UNUSED(records); // the current record is the only one ever deleted
    EditMode = EditNone;
    Error error;
    return Reported(Rows.deleteCurrent(&error), error);
}

// A closed recordset refuses a filter without reporting it.
bool CADORecordset::SetFilter(const QString &criterion)
{
    if (!Rows.isOpen())
        return false;
    Query = criterion;
    Error error;
    return Reported(Rows.setFilter(criterion, &error), error);
}

bool CADORecordset::SetSort(const QString &criterion)
{
    Query = criterion;
    Error error;
    return Reported(Rows.setSort(criterion, &error), error);
}
