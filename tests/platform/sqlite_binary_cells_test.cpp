// Binary columns of an SQLite file read back as the engine's bytes of whatever the
// cell holds, from an empty blob to one of hundreds of kilobytes.
#include "platform/db/connection.h"
#include "platform/db/row_set.h"
#include "platform/db/value.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::db::Value;

TEST(SqliteBinaryCellsTest, EachBinaryKindReadsTheStoredBytes)
{
    QTemporaryDir folder;
    QFile empty(folder.filePath("t.db")); // an empty file is an empty database
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    platform::db::Connection db;
    platform::db::Error error;
    ASSERT_TRUE(db.open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + folder.filePath("t.db"),
                        QString(), QString(), &error))
        << error.description.toStdString();
    // Each binary kind gets the same value in a row; the declared sizes of v and f are not
    // expected to cut or pad anything, since the 300 KiB blob must read back whole from all three.
    ASSERT_TRUE(db.execute(QStringLiteral("create table t (id integer, b image, v varbinary(8), f binary(4))"),
                           nullptr, &error));

    // The i/251 term keeps the bytes from repeating every 256 positions: at i = 300 the byte is
    // (2100 + 1) & 0xff = 53.
    QByteArray large(300 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char((i * 7 + i / 251) & 0xff);
    // read is what each cell must return: text comes back as its UTF-8 bytes and the integer 42 as
    // the decimal text "42", while rows with null set must read as null in every column.
    const struct {
        Value stored;
        bool null;
        QByteArray read;
    } cases[] = {
        {Value::fromBytes(QByteArray()), false, QByteArray()},
        {Value::fromBytes(QByteArray("\0\xff\x10", 3)), false, QByteArray("\0\xff\x10", 3)},
        {Value::fromBytes(large), false, large},
        {Value::fromText(QStringLiteral("文本")), false, QStringLiteral("文本").toUtf8()},
        {Value::fromI8(42), false, QByteArray("42")},
        {Value::null(), true, QByteArray()},
    };
    const int count = int(std::size(cases));
    for (int i = 0; i < count; ++i) {
        const Value &v = cases[i].stored;
        // The row's index goes into id so that the ordered select returns rows in case order.
        ASSERT_TRUE(db.execute(QStringLiteral("insert into t values (?, ?, ?, ?)"), {Value::fromI8(i), v, v, v}, nullptr,
                               nullptr, nullptr, &error))
            << error.description.toStdString();
    }

    platform::db::RowSet rows;
    bool produced = false;
    ASSERT_TRUE(db.execute(QStringLiteral("select b, v, f from t order by id"), {}, &rows, &produced, nullptr, &error));
    // Every inserted row, the null one included, must come back.
    ASSERT_EQ(rows.rowCount(), count);
    for (int i = 0; i < count; ++i) {
        for (int column = 0; column < 3; ++column) {
            const Value cell = rows.value(i, column);
            if (cases[i].null) {
                EXPECT_TRUE(cell.isNull()) << "row " << i << " column " << column;
                continue;
            }
            // ASSERT here stops the test at the first cell of another type instead of comparing
            // bytes it does not hold.
            ASSERT_EQ(cell.type(), platform::db::VarType::Bytes) << "row " << i << " column " << column;
            EXPECT_EQ(cell.bytes(), cases[i].read) << "row " << i << " column " << column;
        }
    }
}

} // namespace
