#pragma once

#include "platform/db/error.h"
#include "platform/db/row_set.h"

#include <QString>

#include <memory>
#include <vector>

namespace platform::db {

// ADO's recordset filter: comparisons of a field with a literal joined by AND
// and OR, with parentheses:
//   Name = 'O''Brien' and (Age >= 18 or Flag = -1)
//   Title like '%汉字%'    Code like 'A*'    Born > #2013-03-05#
//   Born <= '2013-03-05 12:00:00'    Note is null    Note = null
// Fields may be written [in brackets]; operators are = <> != < > <= >= LIKE.
// Texts compare without regard to letter case, numbers as numbers, dates as
// dates; a null field matches only a null test. The filter holds its own
// compiled form and never runs any SQL.
class RowFilter {
public:
    RowFilter();
    ~RowFilter();
    RowFilter(RowFilter &&) noexcept;
    RowFilter &operator=(RowFilter &&) noexcept;

    // Reads a criterion against the columns of a result; false with
    // adErrInvalidArgument for text that is no criterion, names no column, or
    // holds a literal the column's type cannot compare with. Its compiled
    // form counts in the calling thread's request's memory as it is made:
    // one that would not fit is refused with the budget's words (and the
    // request with it).
    bool parse(const QString &criterion, const std::vector<Column> &columns, Error *error);
    bool matches(const RowSet &rows, int64_t row) const;

    struct Node;

private:
    std::unique_ptr<Node> root_;
    platform::ResultMeasure measure_;
};

// Matches a LIKE pattern: '*' and '%' stand for any run of characters; letter
// case is ignored.
bool likeMatches(QStringView text, QStringView pattern);

} // namespace platform::db
