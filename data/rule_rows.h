#pragma once

#include "platform/db/row_set.h"

#include <QString>
#include <QStringList>

#include <optional>

class CADORecordset;
class CDataService;
class CSendData;

// The rule rows of the writing control that a row write (commands 3 to 5)
// consults: its triggers, SQL calculations, workflow branches and
// short-message rules. They are read together before the write's
// transaction, on PostgreSQL in one round trip. A set whose query failed
// stays empty, and its reader runs the query itself as it always did.
struct RuleRows {
    std::optional<platform::db::RowSet> Triggers;
    std::optional<platform::db::RowSet> Calculations;
    std::optional<platform::db::RowSet> Workflow;
    std::optional<platform::db::RowSet> Messages;
};

// The written row's recordset and its query (one statement), opened with the
// rules: OpenQuery's result, in the same round trip where the request's
// rights allow.
struct RowQuery {
    CADORecordset *Recordset = nullptr;
    QString Sql;
    bool Opened = false;
};

// The one statement of `sql` as CADORecordset::OpenQuery would run it, when it
// may share a batch with the executor's own queries: the statement runs with
// full rights (the request's, or the executor's own) and is the only one of
// its text. Empty otherwise.
QString BatchableStatement(const QString &sql);

// The rules of the request's control for the command's calculation moment
// (CalcMoment) and workflow moment (5, 6 or 7): the triggers when the write
// runs them, the others unless it writes a system table (a write that may
// change them). With `row`, its recordset opens first.
RuleRows ReadRuleRows(CDataService &service, const CSendData &request, int calcMoment, int ruleMoment,
                      bool withTriggers, bool systemTable, RowQuery *row = nullptr);

// Rule rows read before the write's transaction stand for what its later
// reads would see only while nothing in the write touches the rule tables:
// rows of a table that one of the statements names are forgotten, and their
// reader asks again inside the transaction.
void ForgetRuleRowsTouchedBy(RuleRows *rules, const QStringList &statements);

// Opens `rs` on rows read before (taking them) or, without them, on `sql`.
bool OpenRuleRows(CADORecordset &rs, std::optional<platform::db::RowSet> *rows, const QString &sql);
