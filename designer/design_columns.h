#pragma once

#include <QList>
#include <QString>

// One column of a query's result: its name and its ADO type code.
struct DesignColumn {
    QString Name;
    int Type = 0;
};

// The columns a statement answers, asked for as the designer's dialogs ask: one
// query (request command 2) for at most one row. False, with no columns, when the
// request fails, the reply's status is not 1 or its result has no column list.
// Parameters are the caller's to neutralise.
bool QueryDesignColumns(const QString &sql, QList<DesignColumn> *columns);

// The columns of a designed query, its unresolved parameters made neutral; empty
// when the request fails.
QList<DesignColumn> RequestQueryColumns(const QString &query);
