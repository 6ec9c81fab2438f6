#include "platform/db/row_set.h"

namespace platform::db {

Value *RowSet::appendRow()
{
    const size_t width = columns.size();
    if ((rows_ & (kChunkRows - 1)) == 0) {
        chunks_.emplace_back();
        chunks_.back().reserve(size_t(kChunkRows) * width);
    }
    std::vector<Value> &chunk = chunks_.back();
    const size_t first = chunk.size();
    chunk.resize(first + width);
    ++rows_;
    return chunk.data() + first;
}

void RowSet::removeRow(int64_t row)
{
    if (row < 0 || row >= rows_)
        return;
    for (int64_t r = row; r + 1 < rows_; ++r) {
        for (int c = 0; c < columnCount(); ++c)
            at(r, c) = std::move(at(r + 1, c));
    }
    --rows_;
    std::vector<Value> &last = chunks_.back();
    last.resize(last.size() - columns.size());
    if ((rows_ & (kChunkRows - 1)) == 0)
        chunks_.pop_back();
}

void RowSet::clear()
{
    columns.clear();
    chunks_.clear();
    rows_ = 0;
}

} // namespace platform::db
