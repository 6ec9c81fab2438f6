#pragma once

#include "data/values_as_read.h"

#include <QHash>
#include <QSet>
#include <QString>

class CADORecordset;
class CDataService;
class CSendData;
struct RuleRows;

// TriggerMoment, the STime code of a TheTrigger row.
namespace TriggerMoment {
enum : int {
    BeforeSave = 0,
    BeforeInsert = 1,
    BeforeUpdate = 2,
    BeforeDelete = 3,
    AfterSave = 4,
    AfterInsert = 5,
    AfterUpdate = 6,
    AfterDelete = 7,
};
}

// The statements of the writing control for one write; each text may hold
// several statements separated by "\r\ngo\r\n". The operation texts are the
// moments of the command (insert, update or delete).
struct TriggerStatementSet {
    QString BeforeSave;
    QString AfterSave;
    QString BeforeOperation;
    QString AfterOperation;
    // The parameter word whose value could not be put into a statement; the
    // write must not run then.
    QString Refused;

    // After an insert or update the after texts are filled only once the row is
    // stored (FillAfterTriggerWords): what they hold until then is as designed.
    bool AfterWordsPending = false;
    QString RowDocument;             // the request's row document (XmlData)
    // The lower-case keys of items the store did not write as sent (an empty
    // new key, the automatic field, a stamped "Level"; WriteRowFields).
    QSet<QString> StoredOtherwise;
    bool AfterSaveTakesRowWords = false;
    bool AfterOperationTakesRowWords = false;
    HeldRow RowBefore; // the stored row before the write, for "~"
};

// Fills the set for the request's Command (3, 4 or 5) from the triggers of its
// control (Number1 node, FileName control); "~" words from the current record
// of `row` (the stored row; empty on insert). "?" words of the texts that run
// before the row is stored come from XmlData as the store will write them
// (ItemsAsStoreWrites), except that a field the request leaves as read is taken
// from the stored row (on an insert it stays unfilled): no rule sees a value the
// write does not store. The after texts of an insert
// or update wait for FillAfterTriggerWords; a delete's are filled at once.
// With `rules`, the triggers read before are used.
void CollectTriggerSql(CDataService &service, const CSendData &request, CADORecordset *row,
                       TriggerStatementSet &set, RuleRows *rules = nullptr);

// The query of the triggers of the request's control; empty when it names none.
QString TriggerRulesQuery(const CSendData &request);

// Fills the "?" and "~" words of the after texts of an insert or update, once
// the row is written: a "?" word takes the row as the table now holds it, read
// in the write's transaction (another user's change of a field the request
// left as read included; the new key, a default), as held (WrittenRowValues):
// its exact value in the engine's form, a null as NULL; a name that is no
// column takes the request's item as typed, and one that is neither stays.
// False, with the refusal as the last database error, when a value cannot stand
// where its word is.
bool FillAfterTriggerWords(TriggerStatementSet &set, CADORecordset &stored);

// Stores the record being written (`store`) and leaves `row` on the row as the
// table then holds it: the store reads it back, and a record with nothing to
// write is read again by `rowQuery` inside the transaction.
template <typename Store>
bool StoreAndReadBack(CADORecordset &row, const QString &rowQuery, Store store);
bool ReadRowAgain(CADORecordset &row, const QString &rowQuery);
bool RecordHasEdits(CADORecordset &row);

template <typename Store>
bool StoreAndReadBack(CADORecordset &row, const QString &rowQuery, Store store)
{
    const bool writes = RecordHasEdits(row);
    return store() && (writes || ReadRowAgain(row, rowQuery));
}

// Fills the "~" words from the row's current record.
void FillRowWords(QString &text, CADORecordset *row, QString *refused = nullptr);

// The before- and after-delete statement of a detail row (the first trigger of
// each moment), "?" words filled from the detail row. False when a value
// cannot be put into its statement.
bool CollectListDeleteTriggers(CDataService &service, const QString &nodeId, const QString &controlName,
                               CADORecordset &detailRow, QString &beforeDelete, QString &afterDelete);

// Runs trigger statements (joined by "\r\ngo\r\n") as the executor's own:
// an administrator designed them; the row's values stand in them as literals.
bool RunTriggerStatements(CDataService &service, const QString &statements);
// The same inside a write that rolls back when one of them fails (the row
// writes): on PostgreSQL they travel with the write's next statement, which
// then reports their failure.
bool RunWriteTriggerStatements(CDataService &service, const QString &statements);

// Deletes the detail rows a detail-list document names, with their triggers,
// inside the caller's transaction. True for an empty text; false for a text or
// list that cannot be read, a table that cannot be opened, or any statement or
// deletion that fails (the caller then rolls the whole delete back). A
// restricted request deletes only where the list's node lets it delete.
bool DeleteDetailLists(CDataService &service, const QString &document);
