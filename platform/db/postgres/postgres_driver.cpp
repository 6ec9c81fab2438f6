#include "platform/db/driver.h"

#include "platform/db/ado_types.h"
#include "platform/db/column_traits.h"
#include "platform/db/ole_date.h"
#include "platform/db/postgres/postgres_rows.h"
#include "platform/db/postgres/postgres_statement.h"
#include "platform/db/postgres/postgres_types.h"
#include "platform/db/schema_generation.h"
#include "platform/db/statement_screen.h"
#include "platform/db/table_facts.h"

#include <QHash>
#include <QTimeZone>

#include <libpq-fe.h>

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
        // Values of timestamps with zone are shown in the local zone, as the
        // wrappers read dates as the wall-clock time.
        const QByteArray zone = QTimeZone::systemTimeZoneId();
        if (!zone.isEmpty()) {
            const QByteArray set = "set TimeZone = '" + QByteArray(zone).replace('\'', "''") + "'";
            PQclear(PQexec(conn_, set.constData()));
        }
        return true;
    }

    void close() override
    {
        if (conn_) {
            PQfinish(conn_);
            conn_ = nullptr;
        }
        names_.clear();
        facts_.clear();
        role_ = Role::None;
        beginPending_ = false;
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
        const bool control = isTransactionControl(text);
        // BEGIN waits for the transaction's first statement and goes with it;
        // a transaction that ran nothing ends without a word to the server.
        if (control && beginPending_) {
            if (endsTransaction(text)) {
                beginPending_ = false;
                return true;
            }
            if (!flushBegin(error))
                return false;
        } else if (control && !restricted_ && isOwnBegin(text) && PQtransactionStatus(conn_) == PQTRANS_IDLE) {
            beginPending_ = true;
            return true;
        }
        const bool inTransaction = beginPending_ || PQtransactionStatus(conn_) == PQTRANS_INTRANS;
        if (restricted_)
            return inTransaction ? restrictedInTransaction(text, params, rows, producedRows, affected, error)
                                 : restrictedAlone(text, params, rows, producedRows, affected, error);
        // Inside a transaction a failing statement undoes only itself, as on SQL
        // Server and Jet: PostgreSQL would otherwise refuse every later statement
        // and turn the caller's commit into a silent rollback.
        const bool guarded = inTransaction && !control;
        if (guarded && pipelines(sql, params))
            return guardedInPipeline(text, params, sql.contains(u';'), rows, producedRows, affected, error);
        if (guarded) {
            QByteArray opening = beginPending_ ? "begin; " : "";
            beginPending_ = false;
            // The connection's own statements run with its full rights.
            const bool leavesRole = role_ != Role::None;
            if (leavesRole)
                opening += kLeaveRole + "; ";
            if (!command((opening + kSavepoint).constData(), error)) {
                if (leavesRole)
                    role_ = Role::Unknown;
                return false;
            }
            role_ = Role::None;
        }
        ResultPtr result(run(text, params));
        // COMMIT of a transaction the server had already given up answers "ROLLBACK".
        const bool rolledBack = result && text.trimmed().compare("commit", Qt::CaseInsensitive) == 0
                                && qstrcmp(PQcmdStatus(result.get()), "ROLLBACK") == 0;
        bool ok = handle(result, rows, producedRows, affected, error);
        if (ok && rolledBack)
            ok = fail(error, hr::kUnspecified, kSource, QStringLiteral("The transaction was rolled back."));
        if (guarded) {
            Error ignored;
            command(ok ? kRelease.constData() : kUndo.constData(), &ignored);
        }
        if (control)
            afterTransactionControl(text);
        return ok;
    }

    void executeBatch(std::vector<BatchQuery> &queries) override
    {
        // Inside a transaction each would need a savepoint of its own.
        if (!conn_ || restricted_ || beginPending_ || PQtransactionStatus(conn_) != PQTRANS_IDLE || queries.size() < 2) {
            Driver::executeBatch(queries);
            return;
        }
        std::vector<QByteArray> texts;
        texts.reserve(queries.size());
        for (BatchQuery &q : queries) {
            if (!pipelines(q.sql, q.params)) {
                Driver::executeBatch(queries);
                return;
            }
            texts.push_back(q.sql.toUtf8());
        }
        // One implicit transaction for all of them. Should one fail, that
        // transaction undoes the others too: then each runs again on its own.
        std::vector<PipelineStep> steps;
        for (size_t i = 0; i < queries.size(); ++i)
            steps.push_back({texts[i], &queries[i].params});
        std::vector<ResultPtr> results;
        postgres::runPipeline(conn_, steps, &results);
        for (size_t i = 0; i < queries.size(); ++i) {
            const ExecStatusType status = results[i] ? PQresultStatus(results[i].get()) : PGRES_FATAL_ERROR;
            if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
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
        if (!flushBegin(error))
            return false;
        timeoutMs_ = milliseconds;
        return command(QByteArray("set statement_timeout = ") + QByteArray::number(milliseconds), error);
    }

private:
    // The role the session's current transaction runs as. A rollback to a
    // savepoint may give back an older one: then it is not known.
    enum class Role { None, Restricted, Unknown };

    bool connectionFailed(Error *error) const
    {
        return fail(error, hr::kUnspecified, kSource, QString::fromUtf8(PQerrorMessage(conn_)).trimmed());
    }

    // Sends a BEGIN that waits for its first statement.
    bool flushBegin(Error *error)
    {
        if (!beginPending_)
            return true;
        beginPending_ = false;
        return command("begin", error);
    }

    // The steps that open a guarded statement: a BEGIN that waits, the role
    // statement when one is given, the savepoint. Gives how many.
    size_t openGuard(std::vector<PipelineStep> *steps, const QByteArray *roleStatement)
    {
        if (beginPending_)
            steps->push_back({"begin"});
        beginPending_ = false;
        if (roleStatement)
            steps->push_back({*roleStatement});
        steps->push_back({kSavepoint});
        return steps->size();
    }

    // Whether the opening steps all ran; when one failed after a role
    // statement was sent, the role in force is not known.
    bool opened(std::vector<ResultPtr> &results, size_t count, bool changedRole, Error *error)
    {
        for (size_t k = 0; k < count; ++k) {
            if (!handle(results[k], nullptr, nullptr, nullptr, error)) {
                if (changedRole)
                    role_ = Role::Unknown;
                return false;
            }
        }
        return true;
    }

    // The statement between a savepoint and its release, all three (and a
    // BEGIN that waits) in one round trip; a failure is undone to the
    // savepoint in a second one.
    bool guardedInPipeline(const QByteArray &text, const std::vector<Value> &params, bool mayHoldMore, RowSet *rows,
                           bool *producedRows, int64_t *affected, Error *error)
    {
        std::vector<PipelineStep> steps;
        // The connection's own statements run with its full rights.
        const bool leavesRole = role_ != Role::None;
        const size_t k = openGuard(&steps, leavesRole ? &kLeaveRole : nullptr);
        steps.push_back({text, &params});
        steps.push_back({kRelease});
        std::vector<ResultPtr> results;
        postgres::runPipeline(conn_, steps, &results);
        if (!opened(results, k, leavesRole, error))
            return false;
        if (leavesRole)
            role_ = Role::None;
        ResultPtr &statement = results[k];
        const bool syntax = statement && qstrcmp(PQresultErrorField(statement.get(), PG_DIAG_SQLSTATE), "42601") == 0;
        if (handle(statement, rows, producedRows, affected, error))
            return true;
        Error ignored;
        command(kUndo.constData(), &ignored);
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
        postgres::runPipeline(conn_, steps, &results);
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
        const bool takesRole = role_ != Role::Restricted;
        const size_t k = openGuard(&steps, takesRole ? &setRole_ : nullptr);
        steps.push_back({text, &params});
        steps.push_back({roleCheck_});
        steps.push_back({kRelease});
        std::vector<ResultPtr> results;
        postgres::runPipeline(conn_, steps, &results);
        if (!opened(results, k, takesRole, error))
            return false;
        if (takesRole) {
            role_ = Role::Restricted;
            roleTaken_ = true;
        }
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
                const TableNames &names = tableNames(table);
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
    // until the schema changes.
    const TableNames &tableNames(Oid table)
    {
        if (namesGeneration_ != schemaGeneration()) {
            names_.clear();
            namesGeneration_ = schemaGeneration();
        }
        auto it = names_.find(table);
        if (it != names_.end())
            return *it;
        TableNames names;
        const QByteArray oid = QByteArray::number(table);
        const char *values[] = {oid.constData()};
        ResultPtr r(PQexecParams(conn_,
                                 "select c.relname, a.attnum, a.attname from pg_class c "
                                 "join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 where c.oid = $1::oid",
                                 1, nullptr, values, nullptr, nullptr, 0));
        if (PQresultStatus(r.get()) == PGRES_TUPLES_OK) {
            for (int i = 0; i < PQntuples(r.get()); ++i) {
                names.table = QString::fromUtf8(PQgetvalue(r.get(), i, 0));
                names.columns.insert(atoi(PQgetvalue(r.get(), i, 1)), QString::fromUtf8(PQgetvalue(r.get(), i, 2)));
            }
        }
        return *names_.insert(table, names);
    }

    PGconn *conn_ = nullptr;
    QHash<Oid, TableNames> names_;
    uint64_t namesGeneration_ = schemaGeneration();
    TableFacts facts_;
    bool beginPending_ = false; // BEGIN goes with the transaction's first statement
    std::shared_ptr<const AccessPolicy> policy_;
    QByteArray setRole_;
    QByteArray roleCheck_;
    bool restricted_ = false;
    Role role_ = Role::None;
    bool roleTaken_ = false; // the current transaction took the role at some time
    int timeoutMs_ = 0;
};

} // namespace

std::unique_ptr<Driver> makePostgresDriver()
{
    return std::make_unique<PostgresDriver>();
}

} // namespace platform::db
