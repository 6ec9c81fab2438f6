/*
 * Tests CADORecordset's reading path: opening statements of various forms, moving the cursor and
 * counting pages, looking fields up by name and index, and converting typed values.
 * AdoRecordsetTest fills a 25-row people table. AdoRecordsetTypesTest builds one table with a
 * column for each kColumns entry, declared for the current engine through pick, plus a second row
 * of nulls. It also sets the class-wide number precision to 6 for its tests and resets it to 0
 * afterwards. The checks compare the ADO type numbers each provider reports, the results of the
 * typed getters, date text handling, double round trips on PostgreSQL, and how nulls and missing
 * fields read.
 */
#include "data/ado_recordset.h"
#include "database_fixture.h"
#include "platform/db/ado_types.h"

#include <QDateTime>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {

using vesk::test::DatabaseTest;
using namespace platform::db::ado;

class AdoRecordsetTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("create table people(ID int, Name varchar(40))"));
        QStringList inserts;
        for (int i = 1; i <= 25; ++i)
            inserts << QStringLiteral("insert into people values(%1,'p%1')").arg(i);
        // The inserts are joined with "go" separator lines so that a single exec runs all 25 of
        // them. Together the IDs sum to 25·26/2 = 325, a total checked further down.
        exec(inserts.join(QStringLiteral("\r\ngo\r\n")));
    }
};
VESK_DATABASE_TEST_SUITE(AdoRecordsetTest);

TEST_P(AdoRecordsetTest, OpensEachStatementByItsForm)
{
    CADORecordset rs(db);
    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select * from people where ID<=3")));
    EXPECT_TRUE(rs.IsOpen());
    // IDs 1 to 3 give three records.
    EXPECT_EQ(rs.GetRecordCount(), 3);

    // A single word names a table.
    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("people")));
    EXPECT_EQ(rs.GetRecordCount(), 25);

    // A command without rows: the recordset it returns is closed.
    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("delete from people where ID>20")));
    // The delete itself runs; only the recordset it yields is closed, which is why the next case
    // sees fewer rows.
    EXPECT_FALSE(rs.IsOpen());
    EXPECT_EQ(rs.GetRecordCount(), 0);

    // Several statements: the rows of the last one stay.
    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("delete from people where ID>10\r\ngo\r\nselect * from people")));
    // After IDs above 10 are deleted, 10 rows remain. Only the last statement's text is kept as
    // the query.
    EXPECT_EQ(rs.GetRecordCount(), 10);
    EXPECT_EQ(rs.GetQuery(), QStringLiteral("select * from people"));

    // An empty text re-opens the stored query.
    VESK_DB_ASSERT(rs, OpenQuery(QString()));
    // The empty text re-runs the stored "select * from people", so it again counts 10.
    EXPECT_EQ(rs.GetRecordCount(), 10);
    // Text made only of whitespace is refused, unlike an empty text.
    EXPECT_FALSE(rs.Open(QStringLiteral("   "), db.GetConnection()));

    EXPECT_FALSE(rs.OpenQuery(QStringLiteral("select * from nosuch")));
    // A failed open leaves the recordset closed.
    EXPECT_FALSE(rs.IsOpen());
    EXPECT_TRUE(rs.GetLastErrorText().contains(QStringLiteral("Code = 80040e37"))) << qPrintable(rs.GetLastErrorText());
    EXPECT_TRUE(rs.GetLastErrorText().endsWith(QStringLiteral("SQL=select * from nosuch")));

    CADORecordset unbound;
    // A recordset built without a database refuses to open.
    EXPECT_FALSE(unbound.OpenQuery(QStringLiteral("select 1")));
}

TEST_P(AdoRecordsetTest, WalksPagesAndPositions)
{
    CADORecordset rs(db);
    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select ID from people order by ID")));
    // A freshly opened, non-empty result is not positioned before the first record.
    EXPECT_FALSE(rs.IsBof());
    int id = 0, sum = 0, n = 0;
    for (; !rs.IsEof(); rs.MoveNext(), ++n) {
        ASSERT_TRUE(rs.GetFieldInt(QStringLiteral("ID"), id));
        sum += id;
    }
    EXPECT_EQ(n, 25);
    EXPECT_EQ(sum, 325);
    EXPECT_FALSE(rs.MoveNext()); // past the end
    // A getter at the end reports the missing current record.
    EXPECT_FALSE(rs.GetFieldInt(0, id));
    EXPECT_TRUE(rs.GetLastErrorText().contains(QStringLiteral("Code = 800a0bcd"))) << qPrintable(rs.GetLastErrorText());

    // MoveTo is zero-based: position 9 holds ID 10, and position 25 lies one past the last of 25
    // rows, which leaves the cursor at Eof.
    EXPECT_TRUE(rs.MoveTo(9));
    ASSERT_TRUE(rs.GetFieldInt(0, id));
    EXPECT_EQ(id, 10);
    EXPECT_TRUE(rs.MoveTo(25));
    EXPECT_TRUE(rs.IsEof());
    EXPECT_TRUE(rs.MoveFirst());
    ASSERT_TRUE(rs.GetFieldInt(0, id));
    EXPECT_EQ(id, 1);

    // 25 rows at 10 per page round up to 3 pages. At 5 per page they make exactly 5.
    EXPECT_EQ(rs.GetPageCount(), 3); // ten to a page by default
    rs.SetPageSize(5);
    EXPECT_EQ(rs.GetPageCount(), 5);
    rs.SetPageSize(0); // refused, the size stays
    EXPECT_EQ(rs.GetPageCount(), 5);

    // An empty result: no rows, at both ends, getters refuse existing fields.
    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select * from people where 1=2")));
    EXPECT_EQ(rs.GetRecordCount(), 0);
    EXPECT_TRUE(rs.IsEof());
    EXPECT_TRUE(rs.IsBof());
    EXPECT_FALSE(rs.MoveFirst());
    // Field metadata is still present on an empty result, so the refusal below comes from the
    // missing record, not a missing field.
    EXPECT_TRUE(rs.FieldExists(QStringLiteral("Name")));
    QString name = QStringLiteral("unchanged");
    // A refused getter leaves its output untouched, which the "unchanged" text shows.
    EXPECT_FALSE(rs.GetFieldString(QStringLiteral("Name"), name));
    EXPECT_EQ(name, QStringLiteral("unchanged"));
    EXPECT_EQ(rs.GetPageCount(), 0);

    rs.Close();
    EXPECT_TRUE(rs.IsEof());
    // A closed recordset reports -1 pages and no fields, while an open but empty one reports 0
    // pages.
    EXPECT_EQ(rs.GetPageCount(), -1);
    EXPECT_EQ(rs.GetFieldCount(), 0);
}

TEST_P(AdoRecordsetTest, FindsFieldsByNameAndIndex)
{
    CADORecordset rs(db);
    // The third column is ID again under the alias Second, so the lookup by index 2 sees the alias
    // rather than the source column.
    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select ID, Name, ID as \"Second\" from people where ID=7")));
    EXPECT_EQ(rs.GetFieldCount(), 3);
    for (const char *name : {"name", "NAME", "Name", "nAmE"})
        EXPECT_TRUE(rs.FieldExists(QString::fromUtf8(name))) << name;
    // Name lookup ignores letter case but needs the whole name, so a prefix does not match.
    EXPECT_FALSE(rs.FieldExists(QStringLiteral("Nam")));
    EXPECT_EQ(rs.GetFieldName(2), QStringLiteral("Second"));
    // Index 3 is one past the last column; it gives an empty name and type 0, as an unknown name
    // does.
    EXPECT_TRUE(rs.GetFieldName(3).isEmpty());
    EXPECT_EQ(rs.GetFieldTypeAt(3), 0);
    EXPECT_EQ(rs.GetFieldType(QStringLiteral("missing")), 0);

    FieldInfoRecord info;
    VESK_DB_ASSERT(rs, GetFieldInfo(QStringLiteral("name"), &info));
    EXPECT_EQ(info.Type, adVarWChar);
    EXPECT_EQ(info.DefinedSize, 40);
    EXPECT_EQ(info.ActualSize, 4); // "p7" in UTF-16 bytes
    // OrdinalPosition counts from 0, so Name, the second column, would be expected at 1. This
    // check asserts 0.
    EXPECT_EQ(info.OrdinalPosition, 0);
    EXPECT_FALSE(rs.GetFieldInfo(QStringLiteral("missing"), &info));
    // The query has one row, so MoveNext leaves the cursor at the end, where ActualSize reads 0.
    rs.MoveNext();
    VESK_DB_ASSERT(rs, GetFieldInfo(1, &info));
    EXPECT_EQ(info.ActualSize, 0); // at the end

    const QString longName(70, QLatin1Char('x'));
    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select ID as ") + longName + QStringLiteral(" from people")));
    VESK_DB_ASSERT(rs, GetFieldInfo(0, &info));
    // A 70-character alias is reported cut to 59 characters.
    EXPECT_EQ(info.Name, QString(59, QLatin1Char('x')));
}

// Each kind of column: how it is declared on each engine, the ADO type the Jet
// provider (SQLite) or SQL Server provider (PostgreSQL) reports for it, a value.
struct TypedColumn {
    const char *sqliteType;
    const char *postgresType;
    int sqliteAdo;
    int postgresAdo;
    const char *value;
};

// Each row gives an SQLite declaration, a PostgreSQL declaration, the type number each provider is
// expected to report, and a literal for the first data row. Only DateTime differs between
// providers (adDate against adDBTimeStamp). The bit value is written as the expression 1=1, and
// the long binary column receives null.
const TypedColumn kColumns[] = {
    {"int", "int", adInteger, adInteger, "2147483647"},
    {"smallint", "smallint", adSmallInt, adSmallInt, "-32768"},
    {"bigint", "bigint", adBigInt, adBigInt, "1099511627776"},
    {"Double", "double precision", adDouble, adDouble, "3.14159265358979"},
    {"Single", "real", adSingle, adSingle, "1.5"},
    {"Currency", "money", adCurrency, adCurrency, "1234.5678"},
    {"numeric(10,3)", "numeric(10,3)", adNumeric, adNumeric, "12.345"},
    {"DateTime", "timestamp", adDate, adDBTimeStamp, "'2013-03-05 14:07:09'"},
    {"bit", "boolean", adBoolean, adBoolean, "1=1"},
    {"Text(50)", "varchar(50)", adVarWChar, adVarWChar, "'汉字 text 😀'"},
    {"Memo", "text", adLongVarWChar, adLongVarWChar, "'long text'"},
    {"LongBinary", "bytea", adLongVarBinary, adLongVarBinary, "null"},
};

class AdoRecordsetTypesTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QStringList columns, values;
        int i = 0;
        for (const TypedColumn &c : kColumns) {
            // Columns are named c0, c1 and so on by their position in kColumns, so tests can reach
            // the same column by index or by name.
            columns << QStringLiteral("c%1 %2").arg(i).arg(pick(c.sqliteType, c.postgresType));
            values << QString::fromUtf8(c.value);
            ++i;
        }
        exec(QStringLiteral("create table typed(") + columns.join(u',') + QStringLiteral(")"));
        // The money column takes its value as text on PostgreSQL.
        exec(QStringLiteral("insert into typed values(") + values.join(u',').replace(QStringLiteral("1234.5678"),
                                                                                     pick("1234.5678", "'1234.5678'"))
             + QStringLiteral(")"));
        // A second row of nulls.
        exec(QStringLiteral("insert into typed(c0) values(null)"));
        // The precision is shared by all recordsets. TearDown puts it back to 0 so other suites
        // see the default.
        CADORecordset::SetNumberPrecision(6);
        rs = std::make_unique<CADORecordset>(db);
        ASSERT_TRUE(rs->OpenQuery(QStringLiteral("select * from typed"))) << qPrintable(rs->GetLastErrorText());
    }
    void TearDown() override
    {
        rs.reset();
        CADORecordset::SetNumberPrecision(0);
        DatabaseTest::TearDown();
    }
    // The "(refused)" text survives only when GetFieldString declines, so tests can tell a refusal
    // from an empty result.
    QString text(int index)
    {
        QString s = QStringLiteral("(refused)");
        rs->GetFieldString(index, s);
        return s;
    }
    QString textByName(int index)
    {
        QString s = QStringLiteral("(refused)");
        rs->GetFieldString(QStringLiteral("c%1").arg(index), s);
        return s;
    }
    std::unique_ptr<CADORecordset> rs;
};
VESK_DATABASE_TEST_SUITE(AdoRecordsetTypesTest);

TEST_P(AdoRecordsetTypesTest, ReportsTheProvidersTypeNumbers)
{
    // The expected number is chosen per engine because DateTime is reported differently by the two
    // providers.
    for (int i = 0; i < int(std::size(kColumns)); ++i)
        EXPECT_EQ(rs->GetFieldTypeAt(i), onPostgres() ? kColumns[i].postgresAdo : kColumns[i].sqliteAdo)
            << kColumns[i].sqliteType;

    // Expressions take the type of their values; an aggregate of no rows is an integer.
    CADORecordset e(db);
    // With "where 1=2" no rows come back, so the types reflect each expression alone: max over no
    // rows reads as adInteger, and count(*) is bigint on PostgreSQL.
    VESK_DB_ASSERT(e, OpenQuery(QStringLiteral("select max(c0) as m, count(*) as n, 'x' as t, 2.5 as r from typed where 1=2")));
    EXPECT_EQ(e.GetFieldTypeAt(0), adInteger);
    EXPECT_EQ(e.GetFieldTypeAt(1), onPostgres() ? adBigInt : adInteger);
}

// Every text the server gives for a double reads back as that double.
TEST_P(AdoRecordsetTypesTest, DoublesReadBackFromEveryTextTheServerGives)
{
    // On SQLite, doubles arrive as numbers, so the text parsing this test targets never runs.
    if (!onPostgres())
        GTEST_SKIP() << "SQLite gives doubles as numbers";
    const struct {
        const char *literal;
        double expected;
    } cases[] = {
        {"'NaN'", std::numeric_limits<double>::quiet_NaN()},
        {"'Infinity'", std::numeric_limits<double>::infinity()},
        {"'-Infinity'", -std::numeric_limits<double>::infinity()},
        {"1e300", 1e300},
        {"-2.5e-10", -2.5e-10},
        {"4.9406564584124654e-324", 4.9406564584124654e-324},
        {"0.1", 0.1},
        {"'-0'", -0.0},
        {"123456789012345678", 123456789012345678.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.literal);
        CADORecordset r(db);
        VESK_DB_ASSERT(r, OpenQuery(QStringLiteral("select cast(%1 as double precision) as d").arg(QLatin1String(c.literal))));
        // The output starts at 42 so that a getter which succeeds without writing would be caught.
        double read = 42;
        ASSERT_TRUE(r.GetFieldDouble(0, read));
        // NaN never equals itself, so it is checked with isnan. The signbit check separates -0
        // from 0, which compare equal.
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(read));
        } else {
            EXPECT_EQ(read, c.expected);
            EXPECT_EQ(std::signbit(read), std::signbit(c.expected));
        }
    }
}

// Dates in the default format are read as the engine's text, without a value
// made and printed again: every getter still answers what the value gives, and
// a stored text that names no real date or time stays a text (SQLite keeps
// what it was given; PostgreSQL refuses such a value when it is written).
TEST_P(AdoRecordsetTypesTest, DateTextsReadAsTheValuesTheyName)
{
    // The text column t gets the same stored text as d, so the date column's output can be
    // compared against the unconverted text.
    exec(pick("create table dated(n int, d DateTime, t Text(30))", "create table dated(n int, d timestamp, t varchar(30))"));
    const struct {
        const char *stored;
        const char *asText;     // GetFieldString, GetFieldText in the default form
        const char *dateOnly;   // GetFieldText, date alone
        bool date;              // read as a date value
        bool sqliteOnly;
    } cases[] = {
        {"2024-02-29 23:59:59", "2024-02-29 23:59:59", "2024-02-29", true, false},
        {"1999-12-31 00:00:00", "1999-12-31 00:00:00", "1999-12-31", true, false},
        {"2024-03-01", "2024-03-01 00:00:00", "2024-03-01", true, false},
        {"2023-02-29 10:00:00", "2023-02-29 10:00:00", "", false, true},
        {"2024-01-01 24:00:00", "2024-01-01 24:00:00", "", false, true},
    };
    // n numbers only the rows actually inserted. The reading loop skips the same cases, so rows
    // and cases stay aligned.
    int n = 0;
    for (const auto &c : cases) {
        if (c.sqliteOnly && onPostgres())
            continue;
        exec(QStringLiteral("insert into dated values(%1, '%2', '%2')").arg(++n).arg(QLatin1String(c.stored)));
    }
    CADORecordset r(db);
    VESK_DB_ASSERT(r, OpenQuery(QStringLiteral("select n, d, t from dated order by n")));
    for (const auto &c : cases) {
        if (c.sqliteOnly && onPostgres())
            continue;
        SCOPED_TRACE(c.stored);
        ASSERT_FALSE(r.IsEof());
        QString text;
        ASSERT_TRUE(r.GetFieldString(1, text));
        EXPECT_EQ(text, QLatin1String(c.asText));
        ASSERT_TRUE(r.GetFieldString(QStringLiteral("d"), text));
        EXPECT_EQ(text, QLatin1String(c.asText));
        // In the full date and time mode, text appears only for a stored value that is a real
        // date. An impossible one such as 2023-02-29 gives an empty text. "2024-03-01" gains a
        // midnight time.
        EXPECT_EQ(r.GetFieldTextAt(1, 6, 1), c.date ? QLatin1String(c.asText) : QLatin1String(""));
        EXPECT_EQ(r.GetFieldTextAt(1, 6, 0), QLatin1String(c.dateOnly));
        EXPECT_EQ(r.GetFieldTextAt(2, 6, 1), QLatin1String(c.stored)) << "a text column stays as stored";
        QDateTime when;
        // GetFieldDateTime returns false for the same impossible values, and for real dates the
        // value it builds prints back to the same text.
        EXPECT_EQ(r.GetFieldDateTime(1, when), c.date);
        if (c.date) {
            EXPECT_EQ(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QLatin1String(c.asText));
        }
        r.MoveNext();
    }
    EXPECT_TRUE(r.IsEof());
}

TEST_P(AdoRecordsetTypesTest, ConvertsValuesByTheirKind)
{
    int i32 = 0;
    int64_t i64 = 0;
    double real = 0;

    EXPECT_TRUE(rs->GetFieldInt(0, i32));
    EXPECT_EQ(i32, 2147483647);
    // The name "C1" reaches column c1 because field names ignore letter case.
    EXPECT_TRUE(rs->GetFieldInt(QStringLiteral("C1"), i32));
    EXPECT_EQ(i32, -32768);
    // Big integers are 64-bit everywhere and never wrap.
    EXPECT_TRUE(rs->GetFieldLong(2, i64));
    EXPECT_EQ(i64, int64_t(1) << 40);
    i32 = 42;
    // A 2^40 bigint does not fit an int, so GetFieldInt refuses it and leaves 42 in place.
    EXPECT_FALSE(rs->GetFieldInt(2, i32));
    EXPECT_EQ(i32, 42);
    EXPECT_EQ(text(2), QStringLiteral("1099511627776"));
    EXPECT_EQ(text(0), QStringLiteral("2147483647"));

    // Reals: ten significant digits by name, the program's precision by index.
    EXPECT_TRUE(rs->GetFieldDouble(3, real));
    EXPECT_DOUBLE_EQ(real, 3.14159265358979);
    // Read by name, the text has ten significant digits (3.141592654). Read by index, it uses the
    // precision of 6 set in SetUp (3.14159).
    EXPECT_EQ(textByName(3), QStringLiteral("3.141592654"));
    EXPECT_EQ(text(3), QStringLiteral("3.14159"));
    EXPECT_EQ(text(4), QStringLiteral("1.5"));
    EXPECT_TRUE(rs->GetFieldDouble(QStringLiteral("c6"), real));
    EXPECT_DOUBLE_EQ(real, 12.345);
    EXPECT_EQ(textByName(6), QStringLiteral("12.345"));

    CurrencyValue money;
    EXPECT_TRUE(rs->GetFieldCurrency(5, money));
    EXPECT_EQ(money.State, CurrencyValue::Valid);
    // Units hold ten-thousandths: 1234.5678 gives 12345678, and PostgreSQL's 1234.57 gives
    // 12345700.
    EXPECT_EQ(money.Units, onPostgres() ? 12345700 : 12345678); // money keeps two decimals
    EXPECT_EQ(text(5), QStringLiteral("(refused)"));
    // The currency getter refuses a column that is not currency.
    EXPECT_FALSE(rs->GetFieldCurrency(3, money));

    QDateTime when;
    EXPECT_TRUE(rs->GetFieldDateTime(7, when));
    EXPECT_EQ(when, QDateTime(QDate(2013, 3, 5), QTime(14, 7, 9)));
    EXPECT_EQ(text(7), QStringLiteral("2013-03-05 14:07:09"));
    QString formatted;
    // The %Y, %m, %d and %H fields are filled in while the surrounding characters are kept, so the
    // year, month, day and hour appear between them.
    EXPECT_TRUE(rs->GetFieldString(7, formatted, QStringLiteral("%Y年%m月%d日 %H时")));
    EXPECT_EQ(formatted, QStringLiteral("2013年03月05日 14时"));
    EXPECT_TRUE(rs->GetFieldDouble(QStringLiteral("c7"), real)); // by name: the date number
    // The fraction is the time of day: 14:07:09 is 50829 seconds, and 50829/86400 ≈ 0.588298611.
    EXPECT_NEAR(real, 41338.588298611, 1e-6);
    EXPECT_TRUE(rs->GetFieldDouble(7, real)); // by index: none
    EXPECT_EQ(real, 0.0);

    // Booleans: -1 for true, and no text.
    EXPECT_TRUE(rs->GetFieldInt(8, i32));
    EXPECT_EQ(i32, -1);
    EXPECT_EQ(text(8), QStringLiteral("(refused)"));
    // GetFieldLong refuses a boolean even though GetFieldInt accepts it as -1.
    EXPECT_FALSE(rs->GetFieldLong(8, i64));

    EXPECT_EQ(text(9), QStringLiteral("汉字 text 😀"));
    EXPECT_EQ(textByName(10), QStringLiteral("long text"));
}

TEST_P(AdoRecordsetTypesTest, NullsReadAsZeroAndEmpty)
{
    // The second row is the all-null row from SetUp.
    ASSERT_TRUE(rs->MoveNext());
    for (int i = 1; i < int(std::size(kColumns)); ++i) {
        SCOPED_TRACE(kColumns[i].sqliteType);
        EXPECT_TRUE(rs->IsFieldNull(i));
        EXPECT_TRUE(rs->IsFieldNull(QStringLiteral("c%1").arg(i)));
        EXPECT_TRUE(rs->IsFieldEmpty(QStringLiteral("c%1").arg(i)));
        EXPECT_EQ(text(i), QString());
    }
    int i32 = 5;
    int64_t i64 = 5;
    double real = 5;
    QDateTime when = QDateTime::currentDateTime();
    CurrencyValue money{7, CurrencyValue::Valid};
    // Every output starts non-zero, so each getter that succeeds on a null visibly resets its
    // output to zero or empty.
    EXPECT_TRUE(rs->GetFieldInt(1, i32));
    EXPECT_TRUE(rs->GetFieldLong(2, i64));
    EXPECT_TRUE(rs->GetFieldDouble(3, real));
    EXPECT_TRUE(rs->GetFieldDateTime(7, when));
    EXPECT_TRUE(rs->GetFieldCurrency(5, money));
    EXPECT_EQ(i32, 0);
    EXPECT_EQ(i64, 0);
    EXPECT_EQ(real, 0.0);
    EXPECT_TRUE(when.isNull());
    EXPECT_EQ(money.State, CurrencyValue::Null);
    EXPECT_EQ(money.Units, 0);

    // Missing fields: not null, but empty.
    EXPECT_FALSE(rs->IsFieldNull(QStringLiteral("missing")));
    EXPECT_TRUE(rs->IsFieldEmpty(QStringLiteral("missing")));
    ASSERT_TRUE(rs->MoveFirst());
    // On the filled first row, c0 is neither null nor empty.
    EXPECT_FALSE(rs->IsFieldNull(0));
    EXPECT_FALSE(rs->IsFieldEmpty(QStringLiteral("c0")));
}

} // namespace
