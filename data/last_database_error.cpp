#include "data/last_database_error.h"

#include "platform/request_memory.h"

#include <iterator>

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

namespace {

// A text as a printf "%ls" takes it: up to its first NUL.
QStringView UpToNul(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? QStringView(text) : QStringView(text).first(nul);
}

} // namespace

QString FormatDatabaseError(const platform::db::Error &error, const QString &sql)
{
    const QString head = QString::asprintf("CADORecordset Error\n\tCode = %08lx\n\tCode meaning = ",
                                           static_cast<unsigned long>(error.code));
    const QString meaning = platform::db::codeMeaning(error.code);
    const QStringView pieces[] = {head,
                                  UpToNul(meaning),
                                  u"\n\tSource = ",
                                  UpToNul(error.source),
                                  u"\n\tDescription = ",
                                  UpToNul(error.description),
                                  u"\n\tSQL=",
                                  UpToNul(error.statement.isEmpty() ? sql : error.statement)};
    qsizetype units = 0;
    for (const QStringView piece : pieces)
        units += piece.size();
    // The text carries the statement, which may be as long as a request: it
    // counts in the request's memory for as long as the request (its reply
    // says it). One that would not fit leaves the statement out, and the
    // request is refused.
    platform::ResultMeasure measure;
    const bool whole = measure.grow(platform::textBytes(units));
    QString text;
    text.reserve(whole ? units : units - pieces[7].size());
    for (qsizetype i = 0; i < qsizetype(std::size(pieces)); ++i) {
        if (whole || i != qsizetype(std::size(pieces)) - 1)
            text += pieces[i];
    }
    measure.keep();
    return text;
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
