/*
 * Tests how CADORecordset's SetFilter and SetSort narrow and order the rows of an open query while
 * the table itself keeps every row. The fixture builds a five-row people table with
 * engine-specific declarations chosen through pick and opens it in ID order. The ids helper turns
 * the visible cursor order into a comma-joined ID list, and each check compares that list against
 * an expected one. The tests cover the filter grammar, criteria that are refused, sorting combined
 * with filtering, totals and pages, and adding and deleting rows while a filter is active.
 */
#include "data/ado_recordset.h"
#include "database_fixture.h"

#include <QStringList>

namespace {

using vesk::test::DatabaseTest;

class AdoRecordsetFilterTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // When the base fixture skipped this engine or already failed, no table is created and the
        // test body is left to the skip.
        if (IsSkipped() || HasFatalFailure())
            return;
        // pick takes the SQLite text first and the PostgreSQL text second, the same order the
        // types suite uses for its column declarations.
        exec(pick("create table people(ID int primary key, Name Text(20), Age int, Born DateTime, Flag bit, Score Double)",
                  "create table people(ID int primary key, Name varchar(20), Age int, Born timestamp, Flag boolean, "
                  "Score double precision)"));
        // A bit column takes 1 and 0 and a boolean column takes true and false, so the same insert
        // text works on both engines.
        const QString t = pick("1", "true"), f = pick("0", "false");
        // The null cells matter below: row 4 has no Born, row 5 has no Age or Flag, and row 3 has
        // no Score. These rows feed the null and date cases.
        exec(QStringLiteral("insert into people values(1, 'Alice', 30, '2013-03-05 10:00:00', %1, 1.5)\r\ngo\r\n"
                            "insert into people values(2, 'bob', 17, '2001-01-01 00:00:00', %2, 2.5)\r\ngo\r\n"
                            "insert into people values(3, 'O''Brien', 45, '1999-12-31 23:59:59', %1, null)\r\ngo\r\n"
                            "insert into people values(4, '汉字张三', 30, null, %2, 4.0)\r\ngo\r\n"
                            "insert into people values(5, 'Zed', null, '2020-02-29 00:00:00', null, 3.0)")
                 .arg(t, f));
        rs = std::make_unique<CADORecordset>(db);
        // Opening in ID order makes the unfiltered ids() list read "1,2,3,4,5", which every
        // expected list is written against.
        ASSERT_TRUE(rs->OpenQuery(QStringLiteral("select * from people order by ID"))) << qPrintable(rs->GetLastErrorText());
    }
    void TearDown() override
    {
        // The recordset is released first so that it no longer uses db when the base fixture tears
        // down.
        rs.reset();
        DatabaseTest::TearDown();
    }

    // The IDs the cursor walks, from the first record.
    QString ids()
    {
        QStringList out;
        // The walk starts at the first visible record and returns there afterwards, so later calls
        // such as MoveTo or SumField start from a known position.
        rs->MoveFirst();
        for (; !rs->IsEof(); rs->MoveNext())
            out << rs->GetFieldText(QStringLiteral("ID"), 0, 0);
        rs->MoveFirst();
        // When no rows are visible, the result is an empty string, which matches the "" cases.
        return out.join(u',');
    }

    std::unique_ptr<CADORecordset> rs;
};
VESK_DATABASE_TEST_SUITE(AdoRecordsetFilterTest);

TEST_P(AdoRecordsetFilterTest, FilterForms)
{
    const struct {
        const char *criterion;
        const char *ids;
    } cases[] = {
        {"Age = 30", "1,4"},
        {"age>=30", "1,3,4"},
        {"Age < 30 or Age > 40", "2,3"},
        {"Age = '30'", "1,4"},
        {"Name = 'ALICE'", "1"}, // letter case is ignored
        {"Name = 'O''Brien'", "3"},
        {"Name <> 'bob'", "1,3,4,5"},
        {"Name like 'b*'", "2"},
        {"Name LIKE '%张%'", "4"},
        {"Name like '*e*'", "1,3,5"},
        {"Name like '%'", "1,2,3,4,5"},
        {"Born > #2010-01-01#", "1,5"},
        {"Born <= '2001-01-01 00:00:00'", "2,3"},
        {"Born = #2020-2-29#", "5"},
        {"Flag = -1", "1,3"},
        {"Flag = 0", "2,4"},
        {"Flag = true", "1,3"},
        {"Score is null", "3"},
        {"Score is not null and Score >= 2.5 and Score < 4", "2,5"},
        {"Age = null", "5"},
        {"Age <> NULL", "1,2,3,4"},
        {"(Age = 30 and Flag = 0) or Name = 'Zed'", "4,5"},
        {"Age = 30 and (Flag = 0 or Name = 'alice')", "1,4"},
        {"[Name] = 'bob'", "2"},
        {"ID = 1 or ID = 2 and Age = 99", "1"}, // AND binds closer than OR
        {"Name = ''", ""},
        {"Name = 'x''; drop table people; --'", ""},
    };
    // Each criterion is applied to all five rows, not to the result of the previous case. This is
    // why "Name like '%'" brings every row back. "Age = null" matches row 5 and "Age <> NULL"
    // matches the others, so a comparison with null acts as a null test here.
    for (const auto &c : cases) {
        ASSERT_TRUE(rs->SetFilter(QString::fromUtf8(c.criterion))) << c.criterion << qPrintable(rs->GetLastErrorText());
        EXPECT_EQ(ids(), QString::fromUtf8(c.ids)) << c.criterion;
        // The record count follows the visible rows. For example, "1,3,4" has two commas, so 3
        // records are expected, and an empty list means 0.
        EXPECT_EQ(rs->GetRecordCount(), QString::fromUtf8(c.ids).isEmpty() ? 0 : QString::fromUtf8(c.ids).count(u',') + 1);
    }
    // An empty criterion removes the filter.
    VESK_DB_ASSERT(*rs, SetFilter(QString()));
    EXPECT_EQ(ids(), QStringLiteral("1,2,3,4,5"));
    // The filter only hides rows: the table keeps them all.
    CADORecordset all(db);
    VESK_DB_ASSERT(all, OpenQuery(QStringLiteral("select * from people")));
    EXPECT_EQ(all.GetRecordCount(), 5);
}

TEST_P(AdoRecordsetFilterTest, CriteriaThatCannotBeReadChangeNothing)
{
    // A working filter is set first so that each refused criterion can be shown to leave it in
    // force, keeping "1,3,4".
    VESK_DB_ASSERT(*rs, SetFilter(QStringLiteral("Age >= 30")));
    for (const char *bad : {"Nope = 1", "Age = 'abc'", "Name = 'open", "Age >", "Age = 30 and", "(Age = 30",
                            "Age = 30)", "Born = #yesterday#", "Name like 5", "Age like '3*'", "Age 30", "= 5",
                            "Age < null"}) {
        EXPECT_FALSE(rs->SetFilter(QString::fromUtf8(bad))) << bad;
        // The error text carries the provider code and ends with "SQL=" followed by the refused
        // criterion, so a log shows exactly what was rejected.
        EXPECT_TRUE(rs->GetLastErrorText().contains(QStringLiteral("Code = 800a0bb9"))) << qPrintable(rs->GetLastErrorText());
        EXPECT_TRUE(rs->GetLastErrorText().endsWith(QStringLiteral("SQL=") + QString::fromUtf8(bad)));
        EXPECT_EQ(ids(), QStringLiteral("1,3,4")) << bad;
    }
    // Parentheses nest only so deep; long chains of terms are fine.
    const QString deep = QString(100, QLatin1Char('(')) + QStringLiteral("Age = 30") + QString(100, QLatin1Char(')'));
    // One hundred levels of parentheses are refused, even though the expression inside is valid.
    EXPECT_FALSE(rs->SetFilter(deep));
    QStringList terms;
    // The thresholds i % 30 run from 0 to 29. Rows 1, 3 and 4 (ages 30, 45, 30) pass every term,
    // and row 5 passes through ID = 5. Row 2 (age 17) fails once the threshold reaches 18. Because
    // the new filter replaces "Age >= 30", row 5 reappears.
    for (int i = 0; i < 20000; ++i)
        terms << QStringLiteral("(Age >= %1 or ID = 5)").arg(i % 30);
    VESK_DB_ASSERT(*rs, SetFilter(terms.join(QStringLiteral(" and "))));
    EXPECT_EQ(ids(), QStringLiteral("1,3,4,5"));
    rs->Close();
    // Once the recordset is closed, a filter cannot be set.
    EXPECT_FALSE(rs->SetFilter(QStringLiteral("Age = 1")));
}

TEST_P(AdoRecordsetFilterTest, SortForms)
{
    const struct {
        const char *criterion;
        const char *ids;
    } cases[] = {
        {"Age", "5,2,1,4,3"}, // nulls first, ties in their order
        {"Age DESC", "3,1,4,2,5"},
        {"Age asc, Name desc", "5,2,4,1,3"},
        {"[Born] DESC", "5,1,2,3,4"},
        {"Name", "1,2,3,5,4"},
        {"Flag, ID desc", "5,3,1,4,2"},
        {"Score desc", "4,5,2,1,3"},
        {"", "1,2,3,4,5"},
    };
    // In the "Age" case, row 5's null sorts first, then 17 (row 2), then the two rows aged 30 in
    // their existing ID order (1, 4), and finally 45 (row 3).
    for (const auto &c : cases) {
        ASSERT_TRUE(rs->SetSort(QString::fromUtf8(c.criterion))) << c.criterion << qPrintable(rs->GetLastErrorText());
        EXPECT_EQ(ids(), QString::fromUtf8(c.ids)) << c.criterion;
    }
    for (const char *bad : {"Nope", "Age sideways", "Age,", "[Name"})
        EXPECT_FALSE(rs->SetSort(QString::fromUtf8(bad))) << bad;
    // After the refused sorts, GetQuery reports the last refused sort text.
    EXPECT_EQ(rs->GetQuery(), QStringLiteral("[Name"));

    // Filter and sort together; totals and pages count the rows shown.
    VESK_DB_ASSERT(*rs, SetFilter(QStringLiteral("Age >= 30")));
    VESK_DB_ASSERT(*rs, SetSort(QStringLiteral("Name DESC")));
    // The filter leaves rows 1, 3 and 4, and sorting Name descending puts 4's Han characters
    // first, then O'Brien, then Alice. Their ages sum to 30+45+30 = 105.
    EXPECT_EQ(ids(), QStringLiteral("4,3,1"));
    EXPECT_EQ(rs->SumField(QStringLiteral("Age"), 0), QStringLiteral("105"));
    rs->SetPageSize(2);
    // Three visible rows at two to a page give two pages. MoveTo is zero-based, so position 2 is
    // the third row, Alice.
    EXPECT_EQ(rs->GetPageCount(), 2);
    ASSERT_TRUE(rs->MoveTo(2));
    EXPECT_EQ(rs->GetFieldText(QStringLiteral("Name"), 0, 0), QStringLiteral("Alice"));
}

TEST_P(AdoRecordsetFilterTest, EditingTheRowsShown)
{
    VESK_DB_ASSERT(*rs, SetFilter(QStringLiteral("Age >= 30")));
    VESK_DB_ASSERT(*rs, SetSort(QStringLiteral("Age")));
    // Rows aged 30 keep their ID order (1, 4), and row 3 (45) comes after them.
    EXPECT_EQ(ids(), QStringLiteral("1,4,3"));
    // A new record comes last and stays shown until the filter is set again.
    VESK_DB_ASSERT(*rs, AddNew());
    VESK_DB_ASSERT(*rs, SetFieldInt(QStringLiteral("ID"), 6));
    VESK_DB_ASSERT(*rs, SetFieldInt(QStringLiteral("Age"), 1));
    VESK_DB_ASSERT(*rs, Update());
    EXPECT_EQ(ids(), QStringLiteral("1,4,3,6"));
    // Deleting the second record shown removes that one.
    ASSERT_TRUE(rs->MoveTo(1));
    // MoveTo(1) lands on row 4, the second row shown, and Delete(1) removes the current record.
    VESK_DB_ASSERT(*rs, Delete(1));
    EXPECT_EQ(ids(), QStringLiteral("1,3,6"));
    VESK_DB_ASSERT(*rs, SetFilter(QStringLiteral("Age >= 30")));
    // Setting the filter again drops row 6, whose Age of 1 fails the filter.
    EXPECT_EQ(ids(), QStringLiteral("1,3"));
    VESK_DB_ASSERT(*rs, SetFilter(QString()));
    // Clearing the filter keeps the Age sort: the null age (5), then 1 (6), 17 (2), 30 (1) and 45
    // (3).
    EXPECT_EQ(ids(), QStringLiteral("5,6,2,1,3"));

    CADORecordset check(db);
    VESK_DB_ASSERT(check, OpenQuery(QStringLiteral("select ID from people order by ID")));
    QStringList stored;
    for (; !check.IsEof(); check.MoveNext())
        stored << check.GetFieldText(QStringLiteral("ID"), 0, 0);
    // A fresh query confirms that the insert of row 6 and the delete of row 4 reached the table.
    EXPECT_EQ(stored.join(u','), QStringLiteral("1,2,3,5,6"));
}

} // namespace
