// The values every row a grid shows holds by its query, which rows added to
// those rows outside the grid's add window (an import) take as well.
#include "grid/grid_ctrl.h"

#include "core/param_substitution.h"
#include "core/result_rows.h"
#include "core/text_regions.h"
#include "core/word_substitution.h"

#include <QStringList>

namespace {

// A column as the statement names it: its name and the table or alias that
// qualifies it ("t.列"), empty when none does.
struct SqlColumn {
    QString name;
    QString qualifier;
};

// The name (a run of name characters, or a name in double quotes) that ends
// just before `end`; *start is where it begins. Empty when none does.
QString SqlNamePartEndingAt(const QString &sql, qsizetype end, qsizetype *start)
{
    if (end > 0 && sql.at(end - 1) == u'"') {
        const qsizetype open = sql.lastIndexOf(u'"', end - 2);
        *start = open < 0 ? end : open;
        return open < 0 ? QString() : sql.mid(open + 1, end - 2 - open);
    }
    qsizetype from = end;
    while (from > 0 && !IsWordDelimiter(sql.at(from - 1)))
        --from;
    *start = from;
    return sql.mid(from, end - from);
}

// The column named just before `end`, with the name qualifying it.
SqlColumn SqlColumnEndingAt(const QString &sql, qsizetype end)
{
    SqlColumn column;
    qsizetype start = end;
    column.name = SqlNamePartEndingAt(sql, end, &start);
    if (!column.name.isEmpty() && start > 0 && sql.at(start - 1) == u'.') {
        qsizetype qualifierStart = start - 1;
        column.qualifier = SqlNamePartEndingAt(sql, start - 1, &qualifierStart);
    }
    return column;
}

// The name (a run of name characters, or a name in double quotes) that starts
// at `start`; *end is where it ends.
QString SqlNamePartStartingAt(const QString &sql, qsizetype start, qsizetype *end)
{
    if (start < sql.size() && sql.at(start) == u'"') {
        const qsizetype close = sql.indexOf(u'"', start + 1);
        *end = close < 0 ? sql.size() : close + 1;
        return close < 0 ? QString() : sql.mid(start + 1, close - start - 1);
    }
    qsizetype to = start;
    while (to < sql.size() && !IsWordDelimiter(sql.at(to)))
        ++to;
    *end = to;
    return sql.mid(start, to - start);
}

// The column named from `start` on, as SqlColumnEndingAt reads one: "t.列"
// is the column 列 of t.
SqlColumn SqlColumnStartingAt(const QString &sql, qsizetype start)
{
    SqlColumn column;
    qsizetype end = start;
    column.name = SqlNamePartStartingAt(sql, start, &end);
    while (!column.name.isEmpty() && end < sql.size() && sql.at(end) == u'.') {
        column.qualifier = column.name;
        column.name = SqlNamePartStartingAt(sql, end + 1, &end);
    }
    return column;
}

// The names a column of `table` is qualified with in the statement: the
// table's own, and each alias the statement gives it ("表 a", "表 as a").
QStringList NamesOfTable(const QString &sql, const QString &table)
{
    QStringList names{table};
    if (table.isEmpty())
        return names;
    static const QStringList kNoAlias{QStringLiteral("where"), QStringLiteral("join"),  QStringLiteral("left"),
                                      QStringLiteral("right"), QStringLiteral("inner"), QStringLiteral("outer"),
                                      QStringLiteral("full"),  QStringLiteral("cross"), QStringLiteral("on"),
                                      QStringLiteral("group"), QStringLiteral("order"), QStringLiteral("having"),
                                      QStringLiteral("limit"), QStringLiteral("union"), QStringLiteral("natural"),
                                      QStringLiteral("set"),   QStringLiteral("using")};
    for (qsizetype at = sql.indexOf(table, 0, Qt::CaseInsensitive); at >= 0;
         at = sql.indexOf(table, at + 1, Qt::CaseInsensitive)) {
        const qsizetype after = at + table.size();
        if ((at > 0 && !IsWordDelimiter(sql.at(at - 1))) || (after < sql.size() && !IsWordDelimiter(sql.at(after))))
            continue;
        qsizetype next = after;
        QString word;
        for (int words = 0; words < 2; ++words) {
            while (next < sql.size() && sql.at(next).isSpace())
                ++next;
            const qsizetype from = next;
            while (next < sql.size() && !IsWordDelimiter(sql.at(next)))
                ++next;
            word = sql.mid(from, next - from);
            if (words == 0 && word.compare(QStringLiteral("as"), Qt::CaseInsensitive) == 0)
                continue;
            break;
        }
        if (!word.isEmpty() && next > after && !kNoAlias.contains(word, Qt::CaseInsensitive))
            names << word;
    }
    return names;
}

// The columns of `table` the statement compares for equality with the
// parameter word "?name": "列=?name", "列 = '?name'" (the word the whole
// literal), or the two sides the other way round. A column qualified with
// another table's name or alias is that table's, not one of the rows shown.
// Comparisons inside comments do not count.
QStringList ColumnsComparedWith(const QString &sql, const QString &name, const QString &table)
{
    QStringList columns;
    const QStringList tableNames = NamesOfTable(sql, table);
    const auto take = [&](const SqlColumn &column) {
        if (!column.name.isEmpty() && (column.qualifier.isEmpty() || tableNames.contains(column.qualifier, Qt::CaseInsensitive)))
            columns << column.name;
    };
    const QString word = u'?' + name;
    const TextRegions regions(sql, ParamTarget::Sql);
    for (qsizetype at = sql.indexOf(word); at >= 0; at = sql.indexOf(word, at + 1)) {
        if (!StartsParamWord(sql, at) || !StandsAsWholeWord(sql, at + 1, name.size()))
            continue;
        qsizetype left = at;
        qsizetype right = at + word.size();
        const TextRegion region = regions.at(at);
        if (region == TextRegion::Comment)
            continue;
        if (region == TextRegion::Literal) {
            // Only a literal that is the word alone holds the value as it is.
            if (left == 0 || sql.at(left - 1) != u'\'' || right >= sql.size() || sql.at(right) != u'\'')
                continue;
            --left;
            ++right;
        }
        // "列 = ?name": an "=" that is no part of "<=", ">=" or "!=".
        qsizetype before = left;
        while (before > 0 && sql.at(before - 1).isSpace())
            --before;
        if (before > 1 && sql.at(before - 1) == u'=' && !QStringLiteral("<>!=").contains(sql.at(before - 2))) {
            qsizetype end = before - 1;
            while (end > 0 && sql.at(end - 1).isSpace())
                --end;
            take(SqlColumnEndingAt(sql, end));
            continue;
        }
        // "?name = 列".
        qsizetype after = right;
        while (after < sql.size() && sql.at(after).isSpace())
            ++after;
        if (after + 1 < sql.size() && sql.at(after) == u'=' && sql.at(after + 1) != u'=') {
            ++after;
            while (after < sql.size() && sql.at(after).isSpace())
                ++after;
            take(SqlColumnStartingAt(sql, after));
        }
    }
    return columns;
}

// Adds (column, value); a column found with two values is no shared one.
void AddSharedValue(QList<QPair<QString, QString>> &shared, QStringList &conflicting, const QString &column,
                    const QString &value)
{
    if (conflicting.contains(column, Qt::CaseInsensitive))
        return;
    for (qsizetype i = 0; i < shared.size(); ++i) {
        if (shared[i].first.compare(column, Qt::CaseInsensitive) != 0)
            continue;
        if (shared[i].second != value) {
            shared.removeAt(i);
            conflicting << column;
        }
        return;
    }
    shared.append({column, value});
}

} // namespace

QList<QPair<QString, QString>> CGridCtrl::SharedRowValues() const
{
    QList<QPair<QString, QString>> shared;
    QStringList conflicting;
    QList<QPair<QString, QString>> items;
    if (LinkMode != 0) {
        // A detail grid's rows are those of its master row: the master's values,
        // each under the detail column it fills.
        ReadKeyedItems(ParamValues, QStringLiteral("KEY"), &items);
        for (const auto &[column, value] : std::as_const(items)) {
            if (!column.isEmpty())
                AddSharedValue(shared, conflicting, column, value);
        }
        return shared;
    }
    // The parameters the query was opened with, where it compares a column
    // with one.
    if (ReadKeyedItems(ParamDocument, QStringLiteral("KEY"), &items)) {
        for (const auto &[name, value] : std::as_const(items)) {
            for (const QString &column : ColumnsComparedWith(SQLText, name, DataList))
                AddSharedValue(shared, conflicting, column, value);
        }
    }
    // "Filter()" with the opening values: each is the value of the column of its
    // name, while the grid's filter is still theirs.
    if (HoldsFilterMacro(WorkingSql) && !ParameterText.isEmpty() && FilterText == OpenParamsFilter()) {
        items.clear();
        ReadKeyedItems(ParameterText, QStringLiteral("KEY"), &items);
        for (const auto &[column, value] : std::as_const(items))
            AddSharedValue(shared, conflicting, column, value);
    }
    return shared;
}
