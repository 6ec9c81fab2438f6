#pragma once

#include <QList>
#include <QString>

// One column of a query's result: its name and its ADO type code.
struct DesignColumn {
    QString Name;
    int Type = 0;
};

// The columns a statement answers, asked for as the designer's dialogs ask: the
// engine describes the statement (request command 67) and nothing runs, so a
// statement that writes changes nothing when a designer shows its columns.
// False, with no columns, when the request fails (a peer that cannot describe
// answers status 0), the reply's status is not 1 or its result has no column
// list. Parameters are the caller's to neutralise; their neutral values only
// have to let the statement prepare.
bool QueryDesignColumns(const QString &sql, QList<DesignColumn> *columns);

// The columns of a designed query, its unresolved parameters made neutral; empty
// when the request fails.
QList<DesignColumn> RequestQueryColumns(const QString &query);
