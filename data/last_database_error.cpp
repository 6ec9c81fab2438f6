#include "data/last_database_error.h"

namespace {
thread_local QString lastDatabaseError;
thread_local quint64 errorSerial = 0;
}

QString LastDatabaseError()
{
    return lastDatabaseError;
}

void SetLastDatabaseError(const QString &text)
{
    lastDatabaseError = text;
    ++errorSerial;
}

DatabaseErrorWatch::DatabaseErrorWatch() : serialAtStart_(errorSerial) {}

bool DatabaseErrorWatch::Reported() const
{
    return errorSerial != serialAtStart_;
}

QString FormatDatabaseError(const platform::db::Error &error, const QString &sql)
{
    return QString::asprintf("CADORecordset Error\n\tCode = %08lx\n\tCode meaning = %ls\n\tSource = %ls\n\t"
                             "Description = %ls\n\tSQL=%ls",
                             static_cast<unsigned long>(error.code),
                             qUtf16Printable(platform::db::codeMeaning(error.code)), qUtf16Printable(error.source),
                             qUtf16Printable(error.description),
                             qUtf16Printable(error.statement.isEmpty() ? sql : error.statement));
}

QString DatabaseErrorDescription(const QString &formatted)
{
    static const QString start = QStringLiteral("\n\tDescription = ");
    static const QString end = QStringLiteral("\n\tSQL=");
    const qsizetype from = formatted.indexOf(start);
    if (!formatted.startsWith(QLatin1String("CADORecordset Error")) || from < 0)
        return formatted;
    const qsizetype to = formatted.indexOf(end, from + start.size());
    return formatted.mid(from + start.size(), to < 0 ? -1 : to - from - start.size());
}
