// Running sums of row heights and column widths against adding sizes one by one,
// over random edits.
#include "grid/extent_list.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace vesk::test {
namespace {

// Reference for Before: the plain sum of the first index sizes, started from a qint64 zero so the
// addition is done in 64 bits rather than int.
qint64 NaiveBefore(const std::vector<int> &sizes, int index)
{
    return std::accumulate(sizes.begin(), sizes.begin() + index, qint64(0));
}

// Reference for LowerBound: the smallest k from 0 to size whose prefix sum reaches sum, or size+1
// when even the total falls short. For sizes {5,0,3} the prefix sums are 0,5,5,8, so sum 5 gives
// 1, sum 0 gives 0 and sum 9 gives 4.
int NaiveLowerBound(const std::vector<int> &sizes, qint64 sum)
{
    for (int k = 0; k <= int(sizes.size()); ++k) {
        if (NaiveBefore(sizes, k) >= sum)
            return k;
    }
    return int(sizes.size()) + 1;
}

TEST(ExtentListTest, SumsAndLookupsMatchAddingOneByOneAfterEveryKindOfEdit)
{
    QRandomGenerator random(27);
    ExtentList list;
    std::vector<int> model;
    for (int step = 0; step < 3000; ++step) {
        const int op = int(random.bounded(7));
        const int size = int(random.bounded(40)); // zero sizes too
        const int count = int(model.size());
        // An empty model always takes an insert, so Remove, Set and Swap below are never drawn
        // from an empty range. Op 6, and op 5 off every fiftieth step, change nothing, so the
        // checks also run on an unchanged list.
        if (op == 0 || count == 0) {
            const int at = int(random.bounded(count + 1));
            list.Insert(at, size);
            model.insert(model.begin() + at, size);
        } else if (op == 1) {
            const int at = int(random.bounded(count));
            list.Remove(at);
            model.erase(model.begin() + at);
        } else if (op == 2) {
            const int at = int(random.bounded(count));
            list.Set(at, size);
            model[size_t(at)] = size;
        } else if (op == 3) {
            // The new count can shrink to zero or grow by up to 19 past the current one, and the
            // new slots take size.
            const int to = int(random.bounded(count + 20));
            list.Resize(to, size);
            model.resize(size_t(to), size);
        } else if (op == 4) {
            const int a = int(random.bounded(count)), b = int(random.bounded(count));
            list.Swap(a, b);
            std::swap(model[size_t(a)], model[size_t(b)]);
        } else if (op == 5 && step % 50 == 0) {
            list.Fill(size);
            std::fill(model.begin(), model.end(), size);
        }
        ASSERT_EQ(list.Count(), int(model.size()));
        ASSERT_EQ(list.Total(), NaiveBefore(model, int(model.size())));
        const int index = int(random.bounded(int(model.size()) + 1));
        ASSERT_EQ(list.Before(index), NaiveBefore(model, index)) << "step " << step;
        // Sums run up to 29 past the total, so lookups beyond the end, which must answer
        // Count()+1, are checked too.
        const qint64 sum = qint64(random.bounded(int(list.Total()) + 30));
        ASSERT_EQ(list.LowerBound(sum), NaiveLowerBound(model, sum)) << "step " << step;
    }
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Total(), 0);
    // On an empty list a zero sum is found at index 0 and any positive sum lies past the end, at
    // Count()+1 = 1.
    EXPECT_EQ(list.LowerBound(0), 0);
    EXPECT_EQ(list.LowerBound(1), 1);
}

} // namespace
} // namespace vesk::test
