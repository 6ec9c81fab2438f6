#pragma once

#include <QString>
#include <QStringList>

namespace platform::db {

// Why a restricted session may not run this SQL text; empty when it may. One
// statement only, and only a query, INSERT, UPDATE or DELETE (SQLite's
// REPLACE, PostgreSQL's TABLE and MERGE): no schema change, other database
// file, pragma, VACUUM, SET or RESET, transaction control, DO or CALL. With
// queriesOnly, nothing that writes at all. On PostgreSQL also what would cost
// more than the request's time can stop: the calls that answer no cancel get
// what they look for as a short constant, and no row locks (FOR UPDATE, FOR
// SHARE...), which such a call would hold; no U& escapes, which could spell
// such a call's name. What the statement reaches (tables, columns, functions,
// sequences, large objects, settings) is the engine's to decide, by the
// privileges of the restricted session's login (SQLite: its authorizer).
// What the screen holds of the text counts in the calling thread's request's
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

// Whether SQL text holds a statement of transaction control (BEGIN, START
// TRANSACTION, COMMIT, END, ROLLBACK, ABORT, SAVEPOINT, RELEASE, PREPARE
// TRANSACTION, COMMIT or ROLLBACK PREPARED), as the engine splits and reads it:
// a body's BEGIN … END inside its CREATE is none.
bool controlsTransaction(const QString &sql, bool postgres);

} // namespace platform::db
