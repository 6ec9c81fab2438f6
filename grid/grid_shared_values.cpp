// The values every row a grid shows holds by its query, which rows added to
// those rows outside the grid's add window (an import) take as well.
#include "grid/grid_ctrl.h"

#include "core/param_substitution.h"
#include "core/result_rows.h"
#include "core/text_regions.h"
#include "core/word_substitution.h"

#include <QStringList>

namespace {

// The name that ends just before `end` (a run of name characters, or a name in
// double quotes); empty when none does. A qualified name gives its last part.
QString SqlNameEndingAt(const QString &sql, qsizetype end)
{
    if (end > 0 && sql.at(end - 1) == u'"') {
        const qsizetype open = sql.lastIndexOf(u'"', end - 2);
        return open < 0 ? QString() : sql.mid(open + 1, end - 2 - open);
    }
    qsizetype start = end;
    while (start > 0 && !IsWordDelimiter(sql.at(start - 1)))
        --start;
    return sql.mid(start, end - start);
}

// The name that starts at `start`, as SqlNameEndingAt reads one.
QString SqlNameStartingAt(const QString &sql, qsizetype start)
{
    if (start < sql.size() && sql.at(start) == u'"') {
        const qsizetype close = sql.indexOf(u'"', start + 1);
        return close < 0 ? QString() : sql.mid(start + 1, close - start - 1);
    }
    qsizetype end = start;
    while (end < sql.size() && !IsWordDelimiter(sql.at(end)))
        ++end;
    QString name = sql.mid(start, end - start);
    // "t.列": the column is the part after the table's name.
    while (end < sql.size() && sql.at(end) == u'.') {
        qsizetype next = end + 1;
        while (next < sql.size() && !IsWordDelimiter(sql.at(next)))
            ++next;
        name = sql.mid(end + 1, next - end - 1);
        end = next;
    }
    return name;
}

// The columns the statement compares for equality with the parameter word
// "?name": "列=?name", "列 = '?name'" (the word the whole literal), or the two
// sides the other way round. Comparisons inside comments do not count.
QStringList ColumnsComparedWith(const QString &sql, const QString &name)
{
    QStringList columns;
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
            const QString column = SqlNameEndingAt(sql, end);
            if (!column.isEmpty())
                columns << column;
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
            const QString column = SqlNameStartingAt(sql, after);
            if (!column.isEmpty())
                columns << column;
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
            for (const QString &column : ColumnsComparedWith(SQLText, name))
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
