#pragma once

#include "core/result_rows.h"

#include <QList>
#include <QPair>
#include <QString>

class CGetData;
class CSendData;

// The frame's synchronous requests on its database (local or the application
// server's, as the mode decides).

// Submits the request synchronously; true when its reply has status 1. Otherwise
// *error (when given) says why: the reply's message, or that no reply came.
bool SubmitChecked(CSendData &request, CGetData &reply, QString *error = nullptr);

// Runs a query (command 2) the frame built itself, values in it as literals
// (CSendData::IdentityFilled: the request layer fills no login words into it);
// true with its rows, and its column names when asked, when the reply has
// status 1. Either list may be null (a statement that gives no rows).
bool QueryRows(const QString &sql, QList<ResultRow> *rows, bool wantLongBinary = false,
               QStringList *columns = nullptr);

// The integer key a row holds in `column`; false for any other text, so a key
// read back from a reply is put into SQL only as a number.
bool ReadRowKey(const ResultRow &row, const QString &column, qint64 *key);

// The row document of a write: root "Contents", one "ITEM" per column, its
// attribute "KEY" the column's name and its text the value.
QString RowDocument(const QList<QPair<QString, QString>> &columns);

// Writes columns of the one row of `table` whose `keyField` is the integer
// `keyValue` (command 4). The values travel in the row document and are bound
// by the executing side, never put into SQL text. True when the write
// committed; otherwise *error (when given) says why.
bool UpdateRowByKey(const QString &table, const QString &keyField, qint64 keyValue,
                    const QList<QPair<QString, QString>> &columns, QString *error = nullptr);

// Writes `value` into `column` of the one row of `table` whose `keyField` is the
// integer `keyValue` (command 4), only while the row still holds `asRead`
// there: the value this client read it with (an empty text for none). False,
// with nothing written, when another client changed it since, or when the
// write fails; *error (when given) says why.
bool UpdateValueAsRead(const QString &table, const QString &keyField, qint64 keyValue, const QString &column,
                       const QString &asRead, const QString &value, QString *error = nullptr);

// Writes columns of the one row of `table` whose `keyField` is the integer
// `keyValue` (command 4), each beside the value this client read it with
// (`asRead`, in the order of `columns`): a column whose value is the one read
// keeps what the row holds now, whatever another client stored there since;
// the others are written only while the row still holds what was read in
// them. False, with nothing written, when another client changed one of those
// since, or when the write fails; *error (when given) says why.
bool UpdateRowAsRead(const QString &table, const QString &keyField, qint64 keyValue,
                     const QList<QPair<QString, QString>> &columns, const QStringList &asRead,
                     QString *error = nullptr);

// Inserts one row of `table` (command 3) with the columns in the row document; true,
// with the key the row was given, when the write committed.
bool InsertRow(const QString &table, const QString &keyField, const QList<QPair<QString, QString>> &columns,
               QString *newKey, QString *error = nullptr);

// Deletes the one row of `table` whose `keyField` is the integer `keyValue` (command 5).
bool DeleteRowByKey(const QString &table, const QString &keyField, qint64 keyValue, QString *error = nullptr);
