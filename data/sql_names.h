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
