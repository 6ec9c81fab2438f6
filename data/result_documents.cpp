#include "data/result_documents.h"

#include "core/send_data.h"
#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "platform/db/ado_types.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <vector>

using namespace platform::db::ado;

namespace {

// Values of the result documents: reals with six decimals, dates with the time.
constexpr int kPrecision = 6;
constexpr int kDateAndTime = 1;

bool isLongBinary(int type)
{
    return type == adBinary || type == adVarBinary || type == adLongVarBinary;
}

struct ColumnOfDocument {
    QString element;
    int type;
};

// Opens the root, writes "FIELD" with its "COL" elements and leaves the root
// current, ready for the rows.
std::vector<ColumnOfDocument> WriteFieldHeader(CXmlDoc &doc, CADORecordset &rs, bool dropLeadingDigits)
{
    std::vector<ColumnOfDocument> columns;
    const int count = rs.GetFieldCount();
    columns.reserve(size_t(std::max(count, 0)));
    doc.AddChildElement(QStringLiteral("FIELD"));
    doc.EnterElement();
    for (int i = 0; i < count; ++i) {
        ColumnOfDocument column{ColumnElementName(rs.GetFieldName(i), dropLeadingDigits), rs.GetFieldTypeAt(i)};
        doc.AddChildElement(QStringLiteral("COL"), column.element);
        doc.SetChildAttributeInt(QStringLiteral("TYPE"), column.type);
        columns.push_back(std::move(column));
    }
    doc.LeaveElement();
    return columns;
}

// The kept entries of one "Column-Key;Column-Key" list.
void ReadTotalList(const QString &list, qint32 kind, QList<TotalItem> &items)
{
    for (const QString &entry : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype dash = entry.indexOf(QLatin1Char('-'));
        if (dash <= 0)
            continue;
        items.append(TotalItem{kind, entry.left(dash), entry.mid(dash + 1)});
    }
}

CXmlDoc StartDocument()
{
    CXmlDoc doc;
    doc.AddSiblingElement(QStringLiteral("DATA"));
    return doc;
}

} // namespace

QString ColumnElementName(const QString &column, bool dropLeadingDigits)
{
    qsizetype start = 0;
    if (dropLeadingDigits) {
        while (start < column.size() && column[start] >= u'0' && column[start] <= u'9')
            ++start;
    }
    QString name = column.mid(start);
    for (QChar &c : name) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return name;
}

QString RecordsetToXml(CSendData &request, CADORecordset *recordset)
{
    CXmlDoc doc = StartDocument();
    if (!recordset || !recordset->IsOpen())
        return doc.GetDocText();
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
    const QString row = QStringLiteral("ROW");
    const bool wantLongBinary = request.WantLongBinary != 0;
    for (int64_t r = first; r < first + count; ++r) {
        doc.AddChildElement(row);
        doc.EnterElement();
        rs.MoveTo(r);
        for (int i = 0; i < int(columns.size()); ++i) {
            const ColumnOfDocument &column = columns[size_t(i)];
            // A name of digits alone leaves nothing to name the element by.
            if (column.element.isEmpty())
                continue;
            const QString value = isLongBinary(column.type) && !wantLongBinary
                                      ? rs.GetFieldDisplayTextAt(i, kPrecision, kDateAndTime)
                                      : rs.GetFieldTextAt(i, kPrecision, kDateAndTime);
            doc.AddChildElement(column.element, value);
        }
        doc.LeaveElement();
    }
    return doc.GetDocText();
}

QString QueryRowsToXml(CDataService &service, const QString &sql)
{
    if (sql.isEmpty())
        return QString();
    CADORecordset rs(service.m_MainConnection);
    if (!rs.OpenQuery(sql) || !rs.IsOpen())
        return QString();
    const int64_t total = rs.GetRecordCount();
    if (total <= 0)
        return QString();
    CXmlDoc doc = StartDocument();
    const std::vector<ColumnOfDocument> columns = WriteFieldHeader(doc, rs, false);
    const QString row = QStringLiteral("ROW");
    for (int64_t r = 0; r < total; ++r) {
        doc.AddChildElement(row);
        doc.EnterElement();
        rs.MoveTo(r);
        for (int i = 0; i < int(columns.size()); ++i) {
            const ColumnOfDocument &column = columns[size_t(i)];
            const QString value = isLongBinary(column.type)
                                      ? rs.GetFieldDisplayText(column.element, kPrecision, kDateAndTime)
                                      : rs.GetFieldTextAt(i, kPrecision, kDateAndTime);
            doc.AddChildElement(column.element, value);
        }
        doc.LeaveElement();
    }
    return doc.GetDocText();
}

QString BuildTotalsXml(const CSendData &request, CADORecordset *recordset)
{
    if (!recordset || !recordset->IsOpen())
        return QString();
    if (request.Text12.isEmpty() && request.Text13.isEmpty())
        return QString();
    QList<TotalItem> items;
    ReadTotalList(request.Text12, TotalItem::Sum, items);
    ReadTotalList(request.Text13, TotalItem::Average, items);

    CXmlDoc doc = StartDocument();
    for (const TotalItem &item : items) {
        const QString value = item.kind == TotalItem::Sum ? recordset->SumField(item.column, kPrecision)
                                                          : recordset->AverageField(item.column, kPrecision);
        doc.AddChildElement(QStringLiteral("ITEM"), value);
        doc.SetChildAttribute(QStringLiteral("KEY"), item.key);
    }
    return doc.GetDocText();
}
