// The program's own SQLite functions (LIKE, GLOB, trim() with a set, instr(),
// replace()) on everyday values, against the engine's own on a connection
// without them, the sides in turns: a query over 200,000 short rows each.
// Their point is the time on hostile values (proportional to the value, where
// the engine's take minutes; see the platform tests); here no goal is set, the
// ratios are reported.
#include "platform/db/sqlite/sqlite_pattern_functions.h"
#include "platform/db/sqlite/sqlite_search_functions.h"
#include "platform/db/sqlite/sqlite_trim_functions.h"

#include "interleaved.h"

#include <sqlite3.h>

#include <string>

namespace {

// An in-memory database of `rows` rows "x<n>abc 中文", with or without the program's functions.
sqlite3 *openDatabase(bool own, int rows)
{
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    if (own) {
        platform::db::registerSearchFunctions(db);
        platform::db::registerTrimFunctions(db);
        platform::db::registerPatternFunctions(db);
    }
    const std::string fill = "create table t(v text); insert into t with recursive n(i) as (select 1 union all "
                             "select i+1 from n where i<" + std::to_string(rows) + ") select 'x'||i||'abc 中文' from n";
    sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr);
    return db;
}

vesk::bench::Body countRows(bool own, const std::string &where, int rows)
{
    return [own, where, rows](benchmark::State &state) {
        static sqlite3 *databases[2] = {nullptr, nullptr};
        sqlite3 *&db = databases[own ? 1 : 0];
        if (!db)
            db = openDatabase(own, rows);
        const std::string sql = "select count(*) from t where " + where;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            return;
        }
        for (auto _ : state) {
            if (sqlite3_step(st) != SQLITE_ROW)
                state.SkipWithError(sqlite3_errmsg(db));
            benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    };
}

} // namespace

int main(int argc, char **argv)
{
    vesk::bench::Interleaved bench(argc, argv);
    const int rows = bench.shortPass() ? 20000 : 200000;
    const struct {
        const char *name;
        const char *where;
    } queries[] = {
        {"LikePrefix", "v like 'x1%'"},
        {"LikeInside", "v like '%9abc%'"},
        {"LikeOneAny", "v like '%9_b%文'"},
        {"Glob", "v glob '*[0-3]abc*'"},
        {"TrimSet", "trim(v, 'x文中 ') = '1abc'"},
        {"Instr", "instr(v, '99a') > 0"},
        {"Replace", "replace(v, 'abc', 'de') = 'x1de 中文'"},
    };
    for (const auto &q : queries) {
        const std::string name = q.name;
        bench.Add({.label = name + ": " + q.where + " over " + std::to_string(rows)
                            + " rows, the program's functions / the engine's own (no goal set; reported)",
                   .ours = {"BM_Own" + name, "the program's own", countRows(true, q.where, rows)},
                   .peer = {"BM_Engine" + name, "SQLite's built-in", countRows(false, q.where, rows)},
                   .configure = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond); }});
    }
    return bench.Run();
}
