/*
 * Runs statements for the PostgreSQL driver over libpq and turns their results into row sets,
 * affected counts and error codes. open() builds two sets of login keys: one for the session and
 * one for the canceller, which logs in as the connection's own login. execute() takes one of
 * several paths in order: a result kept from the last transaction's end, transaction control,
 * statements outside a transaction (outside), pipelined statements, or a plain statement framed by
 * a savepoint. Shared state steers every path: beginPending_, held_, failed_, ignored_ and
 * afterRead_. The usual order is sendIgnored first, then sendHeld and flushBegin before anything
 * is sent directly. handle() is the one place where a result becomes rows, counts, a tagged write,
 * a schema-change note or an Error.
 */
#include "platform/db/postgres/postgres_driver.h"

#include "platform/db/ado_types.h"
#include "platform/db/postgres/postgres_row_stream.h"
#include "platform/db/postgres/postgres_rows.h"
#include "platform/db/postgres/postgres_statement_kinds.h"
#include "platform/db/schema_generation.h"
#include "platform/db/statement_failure.h"
#include "platform/db/statement_screen.h"
#include "platform/request_memory.h"

#include <libpq-fe.h>

namespace platform::db {

namespace postgres {

namespace {

// The exact undefined-table state is tested before its class. After that the first two characters
// decide: "42703" gives kErrorsInCommand and "23505" gives kIntegrityViolation. An empty state or
// any other class, such as "57", gives kUnspecified.
uint32_t codeForState(const QByteArray &state)
{
    if (state == "42P01")
        return hr::kNoTable;
    if (state.startsWith("42"))
        return hr::kErrorsInCommand;
    if (state.startsWith("23"))
        return hr::kIntegrityViolation;
    if (state.startsWith("22"))
        return hr::kCantConvert;
    if (state.startsWith("28"))
        return hr::kAuthFailed;
    return hr::kUnspecified;
}

} // namespace

// As its command tag says: an insert, update, delete or merge by the rows it
// changed, a read or a setting not at all, anything else (the schema, a
// procedure, a maintenance command) as a write. A select that writes (a
// function, a data-modifying WITH) shows as a read here: statements that can
// are told by their transaction instead (PostgresDriver::alone).
bool writtenAsTagged(const PGresult *result)
{
    // Only the tag's first word counts, upper-cased: "INSERT 0 3" gives "INSERT", and a tag with
    // no space, such as "BEGIN", is taken whole.
    const QByteArray tag = PQcmdStatus(const_cast<PGresult *>(result));
    const qsizetype space = tag.indexOf(' ');
    const QByteArray word = (space < 0 ? tag : tag.left(space)).toUpper();
    // A row-writing tag is a write only if its count is above zero: "UPDATE 0" is not one. An
    // empty count converts to 0.
    for (const char *rows : {"INSERT", "UPDATE", "DELETE", "MERGE", "COPY"}) {
        if (word == rows)
            return QByteArray(PQcmdTuples(const_cast<PGresult *>(result))).toLongLong() > 0;
    }
    // The empty word matches a result whose tag is empty.
    for (const char *read : {"", "SELECT", "SHOW", "EXPLAIN", "FETCH", "MOVE", "BEGIN", "START", "SAVEPOINT",
                             "RELEASE", "ROLLBACK", "SET", "RESET", "DISCARD", "LISTEN", "UNLISTEN", "NOTIFY",
                             "PREPARE", "DEALLOCATE", "DECLARE", "CLOSE", "LOCK"}) {
        if (word == read)
            return false;
    }
    return true;
}

bool PostgresDriver::open(const ConnectionParams &params, Error *error)
{
    // A second open first drops the earlier connection and all state kept for it.
    close();
    // `keys` log in as the session's login; `ownerKeys` as the connection's
    // own, which ends a session of the restricted login from outside (that
    // login may end no session, not even its own).
    QList<QByteArray> keys, values, ownerKeys, ownerValues;
    // An empty value adds no key at all, so libpq falls back to its own default for it. Each key
    // goes to the session list, the owner list or both.
    auto add = [&](const char *key, const QString &value, bool session, bool owner) {
        if (value.isEmpty())
            return;
        if (session) {
            keys << key;
            values << value.toUtf8();
        }
        if (owner) {
            ownerKeys << key;
            ownerValues << value.toUtf8();
        }
    };
    // With a session user given, the session logs in as sessionUser/sessionPassword while the
    // owner list keeps params.user/params.password. Without one, both lists use params.user.
    const bool otherLogin = !params.sessionUser.isEmpty();
    add("host", params.host, true, true);
    add("port", params.port, true, true);
    add("dbname", params.database, true, true);
    add("user", otherLogin ? params.sessionUser : params.user, true, false);
    add("password", otherLogin ? params.sessionPassword : params.password, true, false);
    add("user", params.user, false, true);
    add("password", params.password, false, true);
    add("client_encoding", QStringLiteral("UTF8"), true, true);
    add("connect_timeout", QStringLiteral("10"), true, true);
    add("application_name", QStringLiteral("vesk"), true, true);
    // Dates as "YYYY-MM-DD HH:MM:SS" and money without a currency symbol's
    // locale. A lock is waited for as long as SQLite waits for its file (10 s):
    // the writers' lock, a row another transaction holds, a table's.
    add("options", QStringLiteral("-c DateStyle=ISO,YMD -c lc_monetary=C -c IntervalStyle=postgres -c lock_timeout=10000"),
        true, false);
    // A null connection is reported as out of memory. Otherwise libpq's trimmed message is used.
    PGconn *conn = connectWith(keys, values);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        const QString message = conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : QStringLiteral("内存不足");
        PQfinish(conn);
        // Only libpq's text "authentication failed" marks an authentication failure; any other
        // refusal is unspecified.
        const uint32_t code = message.contains(QLatin1String("authentication failed")) ? hr::kAuthFailed : hr::kUnspecified;
        return fail(error, code, kSource, message);
    }
    // An empty refusal means the version is accepted. An older server is finished before conn_ or
    // any other state is set.
    if (const QString refusal = postgresVersionRefusal(PQserverVersion(conn)); !refusal.isEmpty()) {
        PQfinish(conn);
        return fail(error, hr::kNotSupported, kSource, refusal);
    }
    // Only from here on is the connection kept; streaming, column origins and the canceller all
    // bind to it.
    conn_ = conn;
    restrictedSession_ = params.restrictedSession;
    streams_ = allowRowStreams(conn_);
    origins_.attach(conn_);
    canceller_.attach(conn_, ownerKeys, ownerValues);
    // The session's time zone, and for the connection's own session the
    // writers' lock made when the database has none yet: one round trip.
    QByteArray setup = timeZoneStatement();
    // A restricted session never sends kEnsureWritersLock. The pieces are joined with "; " so that
    // both go in one round trip.
    if (!restrictedSession_)
        setup += (setup.isEmpty() ? "" : "; ") + kEnsureWritersLock;
    // The setup result is cleared unread, so open returns true whatever the setup statements
    // returned.
    if (!setup.isEmpty())
        PQclear(PQexec(conn_, setup.constData()));
    return true;
}

// Outside a transaction: begins one of the session's own that takes the
// writers' lock at once and holds it until it ends (Connection, beside a
// transaction of the restricted login's session). One round trip.
bool PostgresDriver::holdWritersLock(Error *error)
{
    if (!conn_)
        return objectClosed(error, QStringLiteral("ADODB.Connection"));
    // Any status other than idle (in a transaction, in error, busy) refuses, as does a BEGIN still
    // waiting to be sent.
    if (beginPending_ || PQtransactionStatus(conn_) != PQTRANS_IDLE)
        return fail(error, hr::kUnspecified, kSource, QStringLiteral("写入锁只能在事务之外取得"));
    // The new transaction starts with no tagged write and nothing undone.
    forgetTaggedWrite();
    ResultPtr result(PQexec(conn_, kBeginWithWriteLock.constData()));
    const bool ok = handle(result, nullptr, nullptr, nullptr, error);
    // A BEGIN that succeeded before the lock failed (lock_timeout, say) leaves a transaction open.
    // The rollback returns the session to idle so the caller can try again.
    if (!ok && PQtransactionStatus(conn_) != PQTRANS_IDLE)
        PQclear(PQexec(conn_, "rollback"));
    return ok;
}

void PostgresDriver::close()
{
    // The canceller lets go before the connection it was attached to is finished.
    canceller_.detach();
    if (conn_) {
        PQfinish(conn_);
        conn_ = nullptr;
    }
    origins_.detach();
    // Every per-connection cache, pending statement, failure and kept read is dropped, so a
    // reopened driver starts with nothing held, pending or failed.
    facts_.clear();
    prepared_.clear();
    beginPending_ = false;
    forgetTaggedWrite();
    held_.clear();
    failed_.reset();
    ignored_.reset();
    afterRead_ = AfterRead();
    startReads_ = StartReads();
    stored_ = false;
}

bool PostgresDriver::execute(const QString &sql, const std::vector<Value> &params, RowSet *rows, bool *producedRows,
                             int64_t *affected, Error *error)
{
    // The outputs are reset first, so every early return leaves false and 0.
    if (producedRows)
        *producedRows = false;
    if (affected)
        *affected = 0;
    if (!conn_)
        return objectClosed(error, QStringLiteral("ADODB.Connection"));
    const QByteArray text = sql.toUtf8();
    // A result fetched along with the last transaction's end for this very text and these params
    // is handed back without sending anything.
    if (ResultPtr kept = takeAfterRead(text, params))
        return handle(kept, rows, producedRows, affected, error);
    // A held ignored-failure statement goes out now, unless this is a parameterless COMMIT, for
    // which it is held.
    if (ignored_ && !(isCommit(text) && params.empty()))
        sendIgnored();
    const bool control = isTransactionControl(text);
    // After a failure without a savepoint only a rollback gets through; anything else, COMMIT
    // included, fails with the stored reason.
    if (failed_ && !(control && rollsBack(text)))
        return failWith(*failed_, error);
    if (control)
        return transactionControl(text, error);
    // A BEGIN not yet sent already counts as being inside a transaction.
    const bool inTransaction = beginPending_ || PQtransactionStatus(conn_) == PQTRANS_INTRANS;
    if (!inTransaction)
        return outside(sql, text, params, rows, producedRows, affected, error);
    // Inside a transaction a failing statement undoes only itself, as on SQL
    // Server and Jet: PostgreSQL would otherwise refuse every later statement
    // and turn the caller's commit into a silent rollback. A statement whose
    // failure ends the transaction anyway needs no savepoint.
    const bool mayHoldMore = sql.contains(u';');
    if (pipelines(sql, params)) {
        if (failureEndsTransaction() && !mayHoldMore) {
            // A statement that gives rows back (the row writes' "returning")
            // is prepared only between a savepoint and its release, where a
            // plan gone stale is undone and the text sent again; the first
            // time it goes as it stands.
            if (returnsNoRows(text) || !prepared_.comesAgain(text, params))
                return unguardedInPipeline(text, params, rows, producedRows, affected, error);
            Error reason;
            if (guardedInPipeline(text, params, false, rows, producedRows, affected, &reason))
                return true;
            // Here the guarded form's failure still ends the transaction, so it is stored in
            // failed_. Later statements then fail with it until a rollback.
            failed_ = reason;
            return failWith(reason, error);
        }
        return guardedInPipeline(text, params, mayHoldMore, rows, producedRows, affected, error);
    }
    // Held statements and a waiting BEGIN must reach the server before the savepoint, so that the
    // statement runs after them in the same transaction.
    if (!sendHeld(error) || !flushBegin(error) || !command(kSavepoint.constData(), error))
        return false;
    ResultPtr result(run(text, params));
    const bool ok = handle(result, rows, producedRows, affected, error);
    Error ignored;
    // The cleanup's own error is discarded, so the caller sees the statement's result, not the
    // release's or the rollback's.
    command(ok ? kRelease.constData() : kUndo.constData(), &ignored);
    return ok;
}

bool PostgresDriver::executeLater(const QString &sql, Error *error)
{
    if (!conn_)
        return objectClosed(error, QStringLiteral("ADODB.Connection"));
    sendIgnored();
    const bool inTransaction = beginPending_ || PQtransactionStatus(conn_) == PQTRANS_INTRANS;
    // Only a single pipelinable statement, in a transaction that has not failed, is held. Any kept
    // after-read result is dropped.
    if (inTransaction && !failed_ && pipelines(sql, {}) && !sql.contains(u';')) {
        afterRead_.result.reset();
        held_.push_back(sql.toUtf8());
        return true;
    }
    // Anything else runs at once through execute, with `ends` alive for the whole call.
    const FailureEndsTransaction ends;
    return execute(sql, {}, nullptr, nullptr, nullptr, error);
}

void PostgresDriver::executeIgnoringFailure(const QString &sql, const std::vector<Value> &params)
{
    sendIgnored();
    // Stricter than executeLater: nothing may be held, no BEGIN may wait, and the server itself
    // must report a transaction in progress.
    if (conn_ && held_.empty() && !failed_ && !beginPending_
        && PQtransactionStatus(conn_) == PQTRANS_INTRANS && pipelines(sql, params) && !sql.contains(u';')) {
        afterRead_.result.reset();
        ignored_ = Ignored{sql.toUtf8(), params};
        return;
    }
    Driver::executeIgnoringFailure(sql, params);
}

void PostgresDriver::readAfterTransaction(const QString &sql)
{
    // A new request replaces any earlier one, together with its kept result.
    afterRead_ = AfterRead();
    afterRead_.text = sql.toUtf8();
    afterRead_.thread = std::this_thread::get_id();
}

void PostgresDriver::executeBatch(std::vector<BatchQuery> &queries)
{
    sendIgnored();
    // The base class handles a closed connection, a failed transaction or fewer than two queries.
    // It also handles the whole batch when any one query cannot pipeline or contains ';'.
    if (!conn_ || failed_ || queries.size() < 2) {
        Driver::executeBatch(queries);
        return;
    }
    std::vector<QByteArray> texts;
    texts.reserve(queries.size());
    for (BatchQuery &q : queries) {
        if (!pipelines(q.sql, q.params) || q.sql.contains(u';')) {
            Driver::executeBatch(queries);
            return;
        }
        texts.push_back(q.sql.toUtf8());
    }
    afterRead_.result.reset();
    // Any non-idle status, in-error included, goes the in-transaction way.
    if (beginPending_ || PQtransactionStatus(conn_) != PQTRANS_IDLE)
        batchInTransaction(queries, texts);
    else
        batchAlone(queries, texts);
}

bool PostgresDriver::describe(const QString &sql, RowSet *columns, Error *error)
{
    // The columns are cleared first, so every failure returns with none.
    columns->clear();
    if (!conn_)
        return objectClosed(error, QStringLiteral("ADODB.Connection"));
    afterRead_.result.reset();
    sendIgnored();
    if (failed_)
        return failWith(*failed_, error);
    // Inside a transaction a statement that does not prepare would end it: the
    // descriptions are made after a savepoint that is rolled back to.
    const bool inTransaction = beginPending_ || PQtransactionStatus(conn_) == PQTRANS_INTRANS;
    // Held statements and a waiting BEGIN are sent before the savepoint, so the rollback to it
    // undoes only the preparations.
    if (inTransaction && (!sendHeld(error) || !flushBegin(error) || !command(kSavepoint.constData(), error)))
        return false;
    bool ok = true;
    // The server prepares one statement at a time (the unnamed one, replaced
    // by the next); each is described as it is, none runs.
    for (const QString &statement : splitStatements(sql, true)) {
        const QByteArray text = statement.toUtf8();
        ResultPtr prepared(PQprepare(conn_, "", text.constData(), 0, nullptr));
        if (!succeeded(prepared)) {
            ok = handle(prepared, nullptr, nullptr, nullptr, error);
            break;
        }
        ResultPtr described(PQdescribePrepared(conn_, ""));
        if (!succeeded(described)) {
            ok = handle(described, nullptr, nullptr, nullptr, error);
            break;
        }
        // Only a statement with result columns replaces `columns`, so the last such statement
        // wins: "insert …; select a, b" describes a and b.
        if (PQnfields(described.get()) > 0) {
            RowSet these;
            describeColumns(described.get(), &these, &origins_);
            *columns = std::move(these);
        }
    }
    if (inTransaction) {
        Error ignored;
        // kUndo rolls back to the savepoint and releases it. Its error is discarded, so `ok`
        // reports the preparation alone.
        command(kUndo.constData(), &ignored);
    }
    return ok;
}

bool PostgresDriver::tables(RowSet *out, Error *error)
{
    bool produced = false;
    // The query goes through execute and so follows its transaction rules. Views and materialized
    // views are reported as VIEW; ordinary, partitioned and foreign tables as TABLE. Only tables
    // visible on the search path are listed, sorted by name.
    return execute(QStringLiteral(
                       "select current_database()::varchar(128) as \"TABLE_CATALOG\", "
                       "n.nspname::varchar(128) as \"TABLE_SCHEMA\", c.relname::varchar(128) as \"TABLE_NAME\", "
                       "(case when c.relkind in ('v','m') then 'VIEW' else 'TABLE' end)::varchar(128) as \"TABLE_TYPE\" "
                       "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                       "where c.relkind in ('r','p','v','m','f') and pg_table_is_visible(c.oid) "
                       "and n.nspname not in ('pg_catalog','information_schema') order by 3"),
                   {}, out, &produced, nullptr, error);
}

bool PostgresDriver::primaryKey(const QString &table, QStringList *columns, Error *error)
{
    TableFacts::Facts &facts = facts_.of(table);
    // The key is asked once per table and kept in facts_. A name that to_regclass cannot resolve
    // yields no rows, and that empty key is kept as known too.
    if (!facts.keyKnown) {
        RowSet keys;
        bool produced = false;
        if (!execute(QStringLiteral("select a.attname::text from pg_index i "
                                    "join pg_attribute a on a.attrelid = i.indrelid and a.attnum = any(i.indkey) "
                                    "where i.indisprimary and i.indrelid = to_regclass($1) "
                                    "order by array_position(i.indkey::int2[], a.attnum)"),
                     {Value::fromText(table)}, &keys, &produced, nullptr, error))
            return false;
        TableFacts::Facts &learned = facts_.of(table);
        learned.key.clear();
        for (int64_t r = 0; r < keys.rowCount(); ++r)
            learned.key.append(keys.value(r, 0).text());
        learned.keyKnown = true;
        *columns = learned.key;
        return true;
    }
    *columns = facts.key;
    return true;
}

bool PostgresDriver::learnColumns(const QString &table, const QStringList &seen, Error *error)
{
    TableFacts::Facts &facts = facts_.of(table);
    // The kept columns are used only when they cover every name in `seen`. Otherwise the table is
    // read again, since a column may have been added.
    if (facts.columnsKnown && columnsCover(facts.columns, seen))
        return true;
    // The catalogue directly: information_schema costs milliseconds per call.
    RowSet rows;
    bool produced = false;
    // Column 2 is true for an identity column or one whose default begins with nextval( (a
    // serial). Column 3 is true for an identity column or one with any default.
    if (!execute(QStringLiteral("select a.attname::text, (a.attidentity<>'' or coalesce(pg_get_expr(d.adbin,d.adrelid) "
                                "like 'nextval(%', false)), (a.attidentity<>'' or a.atthasdef) "
                                "from pg_attribute a left join pg_attrdef d "
                                "on d.adrelid=a.attrelid and d.adnum=a.attnum "
                                "where a.attrelid=to_regclass($1) and a.attnum>0 and not a.attisdropped"),
                 {Value::fromText(table)}, &rows, &produced, nullptr, error))
        return false;
    TableFacts::Facts &learned = facts_.of(table);
    learned.columns.clear();
    learned.generated.clear();
    learned.filled.clear();
    for (int64_t r = 0; r < rows.rowCount(); ++r) {
        // Names are kept lower-cased, so "OrderID" is stored as "orderid".
        const QString name = rows.value(r, 0).text().toLower();
        learned.columns.append(name);
        if (rows.value(r, 1).integer() != 0)
            learned.generated.append(name);
        if (rows.value(r, 2).integer() != 0)
            learned.filled.append(name);
    }
    learned.columnsKnown = true;
    return true;
}

bool PostgresDriver::generatedColumns(const QString &table, const QStringList &seen, QStringList *columns, Error *error)
{
    if (!learnColumns(table, seen, error))
        return false;
    *columns = facts_.of(table).generated;
    return true;
}

bool PostgresDriver::filledColumns(const QString &table, const QStringList &seen, QStringList *columns, Error *error)
{
    if (!learnColumns(table, seen, error))
        return false;
    *columns = facts_.of(table).filled;
    return true;
}

QString PostgresDriver::passwordVerifier(const QString &user, const QString &password)
{
    if (!conn_)
        return QString();
    const QByteArray u = user.toUtf8();
    const QByteArray p = password.toUtf8();
    // With a null algorithm, libpq picks the one named by the server's password_encryption
    // setting. A null return gives an empty verifier.
    char *made = PQencryptPasswordConn(conn_, p.constData(), u.constData(), nullptr);
    const QString verifier = made ? QString::fromUtf8(made) : QString();
    PQfreemem(made);
    return verifier;
}

QString PostgresDriver::quoteIdentifier(const QString &name) const
{
    // Embedded quotes are doubled: a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

bool PostgresDriver::setStatementTimeout(int milliseconds, Error *error)
{
    afterRead_.result.reset();
    sendIgnored();
    if (failed_)
        return failWith(*failed_, error);
    // Pending work is sent first, so the setting takes effect after it. timeoutMs_ is what handle
    // uses to report a cancel as a timeout.
    if (!sendHeld(error) || !flushBegin(error))
        return false;
    timeoutMs_ = milliseconds;
    return command(QByteArray("set statement_timeout = ") + QByteArray::number(milliseconds), error);
}

bool PostgresDriver::resetSession(Error *error)
{
    if (!conn_)
        return true;
    // Everything pending is discarded unsent. The rollback's error is ignored, and only the reset
    // statement's result is returned.
    held_.clear();
    ignored_.reset();
    failed_.reset();
    beginPending_ = false;
    afterRead_.result.reset();
    Error ignored;
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE)
        command("rollback", &ignored);
    return command(sessionResetStatement(timeoutMs_, !restrictedSession_).constData(), error);
}

bool PostgresDriver::inTransaction() const
{
    if (!conn_)
        return false;
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    // Unlike the checks in execute, an in-error transaction counts as open here.
    return beginPending_ || status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

bool PostgresDriver::connectionFailed(Error *error) const
{
    return fail(error, hr::kUnspecified, kSource, QString::fromUtf8(PQerrorMessage(conn_)).trimmed());
}

bool PostgresDriver::streaming() const
{
    // Rows stream only when the connection allows it and the request's memory is being measured.
    return streams_ && platform::requestMemoryMeasured();
}

PGresult *PostgresDriver::run(const QByteArray &text, const std::vector<Value> &params)
{
    const BoundValues bound(params);
    if (!streaming()) {
        // PQexec is kept for parameterless text because it runs several ';'-separated statements;
        // PQexecParams runs only one. Results come back in text format (0).
        if (params.empty())
            return PQexec(conn_, text.constData());
        return PQexecParams(conn_, text.constData(), bound.count(), bound.types(), bound.values(), bound.lengths(),
                            bound.formats(), 0);
    }
    // As PQexec does, with the rows read as they come.
    const int sent = params.empty() ? PQsendQuery(conn_, text.constData())
                                    : PQsendQueryParams(conn_, text.constData(), bound.count(), bound.types(),
                                                        bound.values(), bound.lengths(), bound.formats(), 0);
    // A failed send returns null, which handle reports as a connection failure with libpq's
    // message.
    if (!sent)
        return nullptr;
    streamRows(conn_);
    return readResults(conn_, false, cancelling()).release();
}

std::function<void()> PostgresDriver::cancelling()
{
    return [this] { canceller_.cancel(); };
}

bool PostgresDriver::command(const char *sql, Error *error)
{
    // Any rollback sent through here, kUndo included, marks the transaction as partly undone.
    if (rollsBack(QByteArray::fromRawData(sql, qsizetype(qstrlen(sql)))))
        partlyUndone_ = true;
    ResultPtr r(PQexec(conn_, sql));
    return handle(r, nullptr, nullptr, nullptr, error);
}

void PostgresDriver::forgetTaggedWrite()
{
    taggedWrite_ = false;
    partlyUndone_ = false;
}

// What a statement's result says; rows it gives go into `rows` (which
// then keeps the result).
bool PostgresDriver::handle(ResultPtr &result, RowSet *rows, bool *producedRows, int64_t *affected, Error *error)
{
    PGresult *res = result.get();
    // A null result means the connection failed; the error then carries libpq's message for it.
    if (!res)
        return connectionFailed(error);
    // Rows past the request's memory: whatever the statement made of the
    // cancel it got, the refusal says why it failed.
    StreamedRows *streamed = streamedRowsOf(res);
    if (streamed && !streamed->refusal.isEmpty())
        return fail(error, hr::kUnspecified, kSource, streamed->refusal);
    switch (PQresultStatus(res)) {
    case PGRES_TUPLES_OK:
    case PGRES_COMMAND_OK: {
        // A statement without a row count gives an empty string, which converts to 0.
        if (affected)
            *affected = QByteArray(PQcmdTuples(res)).toLongLong();
        const QByteArray tag = PQcmdStatus(res);
        // A tagged write counts only if the server still reports a transaction in progress after
        // the statement.
        if (PQtransactionStatus(conn_) == PQTRANS_INTRANS && writtenAsTagged(res))
            taggedWrite_ = true;
        // An ALTER, DROP or CREATE empties this connection's column origins and notes a schema
        // change. Per the generation check, that also empties every other ColumnOrigins cache on
        // its next use.
        if (tag.startsWith("ALTER") || tag.startsWith("DROP") || tag.startsWith("CREATE")) {
            origins_.clear();
            noteSchemaChange();
        }
        if (rows && PQresultStatus(res) == PGRES_TUPLES_OK) {
            if (streamed) {
                describeColumns(res, &streamed->rows, &origins_);
                *rows = std::move(streamed->rows);
            } else {
                // `res` stays valid after the move, because `rows` now keeps the result.
                readRows(std::move(result), rows, &origins_);
                QString refusal;
                // A result larger than the request's memory allows clears the rows and fails with
                // the refusal.
                if (!rows->measure(int64_t(PQresultMemorySize(res)), &refusal)) {
                    rows->clear();
                    return fail(error, hr::kUnspecified, kSource, refusal);
                }
            }
            if (producedRows)
                *producedRows = true;
        }
        return true;
    }
    case PGRES_EMPTY_QUERY:
        return true;
    default: {
        const char *primary = PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY);
        const QString message = QString::fromUtf8(primary ? primary : PQresultErrorMessage(res)).trimmed();
        const QByteArray state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
        // A cancel ("57014") is reported as a timeout only when a statement timeout is set.
        // Otherwise it falls through to codeForState and gives kUnspecified.
        if (state == "57014" && timeoutMs_ > 0)
            return fail(error, hr::kTimeout, kSource, QStringLiteral("语句执行超过%1毫秒,已停止").arg(timeoutMs_));
        // This is checked before codeForState, which would otherwise file "42501" under
        // kErrorsInCommand.
        if (state == "42501")
            return fail(error, hr::kPermissionDenied, kSource, QStringLiteral("没有执行该语句的权限:") + message);
        // A lock not had within its wait: most often the writers' lock, which
        // another user's transaction holds.
        if (state == "55P03")
            return fail(error, hr::kTimeout, kSource, QStringLiteral("数据库正忙,请稍后再试"));
        return fail(error, codeForState(state), kSource, message);
    }
    }
}


} // namespace postgres

QString postgresVersionRefusal(int serverVersion)
{
    if (serverVersion >= kLowestPostgresVersion)
        return QString();
    // Numbered major * 10000 + minor from version 10 on, major * 10000 +
    // minor * 100 + patch before.
    const QString version = serverVersion >= 100000
                                ? QStringLiteral("%1.%2").arg(serverVersion / 10000).arg(serverVersion % 10000)
                                : QStringLiteral("%1.%2.%3")
                                      .arg(serverVersion / 10000)
                                      .arg(serverVersion / 100 % 100)
                                      .arg(serverVersion % 100);
    return QStringLiteral("PostgreSQL服务器的版本是%1,本程序需要PostgreSQL %2或更高版本")
        .arg(version)
        .arg(kLowestPostgresVersion / 10000);
}

std::unique_ptr<Driver> makePostgresDriver()
{
    // The rest of the program sees only the Driver interface.
    return std::make_unique<postgres::PostgresDriver>();
}

} // namespace platform::db
