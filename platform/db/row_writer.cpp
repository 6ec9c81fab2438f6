/*
 * Turns one changed row of a client-side result into an insert, update or delete on the single
 * base table its columns name, with every value bound as a parameter. targetTable picks the table,
 * criteria builds the where clause from the primary key, the locator columns or every short
 * column's old value, and writeOne runs the statement and checks that it touched one row.
 * writeFound drives the search, retrying with the old values when a locator matches several rows.
 * Inserts and updates end with a returning clause whose row is copied back into the caller's
 * values.
 */
#include "platform/db/row_writer.h"

#include "platform/db/ado_types.h"
#include "platform/db/column_traits.h"

#include <QStringList>

namespace platform::db {

namespace {

const QString kSource = QStringLiteral("ADODB.Recordset");

bool rowNotFound(Error *error)
{
    return fail(error, hr::kRowNotFound, kSource,
                QStringLiteral("无法为更新定位行。一些值可能已在最后一次读取后被更改。"));
}

} // namespace

RowWriter::RowWriter(Connection &connection, const std::vector<Column> &columns, const QStringList &locator)
    : connection_(connection), columns_(columns), locator_(locator)
{
}

bool RowWriter::fromTable(int column, const QString &table) const
{
    const Column &c = columns_[size_t(column)];
    return !c.baseColumn.isEmpty() && c.baseTable == table;
}

// With `changed`, only flagged columns count and a flagged computed column fails; without it
// computed columns are skipped. Columns from two tables fail, naming both.
bool RowWriter::targetTable(const std::vector<uint8_t> *changed, QString *table, Error *error) const
{
    QStringList tables;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (changed && !(*changed)[i])
            continue;
        const Column &c = columns_[i];
        if (c.baseColumn.isEmpty()) {
            if (changed)
                return fail(error, hr::kUnspecified, kSource,
                            QStringLiteral("字段%1不是表的列,不能写入。")
                                .arg(c.name));
            continue;
        }
        if (!tables.contains(c.baseTable))
            tables << c.baseTable;
    }
    if (tables.size() == 1) {
        *table = tables.first();
        return true;
    }
    if (tables.isEmpty())
        return fail(error, hr::kUnspecified, kSource,
                    QStringLiteral("没有足够的基本表信息可以更新或刷新。"));
    return fail(error, hr::kUnspecified, kSource,
                QStringLiteral("该行来自多个表(%1),不能写回。")
                    .arg(tables.join(QStringLiteral(", "))));
}

// A null or empty old value rules the column out, since '=' never matches a null and the test
// would find no row; the base column name is matched ignoring case.
int RowWriter::columnOf(const QString &table, const QString &name, const std::vector<Value> &original) const
{
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (fromTable(int(i), table) && columns_[i].baseColumn.compare(name, Qt::CaseInsensitive) == 0)
            return original[i].isNull() || original[i].isEmpty() ? -1 : int(i);
    }
    return -1;
}

bool RowWriter::criteria(const QString &table, const std::vector<Value> &original, bool withLocator,
                         std::vector<Value> *params, QString *where, Found *found, Error *error)
{
    // The row's own key: the table's primary key, else the columns its caller
    // located it by. Comparing every value as read finds no row whose values
    // the engine gives back in another form (a date stored without its time,
    // a time with microseconds) or a trigger has changed since.
    const auto columnsOf = [&](const QStringList &names) {
        std::vector<int> found;
        for (const QString &name : names) {
            const int column = columnOf(table, name, original);
            if (column < 0)
                return std::vector<int>();
            found.push_back(column);
        }
        return found;
    };
    QStringList keys;
    if (!connection_.primaryKey(table, &keys, error))
        return false;
    std::vector<int> keyColumns = columnsOf(keys);
    *found = Found::ByKey;
    if (keyColumns.empty() && withLocator) {
        keyColumns = columnsOf(locator_);
        *found = Found::ByLocator;
    }
    QStringList tests;
    if (!keyColumns.empty()) {
        for (int i : keyColumns) {
            params->push_back(original[size_t(i)]);
            // Placeholders are numbered by the parameter count, so they continue after the
            // statement's own: an update setting two columns puts its first key test at
            // placeholder 3.
            tests << connection_.quoteIdentifier(columns_[size_t(i)].baseColumn) + QLatin1Char('=')
                         + connection_.placeholder(int(params->size()));
        }
    } else {
        *found = Found::ByValues;
        // Every short column's old value, null equal to null.
        const QString same = connection_.engine() == Engine::Postgres ? QStringLiteral(" is not distinct from ")
                                                                      : QStringLiteral(" is ");
        for (size_t i = 0; i < columns_.size(); ++i) {
            if (!fromTable(int(i), table) || isLongType(columns_[i].type))
                continue;
            params->push_back(original[i]);
            tests << connection_.quoteIdentifier(columns_[i].baseColumn) + same
                         + connection_.placeholder(int(params->size()));
        }
        // Without a short column of the table to compare, no where clause can single the row out.
        if (tests.isEmpty())
            return rowNotFound(error);
    }
    *where = QStringLiteral(" where ") + tests.join(QStringLiteral(" and "));
    return true;
}

bool RowWriter::writeFound(const QString &table, const QString &statement, const std::vector<Value> &head,
                           const std::vector<Value> &original, Value *row, Error *error)
{
    std::vector<int> indexes;
    const QString tail = row ? returning(table, &indexes) : QString();
    // The first pass tries the locator; the second, reached only when the locator matched several
    // rows, compares every old value. params restarts from head each pass because criteria appends
    // to it.
    for (const bool withLocator : {true, false}) {
        std::vector<Value> params = head;
        QString where;
        Found found = Found::ByKey;
        if (!criteria(table, original, withLocator, &params, &where, &found, error))
            return false;
        int64_t touched = 0;
        if (writeOne(statement + where + tail, params, found == Found::ByKey, row, indexes, &touched, error))
            return true;
        // A locator that names several rows: the row is the one that still
        // holds every value as read.
        if (found != Found::ByLocator || touched <= 1)
            return false;
    }
    return false;
}

// `indexes` lists, in the order the columns are returned, which result column each returned value
// fills.
QString RowWriter::returning(const QString &table, std::vector<int> *indexes) const
{
    QStringList names;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (fromTable(int(i), table)) {
            names << connection_.quoteIdentifier(columns_[i].baseColumn);
            indexes->push_back(int(i));
        }
    }
    return QStringLiteral(" returning ") + names.join(QLatin1Char(','));
}

bool RowWriter::writeOne(const QString &sql, const std::vector<Value> &params, bool unique, Value *row,
                         const std::vector<int> &returned, int64_t *touched, Error *error)
{
    int level = 0;
    *touched = 0;
    // A write found by the primary key runs as it is; any other runs in a transaction so that
    // touching more or fewer than one row can be rolled back.
    if (!unique && !connection_.beginTrans(&level, error))
        return false;
    int64_t affected = 0;
    RowSet stored;
    bool ok = connection_.execute(sql, params, row ? &stored : nullptr, nullptr, &affected, error);
    *touched = row ? stored.rowCount() : affected;
    if (ok && *touched != 1)
        ok = rowNotFound(error);
    if (!unique) {
        // The rollback's own error is dropped so `error` keeps the reason the write failed.
        Error ignored;
        if (ok)
            ok = connection_.commitTrans(error);
        else
            connection_.rollbackTrans(&ignored);
    }
    if (ok && row) {
        for (size_t k = 0; k < returned.size(); ++k)
            row[returned[k]] = stored.value(0, int(k));
    }
    return ok;
}

bool RowWriter::insert(Value *row, const std::vector<uint8_t> &changed, Error *error)
{
    QString table;
    bool any = false;
    // With no column flagged, targetTable looks at every column and the statement inserts default
    // values.
    for (uint8_t c : changed)
        any = any || c;
    if (!targetTable(any ? &changed : nullptr, &table, error))
        return false;
    QStringList names, places;
    std::vector<Value> params;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!changed[i])
            continue;
        names << connection_.quoteIdentifier(columns_[i].baseColumn);
        params.push_back(row[i]);
        places << connection_.placeholder(int(params.size()));
    }
    std::vector<int> indexes;
    QString sql = QStringLiteral("insert into ") + connection_.quoteIdentifier(table);
    if (names.isEmpty())
        sql += QStringLiteral(" default values");
    else
        sql += QStringLiteral(" (") + names.join(QLatin1Char(',')) + QStringLiteral(") values (")
               + places.join(QLatin1Char(',')) + QLatin1Char(')');
    sql += returning(table, &indexes);
    int64_t touched = 0;
    return writeOne(sql, params, true, row, indexes, &touched, error);
}

bool RowWriter::update(Value *row, const std::vector<Value> &original, const std::vector<uint8_t> &changed,
                       Error *error)
{
    QString table;
    // With no column flagged, no table is found and the update fails.
    if (!targetTable(&changed, &table, error))
        return false;
    QStringList sets;
    std::vector<Value> params;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!changed[i])
            continue;
        params.push_back(row[i]);
        sets << connection_.quoteIdentifier(columns_[i].baseColumn) + QLatin1Char('=')
                    + connection_.placeholder(int(params.size()));
    }
    return writeFound(table,
                      QStringLiteral("update ") + connection_.quoteIdentifier(table) + QStringLiteral(" set ")
                          + sets.join(QLatin1Char(',')),
                      params, original, row, error);
}

bool RowWriter::remove(const Value *row, Error *error)
{
    QString table;
    if (!targetTable(nullptr, &table, error))
        return false;
    // The row as held serves as the old values; with no row to fill, touched is the engine's
    // affected count.
    const std::vector<Value> original(row, row + columns_.size());
    return writeFound(table, QStringLiteral("delete from ") + connection_.quoteIdentifier(table), {}, original,
                      nullptr, error);
}

} // namespace platform::db
