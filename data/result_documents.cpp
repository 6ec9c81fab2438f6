#include "data/result_documents.h"

#include "core/number_text.h"
#include "core/send_data.h"
#include "core/xml_names.h"
#include "core/xml_stream_writer.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "data/request_time.h"
#include "platform/db/column_traits.h"
#include "platform/db/driver.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// Values of the result documents: numbers with every digit they have and at
// least six decimals, dates with the time.
constexpr int kPrecision = 6;
constexpr int kDateAndTime = 1;
// Characters reserved ahead for a large page at most (128 MB).
constexpr int64_t kMaxReserve = int64_t(1) << 26;

struct ColumnOfDocument {
    QString element; // the "COL" text written as an element name
    int type;
    platform::db::TypeClass kind; // typeClassOf(type), looked up once per column
};

// Writes "FIELD" with its "COL" elements.
std::vector<ColumnOfDocument> WriteFieldHeader(XmlStreamWriter &doc, CADORecordset &rs, bool dropLeadingDigits)
{
    std::vector<ColumnOfDocument> columns;
    const int count = rs.GetFieldCount();
    columns.reserve(size_t(std::max(count, 0)));
    doc.BeginElement(u"FIELD");
    for (int i = 0; i < count; ++i) {
        const int type = rs.GetFieldTypeAt(i);
        const QString name = ColumnElementName(rs.GetFieldName(i), dropLeadingDigits);
        ColumnOfDocument column{XmlElementNameOf(name), type, platform::db::typeClassOf(type)};
        doc.AddElement(u"COL", name, u"TYPE", QString::number(column.type));
        columns.push_back(std::move(column));
    }
    doc.EndElement();
    return columns;
}

// A column's element with the field's text in the current record: the
// engine's own text goes straight into the document where it has it.
void AddFieldText(XmlStreamWriter &doc, CADORecordset &rs, int i, const ColumnOfDocument &column)
{
    if (column.kind == platform::db::TypeClass::Real || column.kind == platform::db::TypeClass::Currency) {
        // Every digit the number has, never cut to the six decimals shown.
        // Digits, sign and point only: nothing to escape, and no string per
        // cell where the number is a real.
        char number[kNumberTextRoom];
        if (const char *end = rs.WriteFieldNumberTextAt(i, column.kind, kPrecision, number))
            doc.AddElementUtf8(column.element, QByteArrayView(number, end - number));
        else
            doc.AddElement(column.element, rs.GetFieldNumberTextAt(i, column.kind, kPrecision));
        return;
    }
    platform::db::CellText cell;
    if (!rs.GetFieldCellTextAt(i, column.kind, kDateAndTime, &cell))
        doc.AddElement(column.element, rs.GetFieldTextAt(i, kPrecision, kDateAndTime));
    else if (cell.utf16)
        doc.AddElement(column.element, QStringView(cell.utf16, cell.size));
    else
        doc.AddElementUtf8(column.element, QByteArrayView(cell.utf8, cell.size));
}

// Writes one "ROW" per record from `first` on, each record reached by position.
// `writeField` adds a column's element for the current record.
template <typename WriteField>
void WriteRows(XmlStreamWriter &doc, CADORecordset &rs, const std::vector<ColumnOfDocument> &columns, int64_t first,
               int64_t count, WriteField writeField)
{
    for (int64_t r = 0; r < count; ++r) {
        // A request's rows are written only until its time is up: the caller
        // answers "stopped" then (RequestTimeIsUp).
        if ((r & 255) == 255 && RequestTimeIsUp())
            return;
        const qsizetype before = doc.Size();
        doc.BeginElement(u"ROW");
        rs.MoveTo(first + r);
        for (int i = 0; i < int(columns.size()); ++i)
            writeField(i, columns[size_t(i)]);
        doc.EndElement();
        // Large pages: room for the rest once the first row shows their size,
        // so that the text is not copied again and again while it grows. A
        // first row of unusual length must not reserve without bound.
        if (r == 0 && count > 64) {
            const int64_t estimate = int64_t(doc.Size() - before) * (count - 1) * 5 / 4;
            doc.Reserve(doc.Size() + qsizetype(std::min<int64_t>(estimate, kMaxReserve)));
        }
    }
}

// Each kept entry of one "Column-Key;Column-Key" list, in order, read in
// place: the list is never split into entries of its own, whatever its length.
// Stops when `take` answers false.
template <typename Take>
bool ForEachTotal(const QString &list, qint32 kind, const Take &take)
{
    const QStringView text(list);
    for (qsizetype from = 0; from < text.size();) {
        qsizetype to = text.indexOf(u';', from);
        if (to < 0)
            to = text.size();
        const QStringView entry = text.sliced(from, to - from);
        from = to + 1;
        const qsizetype dash = entry.indexOf(u'-');
        if (dash <= 0)
            continue;
        if (!take(kind, entry.first(dash), entry.sliced(dash + 1)))
            return false;
    }
    return true;
}

const QString kRoot = QStringLiteral("DATA");

} // namespace

QString ColumnElementName(const QString &column, bool dropLeadingDigits)
{
    qsizetype start = 0;
    if (dropLeadingDigits) {
        while (start < column.size() && column[start] >= u'0' && column[start] <= u'9')
            ++start;
    }
    // A name of digits alone keeps them: its values need a name to stand under.
    QString name = start < column.size() ? column.mid(start) : column;
    for (QChar &c : name) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return name;
}

QString DocumentFieldText(CADORecordset &rs, int index)
{
    const platform::db::TypeClass kind = platform::db::typeClassOf(rs.GetFieldTypeAt(index));
    if (kind == platform::db::TypeClass::Real || kind == platform::db::TypeClass::Currency)
        return rs.GetFieldNumberTextAt(index, kind, kPrecision);
    return rs.GetFieldTextAt(index, kPrecision, kDateAndTime);
}

QString RecordsetToXml(CSendData &request, CADORecordset *recordset)
{
    XmlStreamWriter doc(kRoot);
    if (!recordset || !recordset->IsOpen())
        return doc.Finish();
    CADORecordset &rs = *recordset;

    if (request.Number4 < 0)
        request.Number4 = 0;
    const int64_t pageSize = request.Number3;
    const int64_t first = int64_t(request.Number4) * pageSize;
    const int64_t total = rs.GetRecordCount();
    int64_t count = 0;
    if (pageSize == 0)
        count = total;
    else if (pageSize > 0 && first < total)
        count = std::min(pageSize, total - first);

    const std::vector<ColumnOfDocument> columns = WriteFieldHeader(doc, rs, true);
    const bool wantLongBinary = request.WantLongBinary != 0;
    WriteRows(doc, rs, columns, first, count, [&](int i, const ColumnOfDocument &column) {
        if (column.kind == platform::db::TypeClass::Binary && !wantLongBinary)
            doc.AddElement(column.element, rs.GetFieldDisplayTextAt(i, kPrecision, kDateAndTime));
        else
            AddFieldText(doc, rs, i, column);
    });
    return doc.Finish();
}

namespace {

QString rowsOfQuery(CADORecordset &rs, int64_t first = 0, int64_t count = -1)
{
    if (!rs.IsOpen())
        return QString();
    const int64_t total = rs.GetRecordCount();
    if (count < 0)
        count = total - first;
    if (total <= 0 || first < 0 || count <= 0 || first + count > total)
        return QString();
    XmlStreamWriter doc(kRoot);
    const std::vector<ColumnOfDocument> columns = WriteFieldHeader(doc, rs, false);
    WriteRows(doc, rs, columns, first, count, [&](int i, const ColumnOfDocument &column) {
        if (column.kind == platform::db::TypeClass::Binary)
            doc.AddElement(column.element, rs.GetFieldDisplayTextAt(i, kPrecision, kDateAndTime));
        else
            AddFieldText(doc, rs, i, column);
    });
    return doc.Finish();
}

} // namespace

QString QueryRowsToXml(CDataService &service, const QString &sql)
{
    if (sql.isEmpty())
        return QString();
    CADORecordset rs(service.m_MainConnection);
    return rs.OpenQuery(sql) ? rowsOfQuery(rs) : QString();
}

QString QueryRowsToXml(CDataService &service, platform::db::BatchQuery &ran)
{
    CADORecordset rs(service.m_MainConnection);
    return rs.OpenResult(ran.sql, ran) ? rowsOfQuery(rs) : QString();
}

QString CurrentRowToXml(CADORecordset &rs)
{
    if (!rs.IsOpen() || rs.IsEof() || rs.IsBof())
        return QString();
    const int64_t position = rs.GetAbsolutePosition();
    QString doc = rowsOfQuery(rs, position, 1);
    rs.MoveTo(position);
    return doc;
}

namespace {

// Where the key found other rows too (a table without a primary key whose key
// value repeats), the row as the write stored it: the reply names the row it
// stored, never its namesakes.
QString oneWrittenRow(CADORecordset &found, const std::function<QString()> &asStored)
{
    return found.IsOpen() && found.GetRecordCount() > 1 ? asStored() : rowsOfQuery(found);
}

} // namespace

QString WrittenRowToXml(CDataService &service, const QString &sql, const std::function<QString()> &asStored)
{
    if (sql.isEmpty())
        return QString();
    CADORecordset rs(service.m_MainConnection);
    return rs.OpenQuery(sql) ? oneWrittenRow(rs, asStored) : QString();
}

QString WrittenRowToXml(CDataService &service, platform::db::BatchQuery &ran, const std::function<QString()> &asStored)
{
    CADORecordset rs(service.m_MainConnection);
    return rs.OpenResult(ran.sql, ran) ? oneWrittenRow(rs, asStored) : QString();
}

QString BuildTotalsXml(const CSendData &request, CADORecordset *recordset)
{
    if (!recordset || !recordset->IsOpen())
        return QString();
    if (request.Text12.isEmpty() && request.Text13.isEmpty())
        return QString();

    // Each column is walked once, however many entries name it, and only
    // until the request's time is up; the document of the entries counts in
    // the request's memory as it grows.
    struct Totals {
        QString sum, average;
    };
    QHash<int, Totals> byColumn;
    XmlStreamWriter doc(kRoot);
    qsizetype looked = 0;
    const auto add = [&](qint32 kind, QStringView name, QStringView key) {
        if ((++looked & 1023) == 0 && RequestTimeIsUp())
            return false;
        const QString column = name.toString();
        const int index = recordset->GetFieldIndex(column);
        auto totals = byColumn.constFind(index);
        if (totals == byColumn.cend()) {
            if (RequestTimeIsUp())
                return false;
            Totals made;
            if (index >= 0)
                recordset->FieldTotals(column, kPrecision, &made.sum, &made.average);
            if (RequestTimeIsUp())
                return false;
            totals = byColumn.insert(index, made);
        }
        doc.AddElement(u"ITEM", kind == TotalItem::Sum ? totals->sum : totals->average, u"KEY", key);
        return !doc.Refused();
    };
    if (!ForEachTotal(request.Text12, TotalItem::Sum, add) || !ForEachTotal(request.Text13, TotalItem::Average, add))
        return QString();
    return doc.Finish();
}
