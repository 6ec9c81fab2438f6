// Filter and sort criteria come from requests: any text must either be refused
// or give a filter that evaluates on every row without crashing.
#include "platform/db/row_filter.h"
#include "platform/db/row_order.h"

#include "platform/db/ado_types.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

// Builds a fixed table with six columns, one for each value type, and three rows. The first row is
// filled in, the second is all null, and the third puts text where a date and a number are
// expected and ends with a default-constructed Value. Filters and sorts therefore meet mismatched
// and missing cells as well as good ones.
platform::db::RowSet sampleRows()
{
    using namespace platform::db;
    RowSet rows;
    const struct {
        const char *name;
        int type;
    } columns[] = {{"ID", ado::adInteger}, {"Name", ado::adVarWChar}, {"Born", ado::adDate},
                   {"Flag", ado::adBoolean}, {"Score", ado::adDouble}, {"Data", ado::adLongVarBinary}};
    for (const auto &c : columns) {
        Column column;
        column.name = QString::fromLatin1(c.name);
        column.type = c.type;
        rows.columns.push_back(column);
    }
    const Value values[][6] = {
        {Value::fromI4(1), Value::fromText(QStringLiteral("O'Brien")), Value::fromDate(41338.5), Value::fromBool(true),
         Value::fromR8(1.5), Value::fromBytes("x")},
        {Value::null(), Value::null(), Value::null(), Value::null(), Value::null(), Value::null()},
        {Value::fromI4(-7), Value::fromText(QStringLiteral("汉字")), Value::fromText(QStringLiteral("not a date")),
         Value::fromBool(false), Value::fromText(QStringLiteral("2.5")), Value()},
    };
    for (const auto &row : values)
        rows.appendRow(row);
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // This is static, so the table is built once per process and not once per input. Because it is
    // const, no input can change the rows that the next input sees.
    static const platform::db::RowSet rows = sampleRows();
    // Invalid UTF-8 still becomes some QString, so every byte sequence reaches both parsers.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    platform::db::Error error;
    platform::db::RowFilter filter;
    if (filter.parse(text, rows.columns, &error)) {
        // The result of matches is dropped. What counts is that evaluation finishes on every row,
        // including the all-null one.
        for (int64_t r = 0; r < rows.rowCount(); ++r)
            filter.matches(rows, r);
    }
    platform::db::RowOrder order;
    if (order.parse(text, rows.columns, &error)) {
        // The indices 0, 1 and 2 name every row of the sample table, so the sort sees each kind of
        // cell.
        std::vector<int64_t> view{0, 1, 2};
        order.sort(rows, &view);
    }
    // The pattern is the first half of the input followed by '*' and '%', so the text is matched
    // against a prefix of itself. Only that the call returns is checked.
    platform::db::likeMatches(text, text.left(text.size() / 2) + QStringLiteral("*%"));
    return 0;
}
