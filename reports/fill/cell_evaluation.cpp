/*
 * Turns one design cell into a filled cell for the data set's current state: the kind picks where
 * the value comes from, most values pass through the cell's display rule, and the result is placed
 * at the band's origin. Field reads that land on binary columns make picture cells, whose raw text
 * skips the display rule. Row-and-column cells read a fixed row and put the cursor back; query
 * cells run their own query on the service's main connection.
 */
#include "reports/fill/cell_evaluation.h"

#include "core/date_text.h"
#include "core/param_substitution.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "data/eval_java_script.h"
#include "platform/db/ado_types.h"
#include "reports/fill/report_data_set.h"
#include "reports/model/report_cell.h"

using namespace platform::db::ado;

namespace {

bool isByteData(int adoType)
{
    return adoType == adBinary || adoType == adVarBinary || adoType == adLongVarBinary;
}

// A value read from the data set, with what the byte-data rule needs to know.
struct FieldValue {
    QString text;
    // Set from the column's ADO type; true makes kinds 1, 3 and 4 give a picture instead of text.
    bool byteData = false;
};

// The field the cell names; its column type is looked up only when the
// caller can use it (kind 1 becomes a picture only with format 2).
FieldValue fieldByName(CADORecordset &rows, const CReportCell &design, bool askType)
{
    // Without askType the type is never looked up, so byteData stays false; FieldExists guards the
    // type lookup for names the data set lacks.
    return {rows.GetFieldText(design.FieldName, design.Decimals, design.Format),
            askType && rows.FieldExists(design.FieldName) && isByteData(rows.GetFieldType(design.FieldName))};
}

FieldValue fieldAt(CADORecordset &rows, int column, const CReportCell &design)
{
    // Reading by index always looks up the type, so these reads can always become pictures.
    return {rows.GetFieldTextAt(column, design.Decimals, design.Format), isByteData(rows.GetFieldTypeAt(column))};
}

bool columnInRange(ReportDataSet *data, const CReportCell &design)
{
    // Only the upper bound is tested here; callers that read by index check RefColumn >= 0
    // themselves.
    return data && data->IsOpen() && design.RefColumn < data->Rows().GetFieldCount();
}

// Kind 4: the field at the reference row, the cursor left where it was.
enum class RowColumnCase { Value, Empty, NoCell };
RowColumnCase fieldAtRow(ReportDataSet *data, const CReportCell &design, FieldValue *value)
{
    // The range checks come before the neither-field-nor-column test, so such a cell on a missing
    // or closed data set gives an empty cell rather than none. Example: RefRow 3 on 10 rows
    // passes, while RefRow 10 gives Empty.
    if (!columnInRange(data, design) || design.RefRow < 0 || design.RefRow >= data->Rows().GetRecordCount())
        return RowColumnCase::Empty;
    // A field name wins over the column index, though RefColumn must still pass the upper bound
    // above.
    const bool byName = !design.FieldName.isEmpty();
    if (!byName && design.RefColumn < 0)
        return RowColumnCase::NoCell;
    CADORecordset &rows = data->Rows();
    // The position is saved and restored so the master cursor that other cells read stays on its
    // record.
    const int64_t position = rows.GetAbsolutePosition();
    rows.MoveTo(design.RefRow);
    *value = byName ? fieldByName(rows, design, true) : fieldAt(rows, design.RefColumn, design);
    rows.MoveTo(position);
    return RowColumnCase::Value;
}

QString queryValue(const CellEvaluationContext &context, const CReportCell &design, bool *found)
{
    *found = false;
    if (design.Query.isEmpty())
        return QString();
    CADORecordset rows(context.Service.m_MainConnection);
    // A query that gives no rows or no columns leaves found false, so the caller shows the empty
    // text without running the display rule.
    if (!rows.OpenQuery(design.Query) || !rows.IsOpen() || rows.GetRecordCount() <= 0 || rows.GetFieldCount() <= 0)
        return QString();
    *found = true;
    // Only the first column of the first record is used.
    return rows.GetFieldTextAt(0, design.Decimals, design.Format);
}

} // namespace

QString ApplyDisplayRule(const CReportCell &design, const QString &value)
{
    // Without a rule, or without a cell text to name the value, the value passes unchanged.
    if (design.DisplayRule.isEmpty() || design.CellText.isEmpty())
        return value;
    QString script = design.DisplayRule;
    const auto cellValue = [&](const QString &name) {
        return name == design.CellText ? std::optional<QString>(value) : std::nullopt;
    };
    // Only the cell's own words are filled; any other "?" (a conditional operator)
    // stays for the script.
    if (!FillParams(script, ParamTarget::Script, cellValue).refused.isEmpty())
        return QString();
    return EvalJavaScript(script);
}

std::optional<FilledCell> EvaluateCell(const CellEvaluationContext &context, ReportDataSet *data,
                                       const CReportCell &design, qint64 originX, qint64 bandY)
{
    QString value;
    // kind starts as the design's and changes only when take turns a byte-data field into a
    // picture.
    qint32 kind = design.CellKind;
    // Kinds 1, 3 and 4 on a byte column become pictures.
    const auto take = [&](const FieldValue &field, bool picture) {
        // Pictures keep the field's raw text and skip the display rule.
        value = picture ? field.text : ApplyDisplayRule(design, field.text);
        if (picture)
            kind = ReportCellKind::Image;
    };
    switch (design.CellKind) {
    case ReportCellKind::Text:
        value = ApplyDisplayRule(design, design.CellText);
        break;
    case ReportCellKind::Field:
        if (data && data->AtRecord()) {
            // Kind 1 checks for byte data only with format 2, so a binary field under any other
            // format stays a text cell.
            const FieldValue field = fieldByName(data->Rows(), design, design.Format == 2);
            take(field, field.byteData);
        }
        break;
    case ReportCellKind::FieldName:
        // The cell shows the column's name, not a value, so it needs no current record.
        if (columnInRange(data, design) && design.RefColumn >= 0)
            value = ApplyDisplayRule(design, data->Rows().GetFieldName(design.RefColumn));
        break;
    case ReportCellKind::FieldByIndex:
        // Unlike the column-name kind, reading a value needs a current record.
        if (columnInRange(data, design) && design.RefColumn >= 0 && data->AtRecord()) {
            const FieldValue field = fieldAt(data->Rows(), design.RefColumn, design);
            take(field, field.byteData);
        }
        break;
    case ReportCellKind::RowColumn: {
        FieldValue field;
        const RowColumnCase found = fieldAtRow(data, design, &field);
        // Apart from an unknown kind, this is the only case that makes no cell; an Empty result
        // still yields a cell with empty text.
        if (found == RowColumnCase::NoCell)
            return std::nullopt;
        if (found == RowColumnCase::Value)
            take(field, field.byteData);
        break;
    }
    case ReportCellKind::Date:
        value = ApplyDisplayRule(design, FormatDateTime(context.Now, DateOnlyFormat()));
        break;
    case ReportCellKind::DateTime:
        value = ApplyDisplayRule(design, FormatDateTime(context.Now, DateTimeFormat()));
        break;
    case ReportCellKind::Time:
        value = ApplyDisplayRule(design, FormatDateTime(context.Now, TimeOnlyFormat()));
        break;
    case ReportCellKind::GrandTotal:
    case ReportCellKind::GrandAverage:
        if (data && data->IsOpen())
            value = data->Total(design.FieldName, design.Decimals, design.CellKind == ReportCellKind::GrandAverage);
        break;
    case ReportCellKind::Image:
        value = design.ValueText;
        break;
    case ReportCellKind::Query: {
        bool found = false;
        value = queryValue(context, design, &found);
        if (found)
            value = ApplyDisplayRule(design, value);
        break;
    }
    case ReportCellKind::Barcode:
        // The symbol's text: the field's value when the cell names one, else
        // the cell's own text; the symbology travels in the format.
        if (!design.FieldName.isEmpty()) {
            if (data && data->AtRecord())
                value = ApplyDisplayRule(design, data->Rows().GetFieldText(design.FieldName, design.Decimals, 0));
        } else {
            value = ApplyDisplayRule(design, design.CellText);
        }
        break;
    case ReportCellKind::RecordNumber:
        if (data && data->IsOpen())
            value = QString::number(data->Rows().GetAbsolutePosition() + 1);
        break;
    case ReportCellKind::Line:
    case ReportCellKind::PageNumber:
    case ReportCellKind::PageCount:
    case ReportCellKind::PageTotal:
    case ReportCellKind::PageAverage:
        break; // set when the pages are written, or nothing to show
    default:
        // Kinds outside this list give no cell.
        return std::nullopt;
    }

    FilledCell cell;
    cell.Design = &design;
    cell.Value = std::move(value);
    cell.Kind = kind;
    // X and Y add the band's origin to the design position and are narrowed to 32 bits.
    cell.X = qint32(design.Rect.left + originX);
    cell.Y = qint32(design.Rect.top + bandY);
    cell.Width = design.Rect.right - design.Rect.left;
    // With y upward the bottom lies below the top, so the height is negative: top 800 and bottom 0
    // give -800.
    cell.Height = design.Rect.bottom - design.Rect.top;
    return cell;
}
