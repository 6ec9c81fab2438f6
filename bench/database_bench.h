#pragma once

// What the database benchmarks share: a filled SQLite file and PostgreSQL
// database, and the raw engine loops their recordsets are measured against.
#include "data/ado_connection.h"
#include "data/new_database.h"
#include "platform/db/driver.h"
#include "platform/db/init_string.h"

#include "interleaved.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QString>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <malloc.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vesk::bench {

// Creates the table and fills it; with `systemTables` the design tables come first.
inline bool FillDatabase(const char *program, const QString &connectionString, const QString &create,
                         const QString &insert, bool systemTables = false)
{
    CADOConnection c;
    if (!c.Open(connectionString) || (systemTables && !CreateSystemTables(c)) || !c.Execute(create)
        || !c.Execute(insert)) {
        std::fprintf(stderr, "%s: %s\n", program, qUtf8Printable(c.GetLastErrorText()));
        return false;
    }
    return true;
}

// A new SQLite file; false with the reason printed.
inline bool CreateSqliteFile(const char *program, const QString &file)
{
    platform::db::Error error;
    if (platform::db::createSqliteDatabase(file, &error))
        return true;
    std::fprintf(stderr, "%s: %s\n", program, qUtf8Printable(error.description));
    return false;
}

// The table "bench" of `rows` rows (ID, Name, Amount, Created, Note) in the
// engine's dialect: its CREATE and the INSERT that fills it.
inline QString BenchTableCreate(bool postgres)
{
    return postgres ? QStringLiteral("create table bench(ID int, Name varchar(50), Amount double precision, "
                                     "Created timestamp, Note text)")
                    : QStringLiteral("create table bench(ID int, Name Text(50), Amount Double, Created DateTime, Note Memo)");
}

inline QString BenchTableInsert(bool postgres, int rows)
{
    return (postgres ? QStringLiteral("insert into bench select i, '名字 ' || i, i * 1.25, "
                                      "timestamp '2020-01-01' + (i % 100000) * interval '1 minute', 'note of row ' || i "
                                      "from generate_series(1, %1) as i")
                     : QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
                                      "insert into bench select i, '名字 ' || i, i * 1.25, "
                                      "datetime('2020-01-01', '+' || (i % 100000) || ' minutes'), 'note of row ' || i from n"))
        .arg(rows);
}

// The plain loops the wrappers are measured against: every field of every row
// read as text with the engine's own library. They return the characters read.
inline qsizetype ReadAllPlainSqlite(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    const int fields = sqlite3_column_count(st);
    qsizetype chars = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < fields; ++i) {
            const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
            chars += QString::fromUtf8(p, sqlite3_column_bytes(st, i)).size();
        }
    }
    sqlite3_finalize(st);
    return chars;
}

inline qsizetype ReadAllPlainPostgres(PGresult *res)
{
    const int rows = PQntuples(res), fields = PQnfields(res);
    qsizetype chars = 0;
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < fields; ++i)
            chars += QString::fromUtf8(PQgetvalue(res, r, i), PQgetlength(res, r, i)).size();
    }
    return chars;
}

// The heap the process holds now (bytes in use, large blocks included).
inline size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Turns of a plain loop over `sql`: on the SQLite file, or with `connInfo` on the
// PostgreSQL database; `fresh` gives the heap back before every pass. With
// `heldBytes`, the heap libpq's result held (PostgreSQL).
inline void RunPlainLoop(benchmark::State &state, const QString &sqliteFile, const QByteArray &connInfo,
                         const QByteArray &sql, bool fresh, size_t *heldBytes = nullptr)
{
    if (connInfo.isEmpty()) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(sqliteFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        for (auto _ : state) {
            if (fresh)
                GiveHeapBack(state);
            benchmark::DoNotOptimize(ReadAllPlainSqlite(db, sql.constData()));
        }
        sqlite3_close(db);
        return;
    }
    PGconn *conn = PQconnectdb(connInfo.constData());
    for (auto _ : state) {
        if (fresh)
            GiveHeapBack(state);
        const size_t before = HeapInUse();
        PGresult *res = PQexec(conn, sql.constData());
        if (heldBytes)
            *heldBytes = HeapInUse() - before;
        benchmark::DoNotOptimize(ReadAllPlainPostgres(res));
        PQclear(res);
    }
    PQfinish(conn);
}

// A database of its own on the cluster VESK_TEST_PG names, dropped at the end.
// Without a reachable cluster it stays empty and the PostgreSQL pairs skip.
class PostgresBenchDatabase {
public:
    explicit PostgresBenchDatabase(const char *program)
    {
        const QString pg = QProcessEnvironment::systemEnvironment().value(QStringLiteral("VESK_TEST_PG"));
        if (pg.isEmpty())
            return;
        const QString database = QStringLiteral("vesk_%1_%2").arg(QString::fromLatin1(program)).arg(QCoreApplication::applicationPid());
        if (!admin_.Open(platform::db::postgresInitString(pg, QStringLiteral("postgres")))) {
            // scripts/test stops its cluster before the benchmarks' short pass.
            std::fprintf(stderr, "%s: no PostgreSQL at VESK_TEST_PG, its pairs are skipped\n", program);
            return;
        }
        if (!admin_.Execute(QStringLiteral("create database ") + database)) {
            std::fprintf(stderr, "%s: %s\n", program, qUtf8Printable(admin_.GetLastErrorText()));
            failed_ = true;
            return;
        }
        database_ = database;
        initString_ = platform::db::postgresInitString(pg, database);
        connInfo_ = (pg + QStringLiteral(" dbname=") + database).toUtf8();
    }
    ~PostgresBenchDatabase()
    {
        if (!database_.isEmpty())
            admin_.Execute(QStringLiteral("drop database if exists ") + database_ + QStringLiteral(" with (force)"));
    }
    bool failed() const { return failed_; }
    bool available() const { return !database_.isEmpty(); }
    const QString &initString() const { return initString_; }
    const QByteArray &connInfo() const { return connInfo_; }

private:
    CADOConnection admin_;
    QString database_;
    QString initString_;
    QByteArray connInfo_;
    bool failed_ = false;
};

// The bench table of `rows` rows after the design tables, in a new SQLite file and,
// when the cluster is there, in the PostgreSQL database; false with the reason printed.
inline bool FillSystemBenchDatabases(const char *program, const QString &sqliteFile, const PostgresBenchDatabase &postgres,
                                     int rows)
{
    if (!CreateSqliteFile(program, sqliteFile)
        || !FillDatabase(program, FileConnectionString(sqliteFile), BenchTableCreate(false), BenchTableInsert(false, rows),
                         true)
        || postgres.failed())
        return false;
    return !postgres.available()
        || FillDatabase(program, postgres.initString(), BenchTableCreate(true), BenchTableInsert(true, rows), true);
}

} // namespace vesk::bench
