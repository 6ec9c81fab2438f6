// PENDING: stand-ins for the display texts and the editing half of the
// recordset, so that the executor builds before they land. Removed on merge.
#include "data/ado_recordset.h"

#include "platform/db/ado_types.h"

using namespace platform::db::ado;

// The mode is not used. Reals and decimals print fixed with `precision` decimals (2.5 at precision
// 2 gives "2.50"), booleans as the integer read, binary columns as an empty text, and the rest
// through GetFieldString.
QString CADORecordset::GetFieldTextAt(int index, int precision, int mode)
{
    Q_UNUSED(mode);
    const int type = GetFieldTypeAt(index);
    QString text;
    switch (type) {
    case adSingle:
    case adDouble:
    case adNumeric: {
        double d = 0;
        GetFieldDouble(index, d);
        return QString::number(d, 'f', precision);
    }
    case adBoolean: {
        int v = 0;
        GetFieldInt(index, v);
        return QString::number(v);
    }
    case adBinary:
    case adVarBinary:
    case adLongVarBinary:
        return QString();
    default:
        GetFieldString(index, text, QString());
        // An integer column with no text (null, or no current record) shows as "0".
        if (text.isEmpty() && (type == adInteger || type == adSmallInt || type == adBigInt))
            return QStringLiteral("0");
        return text;
    }
}

// An unknown name gives an empty text without any report.
QString CADORecordset::GetFieldText(const QString &name, int precision, int mode)
{
    return FieldExists(name) ? GetFieldTextAt(Rows.fieldIndex(name), precision, mode) : QString();
}

// The display forms give exactly the full forms' texts.
QString CADORecordset::GetFieldDisplayTextAt(int index, int precision, int mode)
{
    return GetFieldTextAt(index, precision, mode);
}

QString CADORecordset::GetFieldDisplayText(const QString &name, int precision, int mode)
{
    return GetFieldText(name, precision, mode);
}

// The totals give empty texts. Adding, updating, filtering, sorting and setting from text all
// answer false without touching the rows, and CancelUpdate does nothing.
QString CADORecordset::SumField(const QString &, int) { return QString(); }
QString CADORecordset::AverageField(const QString &, int) { return QString(); }
bool CADORecordset::AddNew() { return false; }
bool CADORecordset::Update() { return false; }
void CADORecordset::CancelUpdate() {}
bool CADORecordset::SetFilter(const QString &) { return false; }
bool CADORecordset::SetSort(const QString &) { return false; }
bool CADORecordset::SetFieldFromText(const QString &, const QString &) { return false; }
