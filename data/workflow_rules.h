#pragma once

#include "data/sms_outbox.h"
#include "data/values_as_read.h"

#include <QString>

#include <vector>

class CDataService;
struct RuleRows;

// Rules run after a write of a business table, inside its transaction, for
// moment 5 (after insert), 6 (after update) or 7 (after delete); the rules of
// moment 4 ("保存后") run after an insert and after an update. The rows are
// held (WrittenRowValues, StoredRowValues): the written row ("?" words) and
// the stored row before the write ("~" words; empty on insert). A query
// condition takes each value in the engine's form (a null as NULL), a script
// condition and a message in the form the row shows (a date without a time it
// does not have, true as -1). Rules never fail the write.

// Evaluates each WorkFlow condition of the control (Engine 0 JavaScript, 1 a
// query), flags the nodes of every branch whose "ConVal" equals the result,
// then clears the writing node's own flag.
void RunWorkflowRules(CDataService &service, const QString &nodeId, const QString &controlName, int moment,
                      const HeldRow &writtenRow, const HeldRow &oldRow, const QString &tableName,
                      RuleRows *rules = nullptr);

// Composes the messages of the control's Msg rules and adds them to `pending`,
// for the caller to queue once the write has committed. The numbers come from
// the stored row, or on insert from the written one.
void RunSmsRules(CDataService &service, const QString &nodeId, const QString &controlName, int moment,
                 const HeldRow &writtenRow, const HeldRow &oldRow, const QString &tableName,
                 std::vector<PendingSms> &pending, RuleRows *rules = nullptr);

// The queries of the control's workflow and message rules for the moment;
// empty when the node is not a number. With `rules` the runners above use the
// rows read before.
QString WorkflowRulesQuery(const QString &nodeId, const QString &controlName, int moment);
QString SmsRulesQuery(const QString &nodeId, const QString &controlName, int moment);
