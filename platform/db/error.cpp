#include "platform/db/error.h"

#include "platform/db/ado_types.h"

namespace platform::db {

QString codeMeaning(uint32_t code)
{
    // Codes of the interface facility from 0x80040200 up are numbered by the
    // provider; the error object shows their offset.
    if (code >= 0x80040200u && code <= 0x8004FFFFu)
        return QStringLiteral("IDispatch error #%1").arg(code - 0x80040200u);
    switch (code) {
    case hr::kUnspecified:
        return QStringLiteral("Unspecified error");
    case 0x80004001u:
        return QStringLiteral("Not implemented");
    case 0x8007000Eu:
        return QStringLiteral("Not enough storage is available to complete this operation.");
    case 0x80070057u:
        return QStringLiteral("The parameter is incorrect.");
    default:
        return QStringLiteral("Unknown error 0x%1").arg(QString::number(code, 16).toUpper());
    }
}

bool fail(Error *error, uint32_t code, const QString &source, const QString &description)
{
    if (error) {
        error->code = code;
        error->source = source;
        error->description = description;
    }
    return false;
}

bool objectClosed(Error *error, const QString &source)
{
    return fail(error, hr::kObjectClosed, source, QStringLiteral("Operation is not allowed when the object is closed."));
}

bool itemNotFound(Error *error, const QString &source)
{
    return fail(error, hr::kItemNotFound, source,
                QStringLiteral("Item cannot be found in the collection corresponding to the requested name or "
                               "ordinal."));
}

} // namespace platform::db
