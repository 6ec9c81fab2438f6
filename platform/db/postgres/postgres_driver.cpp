#include "platform/db/driver.h"

#include "platform/db/ado_types.h"
#include "platform/db/column_traits.h"
#include "platform/db/ole_date.h"
#include "platform/db/postgres/postgres_rows.h"
#include "platform/db/postgres/postgres_session.h"
#include "platform/db/postgres/postgres_statement.h"
#include "platform/db/postgres/postgres_types.h"
#include "platform/db/schema_generation.h"
#include "platform/db/statement_failure.h"
#include "platform/db/statement_screen.h"
#include "platform/db/table_facts.h"

#include <QHash>

#include <libpq-fe.h>

#include <optional>
#include <thread>

namespace platform::db {

namespace {

const QString kSource = QStringLiteral("PostgreSQL");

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

using postgres::BoundValues;
using postgres::PipelineStep;
using postgres::ResultPtr;

const QByteArray kSavepoint = "savepoint vesk_statement";
const QByteArray kRelease = "release savepoint vesk_statement";
const QByteArray kLeaveRole = "set local role none";
const QByteArray kUndo = "rollback to savepoint vesk_statement; release savepoint vesk_statement";

// An insert, update or delete that gives no rows back: a plan of it that went
// stale is planned again by the server, as no result type can change.
bool returnsNoRows(const QByteArray &sql)
{
    const QByteArray head = sql.trimmed().left(7).toLower();
    return (head.startsWith("insert") || head.startsWith("update") || head.startsWith("delete"))
           && !sql.toLower().contains("returning");
}

bool isOwnBegin(const QByteArray &sql)
{
    return sql == "begin";
}

bool endsTransaction(const QByteArray &sql)
{
    const QByteArray head = sql.trimmed().toLower();
    return head == "commit" || head == "rollback";
}

// Statements that may go into a pipeline: one statement that reads or writes
// rows (the extended protocol takes one statement only, a pipeline no COPY).
bool pipelines(const QString &sql, const std::vector<Value> &params)
{
    if (!params.empty())
        return true; // bound values already take the extended protocol
    static const QStringList words{QStringLiteral("select"), QStringLiteral("insert"), QStringLiteral("update"),
                                   QStringLiteral("delete"), QStringLiteral("with"),   QStringLiteral("values"),
                                   QStringLiteral("table"),  QStringLiteral("merge")};
    const StatementShape shape = statementShape(sql, true);
    return shape.statements == 1 && words.contains(shape.firstWord);
}

class PostgresDriver final : public Driver {
public:
    ~PostgresDriver() override { close(); }

    Engine engine() const override { return Engine::Postgres; }

    bool open(const ConnectionParams &params, Error *error) override
    {
        close();
        QList<QByteArray> keys, values;
        auto add = [&](const char *key, const QString &value) {
            if (!value.isEmpty()) {
                keys << key;
                values << value.toUtf8();
            }
        };
        add("host", params.host);
        add("port", params.port);
        add("dbname", params.database);
        add("user", params.user);
        add("password", params.password);
        add("client_encoding", QStringLiteral("UTF8"));
        add("connect_timeout", QStringLiteral("10"));
        add("application_name", QStringLiteral("vesk"));
        // Dates as "YYYY-MM-DD HH:MM:SS" and money without a currency symbol's locale.
        add("options", QStringLiteral("-c DateStyle=ISO,YMD -c lc_monetary=C -c IntervalStyle=postgres"));
        std::vector<const char *> k, v;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            k.push_back(keys[i].constData());
            v.push_back(values[i].constData());
        }
        k.push_back(nullptr);
        v.push_back(nullptr);
        PGconn *conn = PQconnectdbParams(k.data(), v.data(), 0);
        if (!conn || PQstatus(conn) != CONNECTION_OK) {
            const QString message = conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : QStringLiteral("out of memory");
            PQfinish(conn);
            const uint32_t code = message.contains(QLatin1String("authentication failed")) ? hr::kAuthFailed : hr::kUnspecified;
            return fail(error, code, kSource, message);
        }
        conn_ = conn;
        canceller_.attach(conn_);
        if (const QByteArray zone = postgres::timeZoneStatement(); !zone.isEmpty())
            PQclear(PQexec(conn_, zone.constData()));
        return true;
    }

    void close() override
    {
        canceller_.detach();
        if (conn_) {
            PQfinish(conn_);
            conn_ = nullptr;
        }
        names_.clear();
        facts_.clear();
        prepared_.clear();
        role_ = Role::None;
        beginPending_ = false;
        held_.clear();
        failed_.reset();
        ignored_.reset();
        afterRead_ = AfterRead();
    }

    bool isOpen() const override { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

    bool execute(const QString &sql, const std::vector<Value> &params, RowSet *rows, bool *producedRows,
                 int64_t *affected, Error *error) override
    {
        if (producedRows)
            *producedRows = false;
        if (affected)
            *affected = 0;
        if (!conn_)
            return objectClosed(error, QStringLiteral("ADODB.Connection"));
        const QByteArray text = sql.toUtf8();
        if (ResultPtr kept = takeAfterRead(text, params))
            return handle(kept, rows, producedRows, affected, error);
        if (ignored_ && !(isCommit(text) && params.empty() && !restricted_))
            sendIgnored();
        const bool control = isTransactionControl(text);
        if (failed_ && !(control && rollsBack(text)))
            return failWith(*failed_, error);
        if (control)
            return transactionControl(text, error);
        const bool inTransaction = beginPending_ || PQtransactionStatus(conn_) == PQTRANS_INTRANS;
        if (restricted_)
            return inTransaction ? restrictedInTransaction(text, params, rows, producedRows, affected, error)
                                 : restrictedAlone(text, params, rows, producedRows, affected, error);
        if (!inTransaction) {
            ResultPtr result(run(text, params));
            return handle(result, rows, producedRows, affected, error);
        }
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
                failed_ = reason;
                return failWith(reason, error);
            }
            return guardedInPipeline(text, params, mayHoldMore, rows, producedRows, affected, error);
        }
        if (!sendHeld(error) || !flushBegin(error))
            return false;
        // The connection's own statements run with its full rights.
        const bool leavesRole = role_ != Role::None;
        const QByteArray opening = leavesRole ? kLeaveRole + "; " + kSavepoint : kSavepoint;
        if (!command(opening.constData(), error)) {
            if (leavesRole)
                role_ = Role::Unknown;
            return false;
        }
        role_ = Role::None;
        ResultPtr result(run(text, params));
        const bool ok = handle(result, rows, producedRows, affected, error);
        Error ignored;
        command(ok ? kRelease.constData() : kUndo.constData(), &ignored);
        return ok;
    }

    bool executeLater(const QString &sql, Error *error) override
    {
        if (!conn_)
            return objectClosed(error, QStringLiteral("ADODB.Connection"));
        sendIgnored();
        const bool inTransaction = beginPending_ || PQtransactionStatus(conn_) == PQTRANS_INTRANS;
        if (inTransaction && !failed_ && !restricted_ && pipelines(sql, {}) && !sql.contains(u';')) {
            afterRead_.result.reset();
            held_.push_back(sql.toUtf8());
            return true;
        }
        const FailureEndsTransaction ends;
        return execute(sql, {}, nullptr, nullptr, nullptr, error);
    }

    void executeIgnoringFailure(const QString &sql, const std::vector<Value> &params) override
    {
        sendIgnored();
        if (conn_ && held_.empty() && !failed_ && !restricted_ && !beginPending_
            && PQtransactionStatus(conn_) == PQTRANS_INTRANS && pipelines(sql, params) && !sql.contains(u';')) {
            afterRead_.result.reset();
            ignored_ = Ignored{sql.toUtf8(), params};
            return;
        }
        Driver::executeIgnoringFailure(sql, params);
    }

    void readAfterTransaction(const QString &sql) override
    {
        afterRead_ = AfterRead();
        afterRead_.text = sql.toUtf8();
        afterRead_.thread = std::this_thread::get_id();
    }

    void executeBatch(std::vector<BatchQuery> &queries) override
    {
        sendIgnored();
        if (!conn_ || restricted_ || failed_ || queries.size() < 2) {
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
        if (beginPending_ || PQtransactionStatus(conn_) != PQTRANS_IDLE)
            batchInTransaction(queries, texts);
        else
            batchAlone(queries, texts);
    }

    bool tables(RowSet *out, Error *error) override
    {
        bool produced = false;
        return execute(QStringLiteral(
                           "select current_database()::varchar(128) as \"TABLE_CATALOG\", "
                           "n.nspname::varchar(128) as \"TABLE_SCHEMA\", c.relname::varchar(128) as \"TABLE_NAME\", "
                           "(case when c.relkind in ('v','m') then 'VIEW' else 'TABLE' end)::varchar(128) as \"TABLE_TYPE\" "
                           "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                           "where c.relkind in ('r','p','v','m','f') and pg_table_is_visible(c.oid) "
                           "and n.nspname not in ('pg_catalog','information_schema') order by 3"),
                       {}, out, &produced, nullptr, error);
    }

    bool primaryKey(const QString &table, QStringList *columns, Error *error) override
    {
        TableFacts::Facts &facts = facts_.of(table);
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

    bool generatedColumns(const QString &table, const QStringList &seen, QStringList *columns, Error *error) override
    {
        TableFacts::Facts &facts = facts_.of(table);
        if (facts.columnsKnown && columnsCover(facts.columns, seen)) {
            *columns = facts.generated;
            return true;
        }
        // The catalogue directly: information_schema costs milliseconds per call.
        RowSet rows;
        bool produced = false;
        if (!execute(QStringLiteral("select a.attname::text, (a.attidentity<>'' or coalesce(pg_get_expr(d.adbin,d.adrelid) "
                                    "like 'nextval(%', false)) from pg_attribute a left join pg_attrdef d "
                                    "on d.adrelid=a.attrelid and d.adnum=a.attnum "
                                    "where a.attrelid=to_regclass($1) and a.attnum>0 and not a.attisdropped"),
                     {Value::fromText(table)}, &rows, &produced, nullptr, error))
            return false;
        TableFacts::Facts &learned = facts_.of(table);
        learned.columns.clear();
        learned.generated.clear();
        for (int64_t r = 0; r < rows.rowCount(); ++r) {
            const QString name = rows.value(r, 0).text().toLower();
            learned.columns.append(name);
            if (rows.value(r, 1).integer() != 0)
                learned.generated.append(name);
        }
        learned.columnsKnown = true;
        *columns = learned.generated;
        return true;
    }

    QString quoteIdentifier(const QString &name) const override
    {
        return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    }

    QString placeholder(int n) const override { return QStringLiteral("$%1").arg(n); }

    bool setAccessPolicy(std::shared_ptr<const AccessPolicy> policy, Error *error) override
    {
        if (policy && policy->restrictedRole.isEmpty())
            return fail(error, hr::kInvalidArgument, kSource, QStringLiteral("No role for restricted statements."));
        policy_ = std::move(policy);
        if (policy_) {
            const QByteArray role = policy_->restrictedRole.toUtf8();
            char *quoted = conn_ ? PQescapeIdentifier(conn_, role.constData(), size_t(role.size())) : nullptr;
            char *literal = conn_ ? PQescapeLiteral(conn_, role.constData(), size_t(role.size())) : nullptr;
            if (!quoted || !literal) {
                PQfreemem(quoted);
                PQfreemem(literal);
                return fail(error, hr::kUnspecified, kSource, QString::fromUtf8(PQerrorMessage(conn_)).trimmed());
            }
            setRole_ = "set local role " + QByteArray(quoted);
            // Fails (division by zero) when a statement got out of the role.
            roleCheck_ = "select 1/(current_user = " + QByteArray(literal) + ")::int";
            PQfreemem(quoted);
            PQfreemem(literal);
        }
        return true;
    }

    void setRestricted(bool restricted) override { restricted_ = restricted && policy_; }

    bool setStatementTimeout(int milliseconds, Error *error) override
    {
        afterRead_.result.reset();
        sendIgnored();
        if (failed_)
            return failWith(*failed_, error);
        if (!sendHeld(error) || !flushBegin(error))
            return false;
        timeoutMs_ = milliseconds;
        return command(QByteArray("set statement_timeout = ") + QByteArray::number(milliseconds), error);
    }

    void interrupt() override { canceller_.cancel(); }

    bool resetSession(Error *error) override
    {
        if (!conn_)
            return true;
        held_.clear();
        ignored_.reset();
        failed_.reset();
        beginPending_ = false;
        afterRead_.result.reset();
        Error ignored;
        if (PQtransactionStatus(conn_) != PQTRANS_IDLE)
            command("rollback", &ignored);
        role_ = Role::None;
        roleTaken_ = false;
        return command(postgres::sessionResetStatement(timeoutMs_).constData(), error);
    }

private:
    // The role the session's current transaction runs as. A rollback to a
    // savepoint may give back an older one: then it is not known.
    enum class Role { None, Restricted, Unknown };

    bool connectionFailed(Error *error) const
    {
        return fail(error, hr::kUnspecified, kSource, QString::fromUtf8(PQerrorMessage(conn_)).trimmed());
    }

    // Outside a transaction: one implicit transaction for all of them. Should
    // one fail, that transaction undoes the others too: then each runs again
    // on its own.
    void batchAlone(std::vector<BatchQuery> &queries, const std::vector<QByteArray> &texts)
    {
        std::vector<PipelineStep> steps;
        for (size_t i = 0; i < queries.size(); ++i)
            steps.push_back({texts[i], &queries[i].params, false, true});
        std::vector<ResultPtr> results;
        pipeline(steps, &results);
        for (size_t i = 0; i < queries.size(); ++i) {
            if (!succeeded(results[i])) {
                for (BatchQuery &q : queries) {
                    q.rows.clear();
                    q.produced = false;
                }
                Driver::executeBatch(queries);
                return;
            }
        }
        for (size_t i = 0; i < queries.size(); ++i) {
            BatchQuery &q = queries[i];
            q.ok = handle(results[i], &q.rows, &q.produced, nullptr, &q.error);
        }
    }

    // Inside a transaction each query has its savepoint, all in one round
    // trip; after a failure, undone to its savepoint, the queries after it run
    // on their own. Where a failure ends the transaction there are no
    // savepoints, and the queries after a failure fail with it.
    void batchInTransaction(std::vector<BatchQuery> &queries, const std::vector<QByteArray> &texts)
    {
        const bool scopeGuards = !failureEndsTransaction();
        const auto guarded = [&](size_t i) { return scopeGuards || queries[i].ownFailure; };
        std::vector<PipelineStep> steps;
        const Role none = Role::None;
        const Opening opening = openPipeline(&steps, &none, false);
        std::vector<size_t> at;
        for (size_t i = 0; i < queries.size(); ++i) {
            if (guarded(i))
                steps.push_back({kSavepoint});
            at.push_back(steps.size());
            steps.push_back({texts[i], &queries[i].params, false, guarded(i) || returnsNoRows(texts[i])});
            if (guarded(i))
                steps.push_back({kRelease});
        }
        std::vector<ResultPtr> results;
        pipeline(steps, &results);
        Error error;
        if (!opened(opening, steps, results, &error)) {
            for (BatchQuery &q : queries) {
                q.ok = false;
                q.error = error;
            }
            return;
        }
        size_t failed = queries.size();
        for (size_t i = 0; i < queries.size() && failed == queries.size(); ++i) {
            if (!succeeded(results[at[i]]))
                failed = i;
        }
        if (failed < queries.size()) {
            BatchQuery &q = queries[failed];
            const bool stale = postgres::isStalePlan(results[at[failed]].get());
            q.ok = handle(results[at[failed]], &q.rows, &q.produced, nullptr, &q.error);
            if (guarded(failed)) {
                Error ignored;
                command(kUndo.constData(), &ignored);
                // Undone: it runs again as it stands.
                if (stale)
                    q.ok = execute(q.sql, q.params, &q.rows, &q.produced, nullptr, &q.error);
            } else {
                failed_ = q.error;
            }
        }
        // Rows are read once the transaction is sound again: their columns'
        // names may need the catalogue.
        for (size_t i = 0; i < failed; ++i) {
            BatchQuery &q = queries[i];
            q.ok = handle(results[at[i]], &q.rows, &q.produced, nullptr, &q.error);
        }
        // After a failure undone the others run on their own; after one that ended the transaction they fail.
        for (size_t i = failed + 1; i < queries.size(); ++i) {
            BatchQuery &q = queries[i];
            q.ok = guarded(failed) && execute(q.sql, q.params, &q.rows, &q.produced, nullptr, &q.error);
            if (!guarded(failed))
                q.error = *failed_;
        }
    }

    // Runs the steps in one round trip, reusable ones as prepared statements.
    void pipeline(const std::vector<PipelineStep> &steps, std::vector<ResultPtr> *results)
    {
        prepared_.settle(conn_, schemaGeneration());
        postgres::runPipeline(conn_, steps, results, &prepared_);
    }

    // Sends a statement whose failure is ignored, on its own between a
    // savepoint and its release.
    void sendIgnored()
    {
        if (!ignored_)
            return;
        const Ignored statement = std::move(*ignored_);
        ignored_.reset();
        Error dropped;
        guardedInPipeline(statement.text, statement.params, false, nullptr, nullptr, nullptr, &dropped);
    }

    // Sends a BEGIN that waits for its first statement.
    bool flushBegin(Error *error)
    {
        if (!beginPending_)
            return true;
        beginPending_ = false;
        return command("begin", error);
    }

    static bool succeeded(const ResultPtr &result)
    {
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK || status == PGRES_EMPTY_QUERY;
    }

    static bool rollsBack(const QByteArray &text) { return text.trimmed().left(8).toLower() == "rollback"; }
    static bool isCommit(const QByteArray &text) { return text.trimmed().compare("commit", Qt::CaseInsensitive) == 0; }

    static bool failWith(const Error &reason, Error *error)
    {
        if (error)
            *error = reason;
        return false;
    }

    // Where the steps that open a statement's pipeline lie: a BEGIN that
    // waits, the held statements (with the connection's full rights), the
    // role the statement runs in and its savepoint; `count` steps in all.
    struct Opening {
        size_t count = 0;
        size_t heldFrom = 0, heldTo = 0; // the held statements' steps
        bool held = false;
        bool changesRole = false;
        Role role = Role::None; // in force once they all ran
    };

    // Appends the opening steps; `wanted` is the role the statement needs
    // (none: whatever is in force after the held statements).
    Opening openPipeline(std::vector<PipelineStep> *steps, const Role *wanted, bool savepoint)
    {
        Opening o;
        o.role = role_;
        if (beginPending_)
            steps->push_back({"begin"});
        beginPending_ = false;
        if (!held_.empty()) {
            if (o.role != Role::None) {
                steps->push_back({kLeaveRole});
                o.role = Role::None;
                o.changesRole = true;
            }
            o.heldFrom = steps->size();
            for (const QByteArray &statement : held_)
                steps->push_back({statement, nullptr, false, returnsNoRows(statement)});
            o.heldTo = steps->size();
            held_.clear();
            o.held = true;
        }
        if (wanted && *wanted != o.role) {
            steps->push_back({*wanted == Role::Restricted ? setRole_ : kLeaveRole});
            o.role = *wanted;
            o.changesRole = true;
        }
        if (savepoint)
            steps->push_back({kSavepoint});
        o.count = steps->size();
        return o;
    }

    // Whether the opening steps all ran. When one failed after a role
    // statement was sent the role in force is not known; held statements that
    // failed (or never ran) fail the transaction.
    bool opened(const Opening &o, const std::vector<PipelineStep> &steps, std::vector<ResultPtr> &results,
                Error *error)
    {
        for (size_t k = 0; k < o.count; ++k) {
            Error reason;
            if (!handle(results[k], nullptr, nullptr, nullptr, &reason)) {
                if (o.changesRole)
                    role_ = Role::Unknown;
                if (k >= o.heldFrom && k < o.heldTo)
                    reason.statement = QString::fromUtf8(steps[k].text);
                if (o.held)
                    failed_ = reason;
                return failWith(reason, error);
            }
        }
        if (o.changesRole && o.role == Role::Restricted)
            roleTaken_ = true;
        role_ = o.role;
        return true;
    }

    // Sends the held statements on their own, in one round trip.
    bool sendHeld(Error *error)
    {
        if (held_.empty())
            return true;
        std::vector<PipelineStep> steps;
        const Opening o = openPipeline(&steps, nullptr, false);
        std::vector<ResultPtr> results;
        pipeline(steps, &results);
        return opened(o, steps, results, error);
    }

    bool transactionControl(const QByteArray &text, Error *error)
    {
        // BEGIN waits for the transaction's first statement and goes with it;
        // a transaction that ran nothing ends without a word to the server.
        if (beginPending_ && held_.empty() && endsTransaction(text)) {
            beginPending_ = false;
            return true;
        }
        if (!beginPending_ && !restricted_ && isOwnBegin(text) && PQtransactionStatus(conn_) == PQTRANS_IDLE) {
            beginPending_ = true;
            return true;
        }
        if (isCommit(text) && (!held_.empty() || readsAfter() || ignored_))
            return commitInPipeline(text, error);
        // Held statements run before a savepoint, its release or a rollback.
        Error heldFailure;
        if (!sendHeld(&heldFailure) && !rollsBack(text))
            return failWith(heldFailure, error);
        if (!flushBegin(error))
            return false;
        ResultPtr result(PQexec(conn_, text.constData()));
        // COMMIT of a transaction the server had already given up answers "ROLLBACK".
        const bool rolledBack = result && isCommit(text) && qstrcmp(PQcmdStatus(result.get()), "ROLLBACK") == 0;
        bool ok = handle(result, nullptr, nullptr, nullptr, error);
        if (ok && rolledBack)
            ok = fail(error, hr::kUnspecified, kSource, QStringLiteral("The transaction was rolled back."));
        // A rollback (to any savepoint there is: none is made after a failure)
        // undoes a failure.
        if (ok && rollsBack(text) && PQtransactionStatus(conn_) != PQTRANS_INERROR)
            failed_.reset();
        afterTransactionControl(text);
        return ok;
    }

    bool readsAfter() const
    {
        return !afterRead_.text.isEmpty() && afterRead_.thread == std::this_thread::get_id();
    }

    // The held statements, the COMMIT and the query read after it, in one
    // round trip. A held statement that fails leaves the transaction open,
    // failed.
    bool commitInPipeline(const QByteArray &text, Error *error)
    {
        std::vector<PipelineStep> steps;
        // A statement whose failure is ignored goes between a savepoint and
        // its release, with the connection's full rights.
        std::optional<Ignored> ignored = std::move(ignored_);
        ignored_.reset();
        const Role none = Role::None;
        const Opening o = openPipeline(&steps, ignored ? &none : nullptr, ignored.has_value());
        const size_t at = steps.size() + (ignored ? 2 : 0);
        if (ignored) {
            steps.push_back({ignored->text, &ignored->params, false, true});
            steps.push_back({kRelease});
        }
        const bool reads = readsAfter();
        steps.push_back({text, nullptr, reads});
        if (reads)
            steps.push_back({afterRead_.text, nullptr, false, true});
        std::vector<ResultPtr> results;
        pipeline(steps, &results);
        bool ok = opened(o, steps, results, error);
        if (ok && ignored && !succeeded(results[o.count])) {
            // It failed, and nothing after it ran: undone, the commit goes again
            // (after the statement as it stands, when only its plan was stale).
            const bool stale = postgres::isStalePlan(results[o.count].get());
            Error dropped;
            command(kUndo.constData(), &dropped);
            if (stale)
                guardedInPipeline(ignored->text, ignored->params, false, nullptr, nullptr, nullptr, &dropped, true);
            return commitInPipeline(text, error);
        }
        if (ok) {
            const bool rolledBack = results[at] && qstrcmp(PQcmdStatus(results[at].get()), "ROLLBACK") == 0;
            ok = handle(results[at], nullptr, nullptr, nullptr, error);
            if (ok && rolledBack)
                ok = fail(error, hr::kUnspecified, kSource, QStringLiteral("The transaction was rolled back."));
        }
        afterTransactionControl(text);
        if (ok && reads && PQtransactionStatus(conn_) == PQTRANS_IDLE)
            afterRead_.result = std::move(results[at + 1]);
        return ok;
    }

    // The result read after the transaction's end, when this statement is that
    // query; any other statement drops it.
    ResultPtr takeAfterRead(const QByteArray &text, const std::vector<Value> &params)
    {
        ResultPtr kept = std::move(afterRead_.result);
        if (kept && succeeded(kept) && text == afterRead_.text && params.empty() && !restricted_
            && afterRead_.thread == std::this_thread::get_id() && !beginPending_
            && PQtransactionStatus(conn_) == PQTRANS_IDLE)
            return kept;
        return nullptr;
    }

    // A statement whose failure ends the transaction: no savepoint, in one
    // round trip with what was held; its failure fails the transaction.
    bool unguardedInPipeline(const QByteArray &text, const std::vector<Value> &params, RowSet *rows,
                             bool *producedRows, int64_t *affected, Error *error)
    {
        std::vector<PipelineStep> steps;
        const Role none = Role::None;
        const Opening o = openPipeline(&steps, &none, false);
        steps.push_back({text, &params, false, returnsNoRows(text)});
        std::vector<ResultPtr> results;
        pipeline(steps, &results);
        Error reason;
        if (opened(o, steps, results, &reason) && handle(results[o.count], rows, producedRows, affected, &reason))
            return true;
        failed_ = reason;
        return failWith(reason, error);
    }

    // The statement between a savepoint and its release, all three (and a
    // BEGIN that waits and the held statements) in one round trip; a failure
    // is undone to the savepoint in a second one.
    bool guardedInPipeline(const QByteArray &text, const std::vector<Value> &params, bool mayHoldMore, RowSet *rows,
                           bool *producedRows, int64_t *affected, Error *error, bool again = false)
    {
        std::vector<PipelineStep> steps;
        // The connection's own statements run with its full rights.
        const Role none = Role::None;
        const Opening o = openPipeline(&steps, &none, true);
        steps.push_back({text, &params, false, !again});
        steps.push_back({kRelease});
        std::vector<ResultPtr> results;
        pipeline(steps, &results);
        if (!opened(o, steps, results, error))
            return false;
        ResultPtr &statement = results[o.count];
        const bool syntax = statement && qstrcmp(PQresultErrorField(statement.get(), PG_DIAG_SQLSTATE), "42601") == 0;
        const bool stale = !again && postgres::isStalePlan(statement.get());
        if (handle(statement, rows, producedRows, affected, error))
            return true;
        Error ignored;
        command(kUndo.constData(), &ignored);
        // A prepared plan that went stale: undone, the text runs again as it stands.
        if (stale)
            return guardedInPipeline(text, params, mayHoldMore, rows, producedRows, affected, error, true);
        // A text the screen took for one statement that the server splits in
        // more goes the simple way.
        if (mayHoldMore && syntax) {
            if (!command(kSavepoint.constData(), error))
                return false;
            ResultPtr again(run(text, {}));
            const bool ok = handle(again, rows, producedRows, affected, error);
            command(ok ? kRelease.constData() : kUndo.constData(), &ignored);
            return ok;
        }
        return false;
    }

    void afterTransactionControl(const QByteArray &text)
    {
        if (PQtransactionStatus(conn_) == PQTRANS_IDLE) {
            role_ = Role::None; // SET LOCAL ends with the transaction
            roleTaken_ = false;
        } else if (roleTaken_ && text.trimmed().left(8).toLower().startsWith("rollback")) {
            role_ = Role::Unknown;
        }
    }

    // A restricted statement outside a transaction: one of its own, in the
    // role, with the role check before its commit; one round trip.
    bool restrictedAlone(const QByteArray &text, const std::vector<Value> &params, RowSet *rows, bool *producedRows,
                         int64_t *affected, Error *error)
    {
        const std::vector<PipelineStep> steps{{"begin"}, {setRole_}, {text, &params}, {roleCheck_}, {"commit"}};
        std::vector<ResultPtr> results;
        pipeline(steps, &results);
        bool ok = true;
        for (size_t k = 0; k < 2 && ok; ++k)
            ok = handle(results[k], nullptr, nullptr, nullptr, error);
        if (ok)
            ok = handle(results[2], rows, producedRows, affected, error);
        if (ok)
            ok = roleKept(results[3], error);
        if (ok)
            ok = handle(results[4], nullptr, nullptr, nullptr, error);
        if (PQtransactionStatus(conn_) != PQTRANS_IDLE) {
            Error ignored;
            command("rollback", &ignored);
        }
        role_ = Role::None;
        roleTaken_ = false;
        return ok;
    }

    // A restricted statement inside the caller's transaction: the role is taken
    // for it, and the statement undoes itself when it fails or leaves the role.
    // One round trip, a second one to undo.
    bool restrictedInTransaction(const QByteArray &text, const std::vector<Value> &params, RowSet *rows,
                                 bool *producedRows, int64_t *affected, Error *error)
    {
        std::vector<PipelineStep> steps;
        const Role restricted = Role::Restricted;
        const Opening o = openPipeline(&steps, &restricted, true);
        const size_t k = o.count;
        steps.push_back({text, &params});
        steps.push_back({roleCheck_});
        steps.push_back({kRelease});
        std::vector<ResultPtr> results;
        pipeline(steps, &results);
        if (!opened(o, steps, results, error))
            return false;
        bool ok = handle(results[k], rows, producedRows, affected, error);
        if (ok)
            ok = roleKept(results[k + 1], error);
        if (ok)
            ok = handle(results[k + 2], nullptr, nullptr, nullptr, error);
        if (!ok) {
            Error ignored;
            command(kUndo.constData(), &ignored);
            role_ = Role::Unknown;
        }
        return ok;
    }

    // The role check's result; a statement that left the role is reported as such.
    bool roleKept(ResultPtr &check, Error *error)
    {
        if (!check)
            return connectionFailed(error);
        const char *state = PQresultErrorField(check.get(), PG_DIAG_SQLSTATE);
        if (state && qstrcmp(state, "22012") == 0)
            return fail(error, hr::kPermissionDenied, kSource, QStringLiteral("没有执行该语句的权限:语句离开了受限角色"));
        return handle(check, nullptr, nullptr, nullptr, error);
    }

    static bool isTransactionControl(const QByteArray &sql)
    {
        const QByteArray head = sql.trimmed().left(9).toLower();
        return head.startsWith("begin") || head.startsWith("commit") || head.startsWith("rollback")
               || head.startsWith("savepoint") || head.startsWith("release") || head.startsWith("end");
    }

    PGresult *run(const QByteArray &text, const std::vector<Value> &params)
    {
        if (params.empty())
            return PQexec(conn_, text.constData());
        const BoundValues bound(params);
        return PQexecParams(conn_, text.constData(), bound.count(), bound.types(), bound.values(), bound.lengths(),
                            bound.formats(), 0);
    }

    bool command(const char *sql, Error *error)
    {
        ResultPtr r(PQexec(conn_, sql));
        return handle(r, nullptr, nullptr, nullptr, error);
    }

    // What a statement's result says; rows it gives go into `rows` (which
    // then keeps the result).
    bool handle(ResultPtr &result, RowSet *rows, bool *producedRows, int64_t *affected, Error *error)
    {
        PGresult *res = result.get();
        if (!res)
            return connectionFailed(error);
        switch (PQresultStatus(res)) {
        case PGRES_TUPLES_OK:
        case PGRES_COMMAND_OK: {
            if (affected)
                *affected = QByteArray(PQcmdTuples(res)).toLongLong();
            const QByteArray tag = PQcmdStatus(res);
            if (tag.startsWith("ALTER") || tag.startsWith("DROP") || tag.startsWith("CREATE")) {
                names_.clear();
                noteSchemaChange();
            }
            if (rows && PQresultStatus(res) == PGRES_TUPLES_OK) {
                readRows(std::move(result), rows);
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
            if (state == "57014" && timeoutMs_ > 0)
                return fail(error, hr::kTimeout, kSource, QStringLiteral("语句执行超过%1毫秒,已停止").arg(timeoutMs_));
            if (state == "42501")
                return fail(error, hr::kPermissionDenied, kSource, QStringLiteral("没有执行该语句的权限:") + message);
            return fail(error, codeForState(state), kSource, message);
        }
        }
    }

    // The result's columns as the wrappers describe them; its rows stay in
    // the result, which the row set keeps.
    void readRows(ResultPtr result, RowSet *rows)
    {
        PGresult *res = result.get();
        rows->clear();
        const int columns = PQnfields(res);
        std::vector<Oid> types(static_cast<size_t>(columns));
        rows->columns.resize(size_t(columns));
        for (int i = 0; i < columns; ++i) {
            Column &c = rows->columns[size_t(i)];
            c.name = QString::fromUtf8(PQfname(res, i));
            types[size_t(i)] = PQftype(res, i);
            postgres::describeColumn(types[size_t(i)], PQfmod(res, i), &c);
            const Oid table = PQftable(res, i);
            if (table != InvalidOid) {
                const TableNames &names = tableNames(table, PQftablecol(res, i));
                c.baseTable = names.table;
                c.baseColumn = names.columns.value(PQftablecol(res, i));
            }
            c.attributes = columnAttributes(c.type, !c.baseColumn.isEmpty());
        }
        rows->holdSource(std::make_shared<postgres::ResultRows>(std::move(result), std::move(types)));
    }

    struct TableNames {
        QString table;
        QHash<int, QString> columns;
    };

    // Names of a result column's table and column, asked once per table and kept
    // until the schema changes; asked again for a column they do not know (one
    // another session added).
    const TableNames &tableNames(Oid table, int column)
    {
        if (namesGeneration_ != schemaGeneration()) {
            names_.clear();
            namesGeneration_ = schemaGeneration();
        }
        auto it = names_.find(table);
        if (it != names_.end() && it->columns.contains(column))
            return *it;
        if (it != names_.end())
            names_.erase(it);
        TableNames names;
        const QByteArray oid = QByteArray::number(table);
        const char *values[] = {oid.constData()};
        ResultPtr r(PQexecParams(conn_,
                                 "select c.relname, a.attnum, a.attname from pg_class c "
                                 "join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 where c.oid = $1::oid",
                                 1, nullptr, values, nullptr, nullptr, 0));
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
            // Asked again next time (in a failed transaction, say).
            unknownNames_ = TableNames();
            return unknownNames_;
        }
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            names.table = QString::fromUtf8(PQgetvalue(r.get(), i, 0));
            names.columns.insert(atoi(PQgetvalue(r.get(), i, 1)), QString::fromUtf8(PQgetvalue(r.get(), i, 2)));
        }
        return *names_.insert(table, names);
    }

    PGconn *conn_ = nullptr;
    QHash<Oid, TableNames> names_;
    TableNames unknownNames_;
    uint64_t namesGeneration_ = schemaGeneration();
    TableFacts facts_;
    postgres::PreparedStatements prepared_;
    bool beginPending_ = false; // BEGIN goes with the transaction's first statement
    std::shared_ptr<const AccessPolicy> policy_;
    QByteArray setRole_;
    QByteArray roleCheck_;
    bool restricted_ = false;
    Role role_ = Role::None;
    bool roleTaken_ = false; // the current transaction took the role at some time
    int timeoutMs_ = 0;
    postgres::Canceller canceller_;
    // Statements whose failure ends the transaction, sent with the next one.
    std::vector<QByteArray> held_;
    // Why the transaction failed at a statement without a savepoint: every
    // statement but a rollback fails with it until a rollback undoes it.
    std::optional<Error> failed_;
    // A statement whose failure is ignored, held for the COMMIT.
    struct Ignored {
        QByteArray text;
        std::vector<Value> params;
    };
    std::optional<Ignored> ignored_;
    // The query a transaction's end brings along, for the thread that asked.
    struct AfterRead {
        QByteArray text;
        std::thread::id thread;
        ResultPtr result;
    } afterRead_;
};

} // namespace

std::unique_ptr<Driver> makePostgresDriver()
{
    return std::make_unique<PostgresDriver>();
}

} // namespace platform::db
