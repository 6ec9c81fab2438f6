#pragma once

#include <QString>

class CADORecordset;

// The object a request's name stands for, as the engine looks it up: its last
// part after any schema prefix, without the quotes or brackets around it
// ("main.[UserList]" -> "UserList").
QString BareSqlName(const QString &name);

// Whether the key column a request names is a column of the open recordset's
// table. A name that is no column must never reach a WHERE clause, where an
// engine might read it as something else.
bool KeyNamesColumn(const CADORecordset &recordset, const QString &keyField);

// Why a write by a key is refused when the key does not name exactly one row
// of the table (`rows` the rows it found): none ("要删除的行不存在:…"), or
// several, where the write would change another row than its sender's, or
// more. `write` names the write ("删除", "保存").
QString KeyRowCountRefusal(const QString &write, const QString &table, const QString &keyField,
                           const QString &keyValue, qint64 rows);
