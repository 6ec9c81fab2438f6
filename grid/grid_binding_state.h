#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// What the grid's data binding keeps between its requests: the current row's key
// and sort, the query sent with its parameters and filter, the page, and the
// columns of the last result.
struct GridBindingState {
    QString CurrentKeyValue; // the key of the focus row
    QString CurrentSortText; // the sort a heading click chose, sent with every query

    QString WorkingSql;    // SQLText with its parameters filled
    // Whether every parameter of WorkingSql was filled (a "?" in a value is none):
    // a load and a reload send it only then.
    bool WorkingSqlFilled = true;
    QString LastSql;       // the text of the last query sent; paging repeats it
    // The filter and the master's values the last load sent beside LastSql: the
    // totals ask for the same rows.
    QString LastFilterSent;
    QString LastValuesSent;
    QString ParamDocument; // "Contents"/"ITEM"/"KEY" of the parameters filled
    QString ParamValues;   // the values a master handed over
    QString FilterText;
    int PageIndex = 0;
    int PageCount = 0;
    int RecordCount = 0;
    QStringList ColumnNames; // the result's columns in reply order, the key included
    int LoadBusy = 0;        // 1 while a query is out
    int KeyType = 0;         // the key column's type code in the result
    // The keys of the rows whose updates await their replies, by the reply
    // kind each was sent with: an update that changed a row's key is answered
    // with the new key, and the row is found by the key it was sent with.
    QHash<int, QString> UpdateKeysSent;
    int UpdatesSent = 0; // writes sent so far, numbering their reply kinds
    // Loads sent so far: a load's reply kind carries its number, and only the
    // latest load's reply fills the grid; a reply to a superseded load is dropped.
    int LoadsSent = 0;
    // The load whose rows the grid held when each write went out, by the write's
    // reply kind: a write's reply touches the rows and totals of that load only.
    QHash<int, int> LoadOfWrite;
};
