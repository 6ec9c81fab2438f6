#pragma once

#include <QString>

class CADOConnection;

// A client that saves only the fields its user changed sends, beside each new
// value, the value it read with the record: the "ITEM"'s attribute "OLD" (older
// executors ignore it; older clients send none, and are served as before).
inline constexpr const char16_t *kValueAsReadAttribute = u"OLD";

// Run inside the write's transaction, before the row is written: whether the
// stored row still holds every value the document says was read. The row is
// read again, locked on PostgreSQL (an SQLite write transaction already holds
// the file) until the transaction ends, so nobody changes it between this
// comparison and the write. A value compares equal when its text is the text a
// result row gives of the stored value, or when both read as the same number,
// date or truth value (a value the client saved itself comes back as it was
// typed). Long binary values are not compared. False, with the refusal as the
// last database error, when a value differs or the row is gone. True at once
// when no item carries a value as read. Table, key column and key value are
// already known to be one name and one literal.
bool StoredRowStillAsRead(CADOConnection &connection, const QString &table, const QString &keyField,
                          const QString &keyValue, const QString &rowDocument);
