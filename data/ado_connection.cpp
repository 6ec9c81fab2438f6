/*
 * Wraps one shared engine connection. The three ways of opening each close any open connection
 * first and store the string they open. Execute and ExecuteLater go through RunScript and
 * EachStatement, which run a script's statements one at a time and keep each as LastSql before it
 * runs. That lets ReportError format a failure with the statement that caused it. Every failure
 * ends in ReportError, which sets the text and code kept here and passes the text to
 * SetLastDatabaseError.
 */
#include "data/ado_connection.h"

#include "data/ado_recordset.h"
#include "data/data_link_file.h"
#include "data/debug_message_sink.h"
#include "data/digest_store.h"
#include "data/last_database_error.h"
#include "data/strip_sql_prefix.h"

#include <QRegularExpression>

CADOConnection::CADOConnection()
    : Connection(std::make_shared<platform::db::Connection>())
{
}

CADOConnection::~CADOConnection()
{
    // This closes the shared engine connection itself, so recordsets still holding the pointer are
    // left with a closed connection.
    Close();
}

bool CADOConnection::Open(const QString &connectionString, const QString &user, const QString &password)
{
    // Closing comes first, so a failed open leaves the object closed rather than still on the old
    // database.
    if (Connection->isOpen())
        Connection->close();
    // An empty argument keeps the stored string: Open("") after a successful Open(s) opens s
    // again.
    if (!connectionString.isEmpty())
        ConnectionString = connectionString;
    platform::db::Error error;
    KeepDigestsApart(*this, nullptr);
    if (Connection->open(ConnectionString, user, password, &error))
        return true;
    ReportError(error);
    // The debug line names the connection, not the failure; its password stays out.
    SendDebugMessage(QStringLiteral("连接失败:") + MaskConnectionPassword(ConnectionString));
    return false;
}

bool CADOConnection::OpenOrWait(const QString &connectionString, bool *waiting, bool attempt)
{
    if (Connection->isOpen())
        Connection->close();
    ConnectionString = connectionString;
    platform::db::Error error;
    KeepDigestsApart(*this, nullptr);
    // User and password stay empty, so credentials come from the string alone.
    if (!Connection->openOrWait(ConnectionString, QString(), QString(), &error, waiting, attempt)) {
        ReportError(error);
        return false;
    }
    // An open that succeeded but is still waiting reports the error openOrWait filled, so callers
    // can see why it waits.
    if (*waiting)
        ReportError(error);
    return true;
}

bool CADOConnection::OpenFromUdl(const QString &path)
{
    QString connectionString;
    // A missing file or an empty string fails before Open runs, so the current connection stays as
    // it was.
    if (!ReadDataLinkFile(path, &connectionString) || connectionString.isEmpty())
        return false;
    return Open(connectionString);
}

bool CADOConnection::IsOpen() const
{
    return Connection->isOpen();
}

void CADOConnection::Close()
{
    if (Connection->isOpen())
        Connection->close();
}

bool CADOConnection::Execute(const QString &script)
{
    return RunScript(script, false);
}

bool CADOConnection::ExecuteLater(const QString &script)
{
    return RunScript(script, true);
}

bool CADOConnection::EachStatement(const QString &script,
                                   const std::function<bool(const QString &, platform::db::Error *)> &step)
{
    SqlStatementSplitter statements(script);
    while (!statements.AtEnd()) {
        const QString statement = statements.Next();
        // Empty pieces are skipped without touching LastSql.
        if (statement.isEmpty())
            continue;
        // This is set before the step runs, so ReportError names the failing statement.
        LastSql = statement;
        platform::db::Error error;
        if (!step(statement, &error)) {
            ReportError(error);
            return false;
        }
    }
    return true;
}

bool CADOConnection::RunScript(const QString &script, bool later)
{
    // A closed connection fails without ReportError, so the last error text stays as before.
    if (!Connection->isOpen())
        return false;
    // Generated scripts are often empty (controls without triggers).
    if (QString(script).remove(QLatin1Char(' ')).isEmpty())
        return true;
    // The loop overwrites this rather than adding to it, so it ends as the count of the last
    // statement run. Updates of 3 and then 5 rows leave 5. An ExecuteLater statement leaves 0.
    RecordsAffected = 0;
    return EachStatement(script, [&](const QString &statement, platform::db::Error *error) {
        int64_t affected = 0;
        if (later ? !Connection->executeLater(statement, error) : !Connection->execute(statement, &affected, error))
            return false;
        RecordsAffected = affected;
        return true;
    });
}

bool CADOConnection::Describe(const QString &script, platform::db::RowSet *columns)
{
    // Cleared first, so a failure or a script without any row-giving statement leaves it empty.
    columns->clear();
    if (!Connection->isOpen())
        return false;
    return EachStatement(script, [&](const QString &statement, platform::db::Error *error) {
        platform::db::RowSet described;
        if (!Connection->describe(statement, &described, error))
            return false;
        // Only a statement that gives columns replaces the result, so "create …; select a, b"
        // yields a and b.
        if (!described.columns.empty())
            *columns = std::move(described);
        return true;
    });
}

bool CADOConnection::Reported(bool ok, const platform::db::Error &error)
{
    if (!ok)
        ReportError(error);
    return ok;
}

bool CADOConnection::BeginTrans(bool writersLock)
{
    platform::db::Error error;
    return Reported(Connection->beginTrans(nullptr, &error, writersLock), error);
}

bool CADOConnection::CommitTrans()
{
    platform::db::Error error;
    return Reported(Connection->commitTrans(&error), error);
}

bool CADOConnection::RollbackTrans()
{
    platform::db::Error error;
    return Reported(Connection->rollbackTrans(&error), error);
}

bool CADOConnection::OpenSchemaTables(CADORecordset &recordset)
{
    platform::db::RowSet rows;
    platform::db::Error error;
    if (!Connection->tables(&rows, &error)) {
        ReportError(error);
        return false;
    }
    // OpenRows closes the recordset before taking the rows.
    recordset.OpenRows(std::move(rows));
    return true;
}

void CADOConnection::ReportError(const platform::db::Error &error)
{
    LastErrorText = FormatDatabaseError(error, LastSql);
    LastErrorCode = error.code;
    SetLastDatabaseError(LastErrorText);
}

QString MaskConnectionPassword(const QString &connectionString)
{
    // Every "Password=" counts, even one glued to a word before it: a hand-edited
    // link file may hide the same text inside another key's value. The value is
    // read as the connection string's reader reads it: a quote doubled inside a
    // quoted value belongs to it, an unclosed quote runs to the end, and the
    // blanks before the value (any the reader skips) go with it.
    static const QRegularExpression password(
        QStringLiteral("(Password\\s*=)(\\s*(?:\"(?:[^\"]|\"\")*(?:\"|$)|'(?:[^']|'')*(?:'|$)|[^;]*))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // "Server=a;Password = 'x;y';User=b" becomes "Server=a;Password =******;User=b": group 1 keeps
    // the key and its "=", and the quoted value with its blank goes.
    return QString(connectionString).replace(password, QStringLiteral("\\1******"));
}
