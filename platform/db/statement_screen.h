#pragma once

#include <QString>
#include <QStringList>

namespace platform::db {

// Why a restricted session may not run this SQL text; empty when it may. One
// statement only, and only a query, INSERT, UPDATE or DELETE (SQLite's
// REPLACE, PostgreSQL's TABLE and MERGE): no schema change, other database
// file, pragma, VACUUM, SET or RESET, transaction control, DO or CALL. On
// PostgreSQL also no function that changes the session's role or runs SQL
// text of its own (set_config, query_to_xml, ts_stat, dblink...), no U&
// escapes, no SELECT INTO and no row locks (FOR UPDATE, FOR SHARE...). With
// queriesOnly, nothing that writes at all.
// The engine still checks the tables and columns the statement touches. What
// the screen holds of the text counts in the calling thread's request's
// memory: a text that would take more is refused with the budget's words.
QString restrictedStatementRefusal(const QString &sql, bool postgres, bool queriesOnly = false);

// How the engine splits SQL text: the number of statements and the first word
// of the first one, in lower case (empty when it opens with anything else).
struct StatementShape {
    int statements = 0;
    QString firstWord;
};
StatementShape statementShape(const QString &sql, bool postgres);

// The statements of SQL text as the engine takes them, each as written
// (without its ";"), blanks and comments around it left out: split at every
// ";" outside literals, quoted names, comments, $tag$ bodies and the bodies
// whose statements end with ";" inside their CREATE (a trigger's BEGIN … END, a
// function's BEGIN ATOMIC … END). None when they would not fit into the
// calling thread's request's memory (the request is then refused).
QStringList splitStatements(const QString &sql, bool postgres);

} // namespace platform::db
