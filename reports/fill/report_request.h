#pragma once

#include <QString>
#include <QStringList>

class CSendData;

// What a report request (command 6) carries, by role.
struct ReportRequest {
    qint32 NodeId = -1;       // the model node whose ShowObject holds the design
    QString MasterTable;      // with the key field and value: the master record
    QString MasterKeyField;
    QString MasterKeyValue;   // the key's value itself, not an SQL literal
    QString MasterQuery;      // the records a type 1 report walks
    QString MasterFilter;     // a record filter on the master query
    // The master's values ("Contents"/"ITEM"/"KEY") that a grid's query was
    // loaded with beside it: the master query's records are theirs.
    QString MasterValues;
    // The three lists come joined by "$", each value whole (JoinWholeValues).
    QStringList DataSetQueries; // one per named detail data set, in the order of the page's detail sources
    QStringList LinkConditions; // the same order: "column=name" pairs joined by ";"
    QStringList DataSetFilters; // the same order: each query's filter condition, for its "Filter()"

    static ReportRequest FromRecord(const CSendData &request);
};
