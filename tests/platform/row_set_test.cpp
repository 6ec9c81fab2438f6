#include "platform/db/row_set.h"

#include <gtest/gtest.h>

#include <memory>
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

} // namespace
