#pragma once

#include "core/held_value.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class CADOConnection;
class CADORecordset;

class CXmlDoc;

// A client sends, beside each value of a record it read, the value it read it
// with: the "ITEM"'s attribute "OLD" (older executors ignore it; older clients
// send none, and are served as before). Every field travels, so that triggers,
// messages and rules see the whole record; only those whose value differs from
// the value as read are written and compared with the stored row.
inline constexpr const char16_t *kValueAsReadAttribute = u"OLD";

// Whether the document's current "ITEM" carries a value as read equal to its
// value: a field its user did not change, which the write leaves as stored.
bool ItemKeepsValueAsRead(CXmlDoc &document);

// The lower-case keys of the document's items that keep their value as read:
// fields the write leaves as stored.
QSet<QString> ItemsKeptAsRead(const QString &rowDocument);

// Whether the store writes `sent` into a column of the ADO type as that very
// text, so that a rule after the write may take it as typed: a text without
// blanks around it, a whole number in its plain form ("12", "-3"; in a real
// column a decimal one too, "1500.5"; in an amount column with at most two
// decimals), "0" or "1" for a truth value, a long binary value (an attachment's
// "name:stored name"). Every other form is stored otherwise: "" (a number's 0),
// "010", "+5", "1e3", "1,500.00", "true", any date or time (a timestamp).
bool StoredAsSent(int adoType, const QString &sent);

// The values of a row by lower-case column name, as held.
using HeldRow = QHash<QString, HeldValue>;

// A column of the current record as held (HeldValue::OfStored): its exact value,
// which a rule's statement takes in the engine's form (a number as its plain
// value with every digit it has, never the six decimals a row shows nor a
// double's neighbour; a truth value as 1 or 0; a date or time as the stored
// timestamp; a text as stored; a null as NULL) and a message or script in the
// form the row shows. A long binary value is its text (an attachment's name).
// None for a missing column or no record.
std::optional<HeldValue> StoredHeldValue(CADORecordset &row, const QString &column);

// Every column of the current record, as held; empty without a record.
HeldRow StoredRowValues(CADORecordset &row);

// A column's value in the engine's exact form (StoredHeldValue): what a key,
// a relation or a statement takes of it ("1234567890123456789", never the
// double nearest it with six decimals); empty for a null or no such column.
QString StoredEngineText(CADORecordset &row, const QString &column);

// Whether the stored row holds a number typed in its plain form (StoredAsSent)
// as that very value: a decimal column rounds it to its scale ("1500.555" in a
// "numeric(10,2)" holds 1500.56), a single-precision one to a float's digits.
// True for every other kind, a missing column or no record.
bool StoredRowHoldsSent(CADORecordset &row, const QString &column, const QString &sent);

// What the store will write of `sent` into a column of the ADO type, as held:
// a text trimmed (an empty one a null), an empty number as 0, a number ("010",
// "+5", "1e3", "1,500.00") as its exact value, a truth word as 1 or 0, a date
// or time as its timestamp, an empty date a null. A value the store refuses
// stays as sent (a typed value). A number typed in its plain form keeps that
// form for a person (HeldValue::WithTyped). For the texts that run before the
// store.
HeldValue ValueAsStoreWrites(int adoType, const QString &sent);

// The items (lower-case keys, RowDocumentValues) as the store will write them
// into the row's columns (ValueAsStoreWrites); an item no column is named so,
// and an empty item of a new record's key column (`newKeys`, lower case: the
// database makes that key), stay as sent.
HeldRow ItemsAsStoreWrites(CADORecordset &row, const QHash<QString, QString> &items,
                           const QStringList &newKeys = {});

// The written row the workflow and SMS rules after a write fill their "?" words
// from, by lower-case key: each item of the request (the first of a key) as the
// row now holds it (the current record of `stored`, StoredHeldValue), with the
// text its user typed kept for people where the store wrote it as sent; an item
// left as read was not written and holds what the row holds, and is left out
// when no column of the row is named so; an item no column is named so stays as
// typed. Then every column of that record the request does not hold (the new
// key, the defaults, the fields it left alone), as stored. An item the store
// did not write as sent (`storedOtherwise`, lower-case keys: an empty new key,
// the automatic field, a stamped "Level", a value converted, StoredAsSent), or
// one the row does not hold as typed (StoredRowHoldsSent), takes the row's
// form alone. WrittenRowLookup gives the after texts the same values.
HeldRow WrittenRowValues(CADORecordset &stored, const QString &rowDocument,
                         const QSet<QString> &storedOtherwise = {});

// Run inside the write's transaction, before the row is written: whether the
// stored row still holds every value the document says was read. The row is
// read again, locked on PostgreSQL (an SQLite write transaction already holds
// the file) until the transaction ends, so nobody changes it between this
// comparison and the write. A value compares equal when its text is the text a
// result row gives of the stored value, or when both read as the same number,
// date or truth value (a value the client saved itself comes back as it was
// typed). Long binary values and fields the user did not change are not compared. False, with the refusal as the
// last database error, when a value differs or the row is gone. True at once
// when no item carries a value as read. Table, key column and key value are
// already known to be one name and one literal.
bool StoredRowStillAsRead(CADOConnection &connection, const QString &table, const QString &keyField,
                          const QString &keyValue, const QString &rowDocument);

// Whether a column of the recordset's current record holds what a client reads
// as `text`: the text a result row gives of it, or the same number, date or
// truth value (a null as a null reads).
bool StoredValueReadsAs(CADORecordset &row, const QString &column, const QString &text);
