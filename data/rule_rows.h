#pragma once

#include "platform/db/row_set.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class CADORecordset;
class CDataService;
class CSendData;

// The rule rows of the writing control that a row write (commands 3 to 5)
// consults: its triggers, SQL calculations, workflow branches and
// short-message rules. They are read together before the write's
// transaction, on PostgreSQL in one round trip (or, kept from an earlier
// write, checked again at its start). A set whose query failed stays empty,
// and its reader runs the query itself as it always did.
struct RuleRows {
    std::optional<platform::db::RowSet> Triggers;
    std::optional<platform::db::RowSet> Calculations;
    std::optional<platform::db::RowSet> Workflow;
    std::optional<platform::db::RowSet> Messages;
    // Set when the rules and the row's columns were served from what an
    // earlier request read, without a round trip: the write's transaction
    // reads the mark and the columns again at its start (ConfirmReadAhead).
    struct ReadAhead {
        QString mark;
        QString columnsQuery;
        std::vector<platform::db::Column> columns;
    };
    std::optional<ReadAhead> Unconfirmed;
};

// The written row's recordset and its query (one statement), opened with the
// rules: OpenQuery's result, in the same round trip where the request's
// rights allow.
struct RowQuery {
    CADORecordset *Recordset = nullptr;
    QString Sql;
    bool Opened = false;
    // The query writes nothing whatever the table is (a false condition).
    bool WritesNothing = false;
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
// With `readAhead` (a write that confirms them, see ConfirmReadAhead) rules
// and columns an earlier request read may be served without a round trip.
RuleRows ReadRuleRows(CDataService &service, const CSendData &request, int calcMoment, int ruleMoment,
                      bool withTriggers, bool systemTable, RowQuery *row = nullptr, bool readAhead = false);

// What the start of the write's transaction read of rules served ahead.
enum class ReadAheadCheck {
    Stands,  // nothing was served ahead, or the mark and the columns are as kept
    Changed, // read again and changed (forgotten now), or never read: the
             // write is made again from what is read anew
    Unread,  // the transaction's start failed before reading them
};
// Takes the transaction's start reads (on every path of a write that asked
// for them) and compares them with what was served.
ReadAheadCheck ConfirmReadAhead(CDataService &service, const RuleRows &rules);

// Rule rows read before the write's transaction stand for what its later
// reads would see only while nothing in the write touches the rule tables:
// rows of a table that one of the statements names are forgotten, and their
// reader asks again inside the transaction.
void ForgetRuleRowsTouchedBy(RuleRows *rules, const QStringList &statements);

// Opens `rs` on rows read before (taking them) or, without them, on `sql`.
bool OpenRuleRows(CADORecordset &rs, std::optional<platform::db::RowSet> *rows, const QString &sql);
