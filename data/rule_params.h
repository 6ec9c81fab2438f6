#pragma once

#include "core/param_substitution.h"
#include "data/values_as_read.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

class CADORecordset;

// Filling the "?name" and "~name" words of rule texts (trigger statements,
// calculation queries, conditions, messages) from a row.

// A lookup (ParamLookup) answers a name's value, or none when the row has no such
// name (the word stays).

// The "ITEM" texts of a row document by their "KEY", the first item of a key
// winning; *parsed (when given) tells whether the document was well formed.
// Keys are column names, and PostgreSQL reports those in lower case whatever
// a design wrote: they are looked up without regard to letter case.
QHash<QString, QString> RowDocumentValues(const QString &xml, bool *parsed = nullptr);
ParamLookup DocumentLookup(const QHash<QString, QString> &values);
// The same for values as held (lower-case keys): a statement takes each in the
// engine's form, a script or message in the form the row shows.
ParamLookup HeldRowLookup(const HeldRow &values);
// A column of the recordset's current record as held (StoredHeldValue: a
// number with every digit it has, never the six decimals a row shows; a truth
// value as 1 or 0 to a statement and -1 to a person; a null as NULL to a
// statement); none for a missing column or no record.
ParamLookup StoredRowLookup(CADORecordset &recordset);

// What a rule's "?" word takes of a row about to be written: the request's item
// of that name (`items`, as the store will write them: ItemsAsStoreWrites). A
// field the request left as read (`keptAsRead`, lower-case keys,
// ItemsKeptAsRead) is not written, so its word takes the value `stored` holds
// (its current record, StoredHeldValue; none without one). A name the request
// does not hold has no value and its word stays.
ParamLookup WrittenRowLookup(const HeldRow &items, const QSet<QString> &keptAsRead, CADORecordset *stored);

// Fills the words of the sources' markers ('?', '~') in one pass (FillParams),
// by the rules given (the login's "CurUser()" and its kin in the same pass, for
// one). With a target the values are put in as fit for it; without one as they
// are (message texts). False when a value cannot stand where its word is; the
// word is then named in *refused. *complete (when given) tells whether every word
// of the designed text was filled (a marker inside a value is none).
bool FillParamWords(QString &text, const QList<ParamSource> &sources, std::optional<ParamTarget> target,
                    QString *refused = nullptr, bool *complete = nullptr, const ParamFillRules &rules = {});
inline bool FillParamWords(QString &text, QChar marker, const ParamLookup &lookup, std::optional<ParamTarget> target,
                           QString *refused = nullptr, bool *complete = nullptr, const ParamFillRules &rules = {})
{
    return FillParamWords(text, {ParamSource{marker, lookup}}, target, refused, complete, rules);
}

// The failure text of a value refused by FillParamWords, kept as the last
// database error so that the reply carries it.
void ReportRefusedParam(const QString &word, const QString &statement);
