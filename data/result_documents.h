#pragma once

#include <QString>

#include <functional>

class CADORecordset;
class CDataService;
class CSendData;
namespace platform::db {
struct BatchQuery;
}

// One requested total of a totals document.
struct TotalItem {
    enum Kind : qint32 { Sum = 0, Average = 1 };
    qint32 kind = Sum;
    QString column;
    QString key;
};

// The rows document ("DATA", "FIELD" with one "COL" per column, one "ROW" per
// record) of the page the request asks for (Number3 page size, 0 for all rows;
// Number4 page index, set to 0 when negative). A closed or missing recordset
// gives the root alone; a page past the end gives no "ROW".
QString RecordsetToXml(CSendData &request, CADORecordset *recordset);

// The rows document of every row the statement returns on the service's main
// connection (column names keep their leading digits); empty when it does not
// open or returns no row.
QString QueryRowsToXml(CDataService &service, const QString &sql);
// The same of a query that ran already, in a batch: empty when it failed.
QString QueryRowsToXml(CDataService &service, platform::db::BatchQuery &ran);

// The text a result document carries for a field of the current record: a
// number with every digit it has and at least six decimals, a date with its
// time, true as -1.
QString DocumentFieldText(CADORecordset &rs, int index);

// The rows document of the current record alone; empty at either end.
QString CurrentRowToXml(CADORecordset &rs);

// The rows document of the row a write stored, read again by its key (the
// statement, or one that ran already in a batch): where the key names other
// rows too (a table without a primary key), `asStored` (CurrentRowToXml of the
// row as the write's store read it back).
QString WrittenRowToXml(CDataService &service, const QString &sql, const std::function<QString()> &asStored);
QString WrittenRowToXml(CDataService &service, platform::db::BatchQuery &ran, const std::function<QString()> &asStored);

// The totals document of the sum list (Text12) and the average list (Text13),
// "Column-Key" entries separated by ";"; empty when neither is given, and
// when the request's time ran out while summing (RequestTimeIsUp then says so).
QString BuildTotalsXml(const CSendData &request, CADORecordset *recordset);

// The name of a column in a rows document ("COL" text): a to z in upper case,
// and without its leading digits when asked (a name of digits alone keeps
// them). Its values stand under XmlElementNameOf that name.
QString ColumnElementName(const QString &column, bool dropLeadingDigits);
