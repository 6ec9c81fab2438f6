#include "platform/db/driver.h"

#include "platform/db/ado_types.h"
#include "platform/db/column_traits.h"
#include "platform/db/ole_date.h"
#include "platform/db/postgres/postgres_types.h"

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

struct Result {
    explicit Result(PGresult *r) : res(r) {}
    ~Result() { PQclear(res); }
    Result(const Result &) = delete;
    Result &operator=(const Result &) = delete;
    PGresult *res;
};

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
        role_ = Role::None;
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
        const bool inTransaction = PQtransactionStatus(conn_) == PQTRANS_INTRANS;
        if (restricted_)
            return inTransaction ? restrictedInTransaction(text, params, rows, producedRows, affected, error)
                                 : restrictedAlone(text, params, rows, producedRows, affected, error);
        // The connection's own statements run with its full rights.
        if (inTransaction && !control && role_ != Role::None) {
            if (!command("set local role none", error))
                return false;
            role_ = Role::None;
        }
        // Inside a transaction a failing statement undoes only itself, as on SQL
        // Server and Jet: PostgreSQL would otherwise refuse every later statement
        // and turn the caller's commit into a silent rollback.
        const bool guarded = inTransaction && !control;
        if (guarded && !command("savepoint vesk_statement", error))
            return false;
        Result result(run(text, params));
        bool ok = handle(result.res, rows, producedRows, affected, error);
        // COMMIT of a transaction the server had already given up answers "ROLLBACK".
        if (ok && text.trimmed().compare("commit", Qt::CaseInsensitive) == 0
            && qstrcmp(PQcmdStatus(result.res), "ROLLBACK") == 0)
            ok = fail(error, hr::kUnspecified, kSource, QStringLiteral("The transaction was rolled back."));
        if (guarded) {
            Error ignored;
            command(ok ? "release savepoint vesk_statement"
                       : "rollback to savepoint vesk_statement; release savepoint vesk_statement",
                    &ignored);
        }
        if (control)
            afterTransactionControl(text);
        return ok;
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
        RowSet keys;
        bool produced = false;
        if (!execute(QStringLiteral("select a.attname::text from pg_index i "
                                    "join pg_attribute a on a.attrelid = i.indrelid and a.attnum = any(i.indkey) "
                                    "where i.indisprimary and i.indrelid = to_regclass($1) "
                                    "order by array_position(i.indkey::int2[], a.attnum)"),
                     {Value::fromText(table)}, &keys, &produced, nullptr, error))
            return false;
        columns->clear();
        for (int64_t r = 0; r < keys.rowCount(); ++r)
            columns->append(keys.at(r, 0).text());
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
        timeoutMs_ = milliseconds;
        return command(QByteArray("set statement_timeout = ") + QByteArray::number(milliseconds), error);
    }

private:
    // The role the session's current transaction runs as. A rollback to a
    // savepoint may give back an older one: then it is not known.
    enum class Role { None, Restricted, Unknown };

    void afterTransactionControl(const QByteArray &text)
    {
        if (PQtransactionStatus(conn_) == PQTRANS_IDLE) {
            role_ = Role::None; // SET LOCAL ends with the transaction
            roleTaken_ = false;
        } else if (roleTaken_ && text.trimmed().left(8).toLower().startsWith("rollback")) {
            role_ = Role::Unknown;
        }
    }

    // A restricted statement outside a transaction: one of its own, in the role.
    bool restrictedAlone(const QByteArray &text, const std::vector<Value> &params, RowSet *rows, bool *producedRows,
                         int64_t *affected, Error *error)
    {
        if (!command("begin; " + setRole_, error)) {
            Error ignored;
            command("rollback", &ignored);
            return false;
        }
        Result result(runOne(text, params));
        bool ok = handle(result.res, rows, producedRows, affected, error);
        if (ok)
            ok = roleKept(roleCheck_ + "; commit", error);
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
    bool restrictedInTransaction(const QByteArray &text, const std::vector<Value> &params, RowSet *rows,
                                 bool *producedRows, int64_t *affected, Error *error)
    {
        if (role_ != Role::Restricted) {
            if (!command(setRole_, error))
                return false;
            role_ = Role::Restricted;
            roleTaken_ = true;
        }
        if (!command("savepoint vesk_statement", error))
            return false;
        Result result(runOne(text, params));
        bool ok = handle(result.res, rows, producedRows, affected, error);
        if (ok)
            ok = roleKept(roleCheck_ + "; release savepoint vesk_statement", error);
        if (!ok) {
            Error ignored;
            command("rollback to savepoint vesk_statement; release savepoint vesk_statement", &ignored);
            role_ = Role::Unknown;
        }
        return ok;
    }

    // Runs the role check with what follows it; a statement that left the role
    // is reported as such.
    bool roleKept(const QByteArray &checkAndNext, Error *error)
    {
        Result r(PQexec(conn_, checkAndNext.constData()));
        const char *state = r.res ? PQresultErrorField(r.res, PG_DIAG_SQLSTATE) : nullptr;
        if (state && qstrcmp(state, "22012") == 0)
            return fail(error, hr::kPermissionDenied, kSource, QStringLiteral("没有执行该语句的权限:语句离开了受限角色"));
        return handle(r.res, nullptr, nullptr, nullptr, error);
    }

    // Exactly one statement: the extended protocol refuses a text with more.
    PGresult *runOne(const QByteArray &text, const std::vector<Value> &params)
    {
        if (!params.empty())
            return run(text, params);
        return PQexecParams(conn_, text.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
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
        std::vector<QByteArray> storage(params.size());
        std::vector<const char *> values(params.size());
        std::vector<int> lengths(params.size()), formats(params.size());
        std::vector<Oid> types(params.size());
        for (size_t i = 0; i < params.size(); ++i) {
            const Value &v = params[i];
            switch (v.type()) {
            case VarType::Empty:
            case VarType::Null:
                values[i] = nullptr;
                continue;
            case VarType::I2:
            case VarType::I4:
            case VarType::I8:
            case VarType::UI1:
            case VarType::UI4:
                storage[i] = QByteArray::number(qlonglong(v.integer()));
                break;
            case VarType::Bool:
                storage[i] = v.integer() ? "true" : "false";
                break;
            case VarType::R4:
            case VarType::R8:
                storage[i] = QByteArray::number(v.real(), 'g', 17);
                break;
            case VarType::Cy: {
                const int64_t u = v.integer();
                const uint64_t a = u < 0 ? uint64_t(-(u + 1)) + 1 : uint64_t(u);
                storage[i] = (u < 0 ? "-" : "") + QByteArray::number(qulonglong(a / 10000)) + '.'
                             + QByteArray::number(qulonglong(a % 10000)).rightJustified(4, '0');
                break;
            }
            case VarType::Date:
                storage[i] = formatDateText(v.real()).toUtf8();
                break;
            case VarType::Bytes:
                storage[i] = v.bytes();
                formats[i] = 1;
                types[i] = 17; // bytea
                break;
            default:
                storage[i] = v.text().toUtf8();
                break;
            }
            values[i] = storage[i].constData();
            lengths[i] = int(storage[i].size());
        }
        return PQexecParams(conn_, text.constData(), int(params.size()), types.data(), values.data(), lengths.data(),
                            formats.data(), 0);
    }

    bool command(const char *sql, Error *error)
    {
        Result r(PQexec(conn_, sql));
        return handle(r.res, nullptr, nullptr, nullptr, error);
    }

    bool handle(PGresult *res, RowSet *rows, bool *producedRows, int64_t *affected, Error *error)
    {
        if (!res)
            return fail(error, hr::kUnspecified, kSource, QString::fromUtf8(PQerrorMessage(conn_)).trimmed());
        switch (PQresultStatus(res)) {
        case PGRES_TUPLES_OK:
            if (rows) {
                readRows(res, rows);
                if (producedRows)
                    *producedRows = true;
            }
            [[fallthrough]];
        case PGRES_COMMAND_OK: {
            if (affected)
                *affected = QByteArray(PQcmdTuples(res)).toLongLong();
            const QByteArray tag = PQcmdStatus(res);
            if (tag.startsWith("ALTER") || tag.startsWith("DROP") || tag.startsWith("CREATE"))
                names_.clear();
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

    void readRows(PGresult *res, RowSet *rows)
    {
        rows->clear();
        const int columns = PQnfields(res);
        const int count = PQntuples(res);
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
        for (int r = 0; r < count; ++r) {
            Value *row = rows->appendRow();
            for (int i = 0; i < columns; ++i) {
                if (PQgetisnull(res, r, i))
                    row[i] = Value::null();
                else
                    row[i] = postgres::cellValue(PQgetvalue(res, r, i), PQgetlength(res, r, i), types[size_t(i)]);
            }
        }
    }

    struct TableNames {
        QString table;
        QHash<int, QString> columns;
    };

    // Names of a result column's table and column, asked once per table and kept
    // until the schema changes.
    const TableNames &tableNames(Oid table)
    {
        auto it = names_.find(table);
        if (it != names_.end())
            return *it;
        TableNames names;
        const QByteArray oid = QByteArray::number(table);
        const char *values[] = {oid.constData()};
        Result r(PQexecParams(conn_,
                              "select c.relname, a.attnum, a.attname from pg_class c "
                              "join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 where c.oid = $1::oid",
                              1, nullptr, values, nullptr, nullptr, 0));
        if (PQresultStatus(r.res) == PGRES_TUPLES_OK) {
            for (int i = 0; i < PQntuples(r.res); ++i) {
                names.table = QString::fromUtf8(PQgetvalue(r.res, i, 0));
                names.columns.insert(atoi(PQgetvalue(r.res, i, 1)), QString::fromUtf8(PQgetvalue(r.res, i, 2)));
            }
        }
        return *names_.insert(table, names);
    }

    PGconn *conn_ = nullptr;
    QHash<Oid, TableNames> names_;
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
