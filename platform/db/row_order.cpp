#include "platform/db/row_order.h"

#include "platform/db/ado_types.h"
#include "platform/db/row_compare.h"

#include <QHash>

#include <algorithm>

namespace platform::db {

namespace {

bool invalid(Error *error, const QString &what)
{
    return fail(error, hr::kInvalidArgument, QStringLiteral("ADODB.Recordset"),
                QStringLiteral("参数类型不正确,或不在可以接受的范围之内,或与其他参数冲突(排序中有%1)。")
                    .arg(what));
}

// "[Field name]", "\"Field\"" or a plain name, then the rest of the part.
QString fieldOf(const QString &part, QString *rest)
{
    const QString t = part.trimmed();
    if (t.startsWith(QLatin1Char('[')) || t.startsWith(QLatin1Char('"'))) {
        const QChar close = t[0] == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
        const qsizetype end = t.indexOf(close, 1);
        if (end < 0)
            return QString();
        *rest = t.mid(end + 1).trimmed();
        return t.mid(1, end - 1);
    }
    const qsizetype space = t.indexOf(QLatin1Char(' '));
    *rest = space < 0 ? QString() : t.mid(space + 1).trimmed();
    return space < 0 ? t : t.left(space);
}

// Calls `each` with the parts of a criterion between its commas, one after
// another, a comma inside "[...]" or "\"...\"" being part of the field's name,
// until it returns false; whether every part was taken. The parts are read in
// place: a criterion of millions of commas holds one part at a time.
template<typename Each>
bool eachPartOf(const QString &criterion, Each each)
{
    QChar close;
    qsizetype start = 0;
    for (qsizetype i = 0; i < criterion.size(); ++i) {
        const QChar c = criterion[i];
        if (!close.isNull()) {
            close = c == close ? QChar() : close;
        } else if (c == QLatin1Char(',')) {
            if (!each(criterion.mid(start, i - start)))
                return false;
            start = i + 1;
        } else if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
            close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
        }
    }
    return each(criterion.mid(start));
}

} // namespace

bool RowOrder::parse(const QString &criterion, const std::vector<Column> &columns, Error *error)
{
    keys_.clear();
    if (criterion.trimmed().isEmpty())
        return true;
    std::vector<Key> keys;
    // A criterion may name columns thousands of times: names are looked up,
    // the first of two alike counting, and a column is keyed once.
    QHash<QString, int> byName;
    for (size_t i = columns.size(); i-- > 0;)
        byName.insert(columns[i].name.toCaseFolded(), int(i));
    std::vector<bool> keyed(columns.size(), false);
    const bool read = eachPartOf(criterion, [&](const QString &part) {
        QString rest;
        const QString name = fieldOf(part, &rest);
        const int column = name.isEmpty() ? -1 : byName.value(name.toCaseFolded(), -1);
        if (column < 0)
            return invalid(error, QStringLiteral("未知的字段%1").arg(part.trimmed()));
        CompareKind kind;
        if (!compareKindOf(columns[size_t(column)].type, &kind))
            return invalid(error, QStringLiteral("二进制字段%1").arg(name));
        bool descending = false;
        if (rest.compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0)
            descending = true;
        else if (!rest.isEmpty() && rest.compare(QLatin1String("asc"), Qt::CaseInsensitive) != 0)
            return invalid(error, QStringLiteral("字段%2后的%1").arg(rest, name));
        // A column sorted by already decides every tie a later key of it
        // would: only its first key counts.
        if (!keyed[size_t(column)]) {
            keyed[size_t(column)] = true;
            keys.push_back({column, descending});
        }
        return true;
    });
    if (!read)
        return false;
    keys_ = std::move(keys);
    return true;
}

void RowOrder::sort(const RowSet &rows, std::vector<int64_t> *order) const
{
    std::vector<CompareKind> kinds;
    for (const Key &k : keys_) {
        CompareKind kind = CompareKind::Text;
        compareKindOf(rows.columns[size_t(k.column)].type, &kind);
        kinds.push_back(kind);
    }
    // The key values are made once, not at every comparison.
    const size_t count = order->size();
    std::vector<std::vector<Value>> values(keys_.size());
    std::vector<int64_t> rowsInOrder = *order;
    for (size_t i = 0; i < keys_.size(); ++i) {
        values[i].reserve(count);
        for (int64_t row : rowsInOrder)
            values[i].push_back(rows.value(row, keys_[i].column));
    }
    std::vector<size_t> byRank(count);
    for (size_t k = 0; k < count; ++k)
        byRank[k] = k;
    std::stable_sort(byRank.begin(), byRank.end(), [&](size_t a, size_t b) {
        for (size_t i = 0; i < keys_.size(); ++i) {
            const int c = compareValues(values[i][a], values[i][b], kinds[i]);
            if (c != 0)
                return keys_[i].descending ? c > 0 : c < 0;
        }
        return false;
    });
    for (size_t k = 0; k < count; ++k)
        (*order)[k] = rowsInOrder[byRank[k]];
}

} // namespace platform::db
