#pragma once

#include <QHash>
#include <QString>

#include <memory>

class CADORecordset;
class CDataService;

// One data set of a report fill: the rows of a query on the executor's
// connection, with the totals of its columns computed once per opening or
// filter rather than once per cell.
class ReportDataSet {
public:
    // Closed until opened.
    explicit ReportDataSet(CDataService &service);
    ~ReportDataSet();
    ReportDataSet(const ReportDataSet &) = delete;
    ReportDataSet &operator=(const ReportDataSet &) = delete;

    // False when the statement does not open.
    bool Open(const QString &sql);
    // A panel's statement as a query runs it: "Filter()" of its code as "(1=1)";
    // a parameter ("?" and a name) left unfilled in its code stops it (false,
    // nothing run). The statement comes filled (the query a grid loaded, with its
    // filter): a "?" inside a literal may be a value's own ("a?b"), and one that
    // no name follows is the statement's own (HoldsUnfilledMark).
    bool OpenDesigned(const QString &sql);
    // A record filter on the rows held ("" removes it).
    bool Filter(const QString &criterion);
    void Close();

    CADORecordset &Rows() { return *rows_; }
    bool IsOpen() const;
    bool HasRecords();
    // Open, with records, and not past the last one.
    bool AtRecord();

    // The sum or the average of a column over every record, with the decimals;
    // the cursor stays where it was. Empty when the column has none.
    QString Total(const QString &field, int decimals, bool average);

private:
    std::unique_ptr<CADORecordset> rows_;
    QHash<QString, QString> totals_;
};
