#pragma once

#include <QString>

#include <cstdint>

namespace platform::db {

// One failure of the database layer, in the shape the wrappers format: the
// provider's result code, the component that raised it and what it said.
struct Error {
    uint32_t code = 0;
    QString source;
    QString description;
    // The statement that failed, when it is not the one that reports the
    // failure (a statement that was held and sent with it).
    QString statement;

    bool isSet() const { return code != 0; }
    void clear() { *this = Error(); }
};

// The platform's own words for a result code, as the COM error object gives them:
// "IDispatch error #n" for the provider-defined range, the system text for the
// common codes, "未知错误 0x…" for everything else.
QString codeMeaning(uint32_t code);

// Fills *error (when given) and returns false, so failures read as one line.
bool fail(Error *error, uint32_t code, const QString &source, const QString &description);

// The failure of an operation on a closed connection or recordset.
bool objectClosed(Error *error, const QString &source);

// A field asked for by a name or index the fields do not have.
bool itemNotFound(Error *error, const QString &source);

} // namespace platform::db
