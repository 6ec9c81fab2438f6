#pragma once

#include "platform/db/error.h"

#include <QString>

// The latest formatted database failure of any CADOConnection or CADORecordset.
// Each thread keeps its own, so a request handler that copies it right after a
// failing call gets its own failure and never another thread's. It starts empty
// and is never cleared.
QString LastDatabaseError();
void SetLastDatabaseError(const QString &text);

// Tells whether a failure was reported since it was made. Comparing texts
// would miss a second failure worded as the one before it.
class DatabaseErrorWatch
{
public:
    DatabaseErrorWatch();
    bool Reported() const;

private:
    quint64 serialAtStart_;
};

// The text every database failure is reported with: code, the platform's words
// for it, source, description and the SQL that was running (the statement
// that failed, when the error names another than `sql`).
QString FormatDatabaseError(const platform::db::Error &error, const QString &sql);

// The description of a failure as FormatDatabaseError wrote it, for a message
// that tells a user what went wrong; any other text as it stands.
QString DatabaseErrorDescription(const QString &formatted);
