#include "platform/db/row_set.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::db::Column;
using platform::db::RowSet;
using platform::db::RowSource;
using platform::db::Value;
using platform::db::VarType;

void expectSame(const Value &got, const Value &want, const char *what)
{
    EXPECT_EQ(got.type(), want.type()) << what;
    switch (want.type()) {
    case VarType::BStr:
    case VarType::Decimal:
        EXPECT_EQ(got.text(), want.text()) << what;
        break;
    case VarType::Bytes:
        EXPECT_EQ(got.bytes(), want.bytes()) << what;
        break;
    case VarType::R4:
    case VarType::R8:
    case VarType::Date:
        EXPECT_EQ(got.real(), want.real()) << what;
        break;
    case VarType::Empty:
    case VarType::Null:
        break;
    default:
        EXPECT_EQ(got.integer(), want.integer()) << what;
        break;
    }
}

RowSet withColumns(int count)
{
    RowSet rows;
    rows.columns.resize(size_t(count));
    return rows;
}

// Rows an engine keeps itself: row r, column c holds r * 10 + c.
class NumberedRows final : public RowSource {
public:
    explicit NumberedRows(int64_t rows) : rows_(rows) {}
    int64_t rowCount() const override { return rows_; }
    Value value(int64_t row, int column) const override { return Value::fromI8(row * 10 + column); }

private:
    int64_t rows_;
};

// Every kind of value comes back as it went in, whether it was put whole,
// as the engine's UTF-8 bytes, or written over later.
TEST(RowSetTest, EveryKindOfValueComesBackAsItWasPut)
{
    const std::vector<Value> values{
        Value(),
        Value::null(),
        Value::fromI2(-7),
        Value::fromI4(INT32_MIN),
        Value::fromI8(INT64_MAX),
        Value::fromUI1(255),
        Value::fromUI4(UINT32_MAX),
        Value::fromBool(true),
        Value::fromBool(false),
        Value::fromCurrencyUnits(-123456789),
        Value::fromR4(1.5f),
        Value::fromR8(-0.1),
        Value::fromDate(45000.75),
        Value::fromText(QString()),
        Value::fromText(QStringLiteral("汉字 and text")),
        Value::fromDecimal(QStringLiteral("-12345678901234567890.125")),
        Value::fromBytes(QByteArray("\0\1\2 bytes", 10)),
        Value::fromBytes(QByteArray()),
    };
    RowSet rows = withColumns(int(values.size()));
    // Enough rows to take several blocks.
    for (int r = 0; r < 3000; ++r)
        rows.appendRow(values.data());
    ASSERT_EQ(rows.rowCount(), 3000);
    for (int64_t r : {int64_t(0), int64_t(1499), int64_t(2999)}) {
        for (size_t c = 0; c < values.size(); ++c)
            expectSame(rows.value(r, int(c)), values[c], "appended");
    }

    const QByteArray utf8 = QStringLiteral("库存 12").toUtf8();
    RowSet engine = withColumns(3);
    engine.beginRow();
    engine.putUtf8(utf8.constData(), int(utf8.size()));
    engine.putUtf8("3.25", 4, VarType::Decimal);
    engine.put(Value::fromI4(9));
    engine.endRow();
    expectSame(engine.value(0, 0), Value::fromText(QStringLiteral("库存 12")), "utf-8 text");
    expectSame(engine.value(0, 1), Value::fromDecimal(QStringLiteral("3.25")), "utf-8 decimal");
    expectSame(engine.value(0, 2), Value::fromI4(9), "put");

    for (size_t c = 0; c < values.size(); ++c)
        rows.setValue(1, int(c), values[values.size() - 1 - c]);
    for (size_t c = 0; c < values.size(); ++c) {
        expectSame(rows.value(1, int(c)), values[values.size() - 1 - c], "written over");
        expectSame(rows.value(2, int(c)), values[c], "its neighbour");
    }
}

// Rows held from an engine's result are read through; rows changed, added or
// taken out afterwards live beside them in their places.
TEST(RowSetTest, HeldRowsMixWithChangedAddedAndRemovedOnes)
{
    RowSet rows = withColumns(2);
    rows.holdSource(std::make_shared<NumberedRows>(5));
    ASSERT_EQ(rows.rowCount(), 5);
    EXPECT_EQ(rows.value(3, 1).integer(), 31);

    rows.setValue(2, 0, Value::fromText(QStringLiteral("changed")));
    const Value added[] = {Value::fromI8(-1), Value::null()};
    rows.appendRow(added);
    rows.removeRow(0);

    ASSERT_EQ(rows.rowCount(), 5);
    EXPECT_EQ(rows.value(0, 0).integer(), 10);
    EXPECT_EQ(rows.value(1, 0).text(), QStringLiteral("changed"));
    EXPECT_EQ(rows.value(1, 1).integer(), 21); // the rest of a changed row is kept
    EXPECT_EQ(rows.value(3, 1).integer(), 41);
    EXPECT_EQ(rows.value(4, 0).integer(), -1);
    EXPECT_TRUE(rows.value(4, 1).isNull());
    const std::vector<Value> whole = rows.rowValues(2);
    ASSERT_EQ(whole.size(), 2u);
    EXPECT_EQ(whole[0].integer(), 30);

    const Value row[] = {Value::fromI4(7), Value::fromI4(8)};
    rows.setRow(0, row);
    EXPECT_EQ(rows.value(0, 1).integer(), 8);
    // Out of range writes change nothing.
    rows.setValue(99, 0, Value::fromI4(1));
    rows.removeRow(-1);
    EXPECT_EQ(rows.rowCount(), 5);

    // Moved whole; the moved-from set is left empty.
    RowSet moved = std::move(rows);
    EXPECT_EQ(moved.value(4, 0).integer(), -1);
    rows.clear();
    EXPECT_EQ(rows.rowCount(), 0);
}

// Rows of a query, `seed` telling queries apart: a number, a text of varying
// length (as the engine's bytes), a null or a real, and a text put whole.
void fillQuery(RowSet *rows, int count, int seed)
{
    rows->columns.resize(4);
    for (int r = 0; r < count; ++r) {
        rows->beginRow();
        rows->put(Value::fromI8(int64_t(seed) * 1000000 + r));
        const std::string text = "q" + std::to_string(seed) + "-" + std::string(size_t(r % 23), char('a' + seed % 26));
        rows->putUtf8(text.data(), int(text.size()));
        rows->put(r % 3 == seed % 3 ? Value::null() : Value::fromR8(seed + r / 4.0));
        rows->put(Value::fromText(QString::number(r * 7 + seed)));
        rows->endRow();
    }
}

// The first row that does not read back as fillQuery wrote it, or -1.
int64_t firstWrongRow(const RowSet &rows, int count, int seed)
{
    if (rows.rowCount() != count)
        return 0;
    for (int r = 0; r < count; ++r) {
        const std::string text = "q" + std::to_string(seed) + "-" + std::string(size_t(r % 23), char('a' + seed % 26));
        const Value real = rows.value(r, 2);
        const bool realRight = r % 3 == seed % 3 ? real.type() == VarType::Null
                                                 : real.type() == VarType::R8 && real.real() == seed + r / 4.0;
        if (rows.value(r, 0).integer() != int64_t(seed) * 1000000 + r ||
            rows.value(r, 1).text() != QString::fromStdString(text) || !realRight ||
            rows.value(r, 3).text() != QString::number(r * 7 + seed))
            return r;
    }
    return -1;
}

// The large chunks of a row set gone serve the next one, which reads back
// only what it wrote itself, whatever the chunk held before.
TEST(RowSetTest, ChunksOfARowSetGoneServeTheNextOne)
{
    constexpr int kCount = 100000; // several huge-page chunks
    const auto before = RowSet::lentChunks();
    {
        RowSet first;
        fillQuery(&first, kCount, 1);
        ASSERT_EQ(firstWrongRow(first, kCount, 1), -1);
    }
    const auto lent = RowSet::lentChunks();
    ASSERT_GE(lent.lent, before.lent + 2);

    RowSet second;
    fillQuery(&second, kCount, 2);
    const auto after = RowSet::lentChunks();
    EXPECT_EQ(after.takenAgain - lent.takenAgain, lent.lent - after.lent);
    EXPECT_GE(after.takenAgain, lent.takenAgain + 2);
    EXPECT_EQ(firstWrongRow(second, kCount, 2), -1);

    // Rows written over and added later land in the chunks taken again too.
    second.setValue(5, 1, Value::fromText(QStringLiteral("改过")));
    second.removeRow(0);
    EXPECT_EQ(second.value(4, 1).text(), QStringLiteral("改过"));
    EXPECT_EQ(second.value(0, 0).integer(), 2000001);

    // Given back to the system, the lent chunks are gone: the next row set maps
    // fresh ones and reads back what it wrote.
    RowSet::unmapLentChunks();
    const auto unmapped = RowSet::lentChunks();
    EXPECT_EQ(unmapped.lent, 0u);
    RowSet third;
    fillQuery(&third, kCount, 3);
    EXPECT_EQ(RowSet::lentChunks().takenAgain, unmapped.takenAgain);
    EXPECT_EQ(firstWrongRow(third, kCount, 3), -1);
}

// Worker threads run queries side by side: no chunk goes to two row sets at
// once, and no more are kept lent than the limit.
TEST(RowSetTest, RowSetsOfManyThreadsShareTheLentChunks)
{
    constexpr int kThreads = 4;
    constexpr int kQueries = 8;
    constexpr int kCount = 40000;
    const auto before = RowSet::lentChunks();
    std::vector<int64_t> wrong(kThreads * kQueries, -2);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int q = 0; q < kQueries; ++q) {
                const int seed = t * kQueries + q;
                RowSet rows;
                fillQuery(&rows, kCount, seed);
                wrong[size_t(seed)] = firstWrongRow(rows, kCount, seed);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (size_t i = 0; i < wrong.size(); ++i)
        EXPECT_EQ(wrong[i], -1) << "query " << i;
    const auto after = RowSet::lentChunks();
    EXPECT_GT(after.takenAgain, before.takenAgain);
    EXPECT_GT(after.lent, 0u);
    EXPECT_LE(after.lent, 32u);
}

} // namespace
