#include "core/request_command.h"
#include "data/ado_recordset.h"
#include "data_service_fixture.h"

namespace {

using vesk::test::DataServiceTest;

class ImportRowsTest : public DataServiceTest {
protected:
    void SetUp() override
    {
        DataServiceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(pick("create table stock(AutoID INTEGER PRIMARY KEY AUTOINCREMENT, Code Text(20) not null, "
                  "Name Text(40), Qty int default 7, Price Double, Made DateTime)",
                  "create table stock(AutoID serial primary key, Code varchar(20) not null, Name varchar(40), "
                  "Qty int default 7, Price double precision, Made timestamp)"));
    }
    CSendData import(const QString &xml, const QString &table = QStringLiteral("stock"))
    {
        CSendData r = request(RequestCommand::ImportRows);
        r.TableName = table;
        r.XmlData = xml;
        return r;
    }
    static QString header()
    {
        return QStringLiteral("<DATA><FIELD><COL>Code</COL><COL>Name</COL><COL>Qty</COL><COL>Price</COL>"
                              "<COL>Made</COL></FIELD>");
    }
    // Code, Name, Qty, Price, Made of every row in key order.
    QList<QStringList> stored()
    {
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select Code, Name, Qty, Price, Made from stock order by AutoID")))
            << qPrintable(rs.GetLastErrorText());
        QList<QStringList> rows;
        for (rs.MoveFirst(); rs.IsOpen() && !rs.IsEof(); rs.MoveNext()) {
            QStringList row;
            for (int i = 0; i < 5; ++i)
                row << rs.GetFieldTextAt(i, 2, 1);
            rows << row;
        }
        return rows;
    }
};
VESK_DATABASE_TEST_SUITE(ImportRowsTest);

TEST_P(ImportRowsTest, StoresEveryRowWithItsValuesAsGiven)
{
    const auto reply = send(import(
        header()
        + QStringLiteral("<ROW><Code>A1</Code><Name>O'Brien; drop table stock --</Name><Qty>3</Qty><Price>2.5</Price>"
                         "<Made>2013-03-05 10:20:30</Made></ROW>"
                         // Missing elements leave the database's defaults.
                         "<ROW><Code>B2</Code><Name>螺丝 &lt;M3&gt;</Name></ROW>"
                         // Out of column order: only the values found in order are stored.
                         "<ROW><Name>late</Name><Code>C3</Code><Qty>9</Qty></ROW></DATA>")));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    const QList<QStringList> rows = stored();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], QStringList({"A1", "O'Brien; drop table stock --", "3", "2.50", "2013-03-05 10:20:30"}));
    EXPECT_EQ(rows[1], QStringList({"B2", "螺丝 <M3>", "7", "0.00", ""}));
    EXPECT_EQ(rows[2], QStringList({"C3", "", "9", "0.00", ""}));
}

TEST_P(ImportRowsTest, AFailingRowRollsBackTheWholeImport)
{
    // The second row has no Code, which the table refuses.
    const auto reply = send(import(header() + QStringLiteral("<ROW><Code>A1</Code></ROW><ROW><Name>x</Name></ROW>"
                                                             "<ROW><Code>A3</Code></ROW></DATA>")));
    EXPECT_EQ(reply->Status, 0);
    EXPECT_TRUE(reply->Message.contains(QStringLiteral("CADORecordset Error"))) << qPrintable(reply->Message);
    EXPECT_TRUE(stored().isEmpty());
    // The connection is usable afterwards, outside any transaction.
    EXPECT_EQ(send(import(header() + QStringLiteral("<ROW><Code>A1</Code></ROW></DATA>")))->Status, 1);
    EXPECT_EQ(stored().size(), 1);
}

TEST_P(ImportRowsTest, DocumentsWithoutRowsOrColumns)
{
    // Columns but no row: nothing stored, status 0.
    auto reply = send(import(header() + QStringLiteral("</DATA>")));
    EXPECT_EQ(reply->Status, 0);

    // Malformed, no columns, or a table that does not open: the reply is left as it was.
    const CSendData untouched[] = {
        import(QStringLiteral("<DATA><FIELD><COL>Code</COL></FIELD><ROW>")),
        import(QStringLiteral("<DATA><FIELD/><ROW><Code>A</Code></ROW></DATA>")),
        import(QStringLiteral("<DATA><ROW><Code>A</Code></ROW></DATA>")),
        import(header() + QStringLiteral("<ROW><Code>A</Code></ROW></DATA>"), QStringLiteral("nosuch")),
    };
    for (const CSendData &r : untouched) {
        reply = send(r);
        EXPECT_EQ(reply->Status, 0);
        EXPECT_TRUE(reply->Message.isEmpty()) << qPrintable(reply->Message);
    }
    EXPECT_TRUE(stored().isEmpty());
}

// One value that is no number for its number column (or no date for a date
// column) refuses the whole import, naming its row and column; before, "abc"
// and "-" were stored as 0, "1.2.3" as 1 and "2026-01-01" as 2026.
TEST_P(ImportRowsTest, OneValueThatIsNotItsColumnsKindRefusesTheImport)
{
    const struct {
        const char *row3;
        const char *where;
    } cases[] = {
        {"<Qty>abc</Qty>", "第3行Qty"},
        {"<Qty>-</Qty>", "第3行Qty"},
        {"<Qty>2026-01-01</Qty>", "第3行Qty"},
        {"<Price>1.2.3</Price>", "第3行Price"},
        {"<Made>next week</Made>", "第3行Made"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row3);
        const auto reply = send(import(header() + QStringLiteral("<ROW><Code>A1</Code><Qty>1</Qty></ROW>"
                                                                 "<ROW><Code>A2</Code><Price>2.5</Price></ROW>"
                                                                 "<ROW><Code>A3</Code>")
                                       + QString::fromUtf8(c.row3) + QStringLiteral("</ROW></DATA>")));
        EXPECT_EQ(reply->Status, 0);
        EXPECT_TRUE(reply->Message.contains(QString::fromUtf8(c.where))) << qPrintable(reply->Message);
        EXPECT_TRUE(stored().isEmpty());
    }
    const auto reply = send(import(header() + QStringLiteral("<ROW><Code>A1</Code><Qty>-3</Qty><Price>1e2</Price></ROW>"
                                                             "<ROW><Code>A2</Code><Qty></Qty></ROW></DATA>")));
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    const QList<QStringList> rows = stored();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][2], QStringLiteral("-3"));
    EXPECT_EQ(rows[0][3], QStringLiteral("100.00"));
    EXPECT_EQ(rows[1][2], QStringLiteral("0"));
}

// An empty key cell is no key: the database numbers the row (an SQLite
// integer key) or the import is refused naming the key; never stored as 0.
TEST_P(ImportRowsTest, AnEmptyKeyIsNeverStoredAsAnInventedOne)
{
    exec(QStringLiteral("create table codes(ID integer primary key, Name varchar(20))\r\ngo\r\n"
                        "create table units(Code varchar(10) primary key, Name varchar(20))"));
    const QString row = QStringLiteral("<DATA><FIELD><COL>%1</COL><COL>Name</COL></FIELD>"
                                       "<ROW><%1>5</%1><Name>a</Name></ROW><ROW><%1></%1><Name>b</Name></ROW></DATA>");
    // The grid's import names its key field as the grid does.
    const auto keyed = [&](const QString &key, const QString &table) {
        CSendData r = import(row.arg(key), table);
        r.KeyField = key;
        return send(r);
    };
    auto reply = keyed(QStringLiteral("ID"), QStringLiteral("codes"));
    CADORecordset rs(db);
    if (onPostgres()) {
        EXPECT_EQ(reply->Status, 0);
        EXPECT_EQ(reply->Message, QStringLiteral("第2行: 新增记录缺少主键ID的值"));
        ASSERT_TRUE(rs.OpenQuery(QStringLiteral("select count(*) from codes")));
        EXPECT_EQ(rs.GetFieldTextAt(0, 6, 1), QStringLiteral("0"));
    } else {
        ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
        ASSERT_TRUE(rs.OpenQuery(QStringLiteral("select ID from codes order by ID")));
        QStringList keys;
        for (rs.MoveFirst(); !rs.IsEof(); rs.MoveNext())
            keys << rs.GetFieldTextAt(0, 6, 1);
        EXPECT_EQ(keys, QStringList({"5", "6"}));
    }
    reply = keyed(QStringLiteral("Code"), QStringLiteral("units"));
    EXPECT_EQ(reply->Status, 0);
    EXPECT_EQ(reply->Message, QStringLiteral("第2行: 新增记录缺少主键Code的值"));
    ASSERT_TRUE(rs.OpenQuery(QStringLiteral("select count(*) from units")));
    EXPECT_EQ(rs.GetFieldTextAt(0, 6, 1), QStringLiteral("0"));
}

} // namespace
