#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class CADORecordset;
class CDataService;

// The system tables whose rows are known by a column that no two of them may
// share: an account by its name ("UserList"."UserName": the login finds the
// account by it), a navigation panel by its name ("Navigate"."NavigateName":
// groups and the clients' copies name it), a user group by its code
// ("UserOption"."GroupLevel": a code's prefix selects the group with its
// subtree), a group's rights on a node by the group's code and the node
// ("UserFuction"."GroupLevel" and "ID": the rights look takes one row). The
// (first) column of `table`, as the request names it in any letter
// case; empty for any other table.
QString UniqueNameColumn(const QString &table);

// The name a row of such a table holds before a write changes it (the
// recordset on the row as read), a value for each column it is made of; none
// for another table or a row without one.
std::optional<QStringList> NameBeforeWrite(const QString &table, CADORecordset &row);

// Run inside a write's transaction, after its row is stored (the recordset on
// the row as stored): whether no other row of the table holds the stored
// row's name. Writes queue for their transactions (SQLite's write lock, the
// writers' lock on PostgreSQL), so nothing is stored between this look and
// the commit. A changed row that keeps the name it had (`before`) is not
// refused for a twin stored earlier. False, with the refusal as the last
// database error, when another row holds the name, or when the look fails.
bool StoredNameIsUnique(CDataService &service, const QString &table, CADORecordset &stored,
                        const std::optional<QStringList> &before = std::nullopt);
