#pragma once

#include "core/param_substitution.h"

#include <QString>

struct ControlCommandRecord;

// The condition of a fuzzy filter (code 19) that a panel, a grid or an icon board
// receives: its "?" words filled once, from the condition as designed (the
// record's value), each value as an SQL literal or a number, with the sender's
// values and then the receiver's own (ValuesForReceiver). A value's own "?", "%"
// or quote is never read again.
enum class FuzzyCondition {
    Ready,    // *condition is the filled condition
    Empty,    // a search text between two wildcards is empty ("like '%?Name%'"
              // with nothing typed), or the designed condition holds "%%"
    Unfilled, // a word was left: nothing answered it, or its value cannot stand there
};
FuzzyCondition FillFuzzyCondition(const ControlCommandRecord &record, const ParamLookup &own,
                                  const ParamFillRules &ownRules, QString *condition);
