/*
 * Tests the texts CADORecordset produces for display. These include GetFieldText and
 * GetFieldDisplayText by type, precision and mode; long binary columns that hold either plain
 * bytes or a serialized COleFile pointing into the program folder's UserData; field sums and
 * averages; and agreement between strings read from the engine and strings formatted from the
 * value. The fixture creates a table with one filled row and one null row. blob writes bytes as a
 * hex literal in each engine's syntax. storedFile serializes a COleFile whose First text the tests
 * read back as the shown name and whose Second text they read back as the name of the stored file.
 */
#include "core/base64.h"
#include "core/date_text.h"
#include "core/object_encoding.h"
#include "core/ole_file.h"
#include "data/ado_recordset.h"
#include "database_fixture.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

using vesk::test::DatabaseTest;

QByteArray storedFile(const QString &first, const QString &second)
{
    COleFile file;
    file.First = first;
    file.Second = second;
    return ObjectToBytes(&file);
}

class AdoRecordsetTextTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(pick("create table shown(i int, s smallint, b bigint, r Double, n numeric(10,3), m Currency, "
                  "d DateTime, f bit, t Text(20), navigate LongBinary, doc LongBinary)",
                  "create table shown(i int, s smallint, b bigint, r double precision, n numeric(10,3), m money, "
                  "d timestamp, f boolean, t varchar(20), navigate bytea, doc bytea)"));
        exec(QStringLiteral("insert into shown values(-7, 12, 5000000000, 2.71828, 12.345, %1, "
                            "'2013-03-05 14:07:09', %2, '汉字', %3, %4)")
                 .arg(pick("1234.5678", "'1234.5678'"), pick("1", "true"), blob(design), blob(attachment)));
        exec(QStringLiteral("insert into shown(i) values(null)"));
    }

    QString blob(const QByteArray &bytes) const
    {
        // The bytes are written as hex so that a zero byte or a byte above 127 survives the SQL
        // text on both engines.
        const QString hex = QString::fromLatin1(bytes.toHex());
        return onPostgres() ? QStringLiteral("decode('%1','hex')").arg(hex) : QStringLiteral("X'%1'").arg(hex);
    }

    // The length is given explicitly because the bytes contain a zero, which would otherwise end
    // the array early.
    const QByteArray design = QByteArray("\x01\x02\x00\xff design bytes", 17);
    const QByteArray attachment = storedFile(QStringLiteral("合同.docx"), QStringLiteral("20130305140709123.docx"));
};
VESK_DATABASE_TEST_SUITE(AdoRecordsetTextTest);

// In the cases, precision sets the decimals for reals, numerics and money, and mode picks date
// only (0), date and time (1), time only (2) or nothing (3). A precision of 0 rounds 2.71828 to
// "3". A precision of 16 or -1 falls back to two decimals.
TEST_P(AdoRecordsetTextTest, EachTypeHasItsText)
{
    CADORecordset rs(db);
    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select * from shown where i is not null")));
    const struct {
        const char *field;
        int precision;
        int mode;
        const char *text;
    } cases[] = {
        {"i", 2, 1, "-7"},
        {"s", 2, 1, "12"},
        {"b", 2, 1, "5000000000"}, // whole, not cut to 32 bits
        {"r", 2, 1, "2.72"},
        {"r", 6, 1, "2.718280"},
        {"r", 0, 1, "3"},
        {"r", 16, 1, "2.72"},
        {"r", -1, 1, "2.72"},
        {"n", 4, 1, "12.3450"},
        {"m", 2, 1, "1234.57"},
        {"m", 4, 1, onPostgres() ? "1234.5700" : "1234.5678"}, // money keeps two decimals
        {"d", 2, 0, "2013-03-05"},
        {"d", 2, 1, "2013-03-05 14:07:09"},
        {"d", 2, 2, "14:07:09"},
        {"d", 2, 3, ""},
        {"f", 2, 1, "-1"},
        {"t", 2, 1, "汉字"},
        {"missing", 2, 1, ""},
    };
    for (const auto &c : cases) {
        const QString field = QString::fromUtf8(c.field);
        EXPECT_EQ(rs.GetFieldText(field, c.precision, c.mode), QString::fromUtf8(c.text))
            << c.field << " precision " << c.precision << " mode " << c.mode;
        // GetFieldDisplayText is expected to give the same texts as GetFieldText for every one of
        // these plain types.
        EXPECT_EQ(rs.GetFieldDisplayText(field, c.precision, c.mode), QString::fromUtf8(c.text)) << c.field;
    }
    // By index the same texts, and nothing past the last column.
    EXPECT_EQ(rs.GetFieldTextAt(3, 6, 1), QStringLiteral("2.718280"));
    EXPECT_EQ(rs.GetFieldDisplayTextAt(6, 6, 1), QStringLiteral("2013-03-05 14:07:09"));
    // The table has 11 columns (indices 0 to 10), so index 11 gives an empty text and leaves a
    // provider code in the error text.
    EXPECT_EQ(rs.GetFieldTextAt(11, 6, 1), QString());
    EXPECT_TRUE(rs.GetLastErrorText().contains(QStringLiteral("Code = 800a0cc1"))) << qPrintable(rs.GetLastErrorText());

    // Nulls: numbers read as zero, everything else as an empty text.
    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select * from shown where i is null")));
    const struct {
        const char *field;
        const char *text;
    } nulls[] = {{"i", "0"}, {"s", "0"}, {"b", "0"},  {"r", "0.00"}, {"n", "0.00"}, {"m", "0.00"},
                 {"d", ""},  {"f", "0"}, {"t", ""},   {"navigate", ""}, {"doc", ""}};
    for (const auto &c : nulls) {
        EXPECT_EQ(rs.GetFieldText(QString::fromUtf8(c.field), 2, 1), QString::fromUtf8(c.text)) << c.field;
        EXPECT_EQ(rs.GetFieldDisplayText(QString::fromUtf8(c.field), 2, 1), QString::fromUtf8(c.text)) << c.field;
    }
}

TEST_P(AdoRecordsetTextTest, LongBinaryValuesByColumnAndMode)
{
    // The scope provides a program folder, whose UserData subfolder receives the file that the
    // attachment record names.
    vesk::test::ProgramFolderScope folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("UserData")));
    static const char stored[] = "PK\x03\x04 the stored document";
    // The length drops the array's closing zero, so the file holds exactly the visible bytes.
    const QByteArray content(stored, sizeof stored - 1);
    {
        QFile f(folder.file(QStringLiteral("UserData/20130305140709123.docx")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    CADORecordset rs(db);
    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select navigate, doc, navigate as other from shown where i=-7")));

    // A design column is Base64 whatever the mode; the same bytes elsewhere hold no file record.
    for (int mode : {0, 1, 2})
        EXPECT_EQ(rs.GetFieldText(QStringLiteral("NAVIGATE"), 6, mode), BytesToBase64(design)) << mode;
    EXPECT_EQ(rs.GetFieldText(QStringLiteral("other"), 6, 0), QString());
    EXPECT_EQ(rs.GetFieldText(QStringLiteral("other"), 6, 1), QString());
    EXPECT_EQ(rs.GetFieldDisplayText(QStringLiteral("navigate"), 6, 1), QString());

    // A stored file record: nothing, its name, or the stored file.
    EXPECT_EQ(rs.GetFieldText(QStringLiteral("doc"), 6, 0), QString());
    EXPECT_EQ(rs.GetFieldText(QStringLiteral("doc"), 6, 1), QStringLiteral("合同.docx"));
    EXPECT_EQ(rs.GetFieldText(QStringLiteral("doc"), 6, 2), BytesToBase64(content));
    EXPECT_EQ(rs.GetFieldTextAt(1, 6, 2), BytesToBase64(content));
    // In mode 2 the display text joins the record's shown name and its stored name with a colon,
    // rather than giving the file's contents.
    EXPECT_EQ(rs.GetFieldDisplayText(QStringLiteral("doc"), 6, 2), QStringLiteral("合同.docx:20130305140709123.docx"));

    // A missing file gives nothing in mode 2 and still the name in mode 1;
    // a record naming a path outside "UserData" reads no file.
    QFile secret(folder.file(QStringLiteral("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("not for replies");
    secret.close();
    // Each stored name is written into the doc record, and the recordset re-runs its stored query
    // through an empty text to see the change.
    for (const char *stored : {"gone.docx", "../secret.txt", "..\\secret.txt", "UserData/../secret.txt"}) {
        exec(QStringLiteral("update shown set doc=%1 where i=-7")
                 .arg(blob(storedFile(QStringLiteral("x.txt"), QString::fromUtf8(stored)))));
        VESK_DB_ASSERT(rs, OpenQuery(QString()));
        EXPECT_EQ(rs.GetFieldText(QStringLiteral("doc"), 6, 2), QString()) << stored;
        EXPECT_EQ(rs.GetFieldText(QStringLiteral("doc"), 6, 1), QStringLiteral("x.txt")) << stored;
    }
}

TEST_P(AdoRecordsetTextTest, SumsAndAverages)
{
    exec(pick("create table totals(k int, s smallint, r Double, m Currency, t Text(10))",
              "create table totals(k int, s smallint, r double precision, m money, t varchar(10))"));
    exec(QStringLiteral("insert into totals values(1, 1, 1.5, 2.25, 'a')\r\ngo\r\n"
                        "insert into totals values(2, 2, 1.5, 3.5, 'b')\r\ngo\r\n"
                        "insert into totals(k) values(null)"));
    CADORecordset rs(db);
    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select * from totals")));
    // The cursor is moved off the first record first, so the later checks can show that summing
    // returns it to the start.
    rs.MoveNext();
    // The null row adds nothing: k sums 1+2 = 3, r sums 1.5+1.5 = 3.000, and m sums 2.25+3.5 =
    // 5.75.
    EXPECT_EQ(rs.SumField(QStringLiteral("k"), 2), QStringLiteral("3"));
    EXPECT_EQ(rs.SumField(QStringLiteral("S"), 2), QStringLiteral("3"));
    EXPECT_EQ(rs.SumField(QStringLiteral("r"), 3), QStringLiteral("3.000"));
    EXPECT_EQ(rs.SumField(QStringLiteral("m"), 2), QStringLiteral("5.75"));
    // Every record counts in the average, also the empty one; integers divide as integers.
    EXPECT_EQ(rs.AverageField(QStringLiteral("k"), 2), QStringLiteral("1"));
    EXPECT_EQ(rs.AverageField(QStringLiteral("r"), 2), QStringLiteral("1.00"));
    EXPECT_EQ(rs.AverageField(QStringLiteral("m"), 4), QStringLiteral("1.9167"));
    // Texts have no total, a missing field neither; the cursor is back on the first record.
    rs.MoveNext();
    EXPECT_EQ(rs.SumField(QStringLiteral("t"), 2), QString());
    EXPECT_EQ(rs.AverageField(QStringLiteral("t"), 2), QString());
    EXPECT_EQ(rs.SumField(QStringLiteral("missing"), 2), QString());
    EXPECT_FALSE(rs.IsBof());
    int k = 0;
    ASSERT_TRUE(rs.GetFieldInt(0, k));
    EXPECT_EQ(k, 1);

    // Totals of big columns do not wrap at 32 bits.
    exec(QStringLiteral("insert into totals(k) values(2147483647)\r\ngo\r\ninsert into totals(k) values(2147483647)"));
    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select k from totals where k > 100")));
    // 2 × 2147483647 = 4294967294, which exceeds the 32-bit range.
    EXPECT_EQ(rs.SumField(QStringLiteral("k"), 0), QStringLiteral("4294967294"));

    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select * from totals where 1=2")));
    // With no rows, the sum is "0" while the average is an empty text, since there is nothing to
    // divide by.
    EXPECT_EQ(rs.SumField(QStringLiteral("k"), 2), QStringLiteral("0"));
    EXPECT_EQ(rs.AverageField(QStringLiteral("k"), 2), QString());
    rs.Close();
    // A closed recordset gives no sum.
    EXPECT_EQ(rs.SumField(QStringLiteral("k"), 2), QString());
}

// The text a field's value gives as a string (the way GetFieldString makes it
// when it has to go through the value).
QString valueText(const platform::db::Value &v)
{
    using platform::db::VarType;
    // Empty and null give an empty text, dates go through FormatOleDate of their day number, and
    // strings are returned as they are. Every other type is printed as an integer, which fits the
    // integer and date columns of the table below.
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
        return QString();
    case VarType::Date:
        return FormatOleDate(v.real());
    case VarType::BStr:
        return v.text();
    default:
        return QString::number(v.integer());
    }
}

// Fields are read as the engine's own text where that is the value's text:
// the same texts, at the edges of each kind, and the edited value during and
// after an edit of the row.
TEST_P(AdoRecordsetTextTest, StringsReadAsTheEngineGaveThemMatchTheirValues)
{
    exec(pick("create table plain(k int primary key, i int, b bigint, s smallint, t Text(20), c Text(5), d DateTime)",
              "create table plain(k int primary key, i int, b bigint, s smallint, t varchar(20), c char(5), d timestamp)"));
    // The rows sit at the edges of each kind: the smallest and largest int, smallint and
    // near-extreme bigint values, text with surrounding spaces, an empty text, Han characters,
    // short and full char(5) values, years 1000, 9999 and 0999, a leap day, half a second,
    // 1899-12-30 and null dates.
    exec(QStringLiteral(
        "insert into plain values(1, -2147483648, -9223372036854775807, -32768, ' spaced ', 'ab', '1000-01-01 00:00:00')\r\ngo\r\n"
        "insert into plain values(2, 2147483647, 9223372036854775807, 32767, '', 'abcde', '9999-12-31 23:59:59')\r\ngo\r\n"
        "insert into plain values(3, 0, 0, 0, '汉字', null, '2000-02-29 12:00:01')\r\ngo\r\n"
        "insert into plain values(4, null, null, null, null, null, '2013-03-05 14:07:09.5')\r\ngo\r\n"
        "insert into plain values(5, 1, 1, 1, 'x', 'x', '0999-06-15 08:30:00')\r\ngo\r\n"
        "insert into plain values(6, 1, 1, 1, 'x', 'x', '1899-12-30 00:00:00')\r\ngo\r\n"
        "insert into plain values(7, 1, 1, 1, 'x', 'x', null)"));
    CADORecordset rs(db);
    VESK_DB_ASSERT(rs, OpenQuery(QStringLiteral("select * from plain order by k")));
    ASSERT_EQ(rs.GetRecordCount(), 7);
    int rows = 0;
    for (; !rs.IsEof(); rs.MoveNext(), ++rows) {
        for (int i = 0; i < rs.GetFieldCount(); ++i) {
            platform::db::Value value;
            ASSERT_TRUE(rs.GetFieldValue(i, &value));
            QString byIndex, byName;
            ASSERT_TRUE(rs.GetFieldString(i, byIndex));
            ASSERT_TRUE(rs.GetFieldString(rs.GetFieldName(i), byName));
            // The text read by index must equal the text built from the value itself, and the text
            // read by name must equal the text read by index.
            EXPECT_EQ(byIndex, valueText(value)) << "row " << rows << " field " << i;
            EXPECT_EQ(byName, byIndex) << "row " << rows << " field " << i;
        }
        // Another date format goes through the value.
        QString dateOnly;
        // DateOnlyFormat is not the default format, so this read goes through the value. A
        // non-date value, such as the null in row 7, gives an empty text.
        ASSERT_TRUE(rs.GetFieldString(6, dateOnly, DateOnlyFormat()));
        platform::db::Value date;
        ASSERT_TRUE(rs.GetFieldValue(6, &date));
        EXPECT_EQ(dateOnly, date.type() == platform::db::VarType::Date ? FormatOleDate(date.real(), DateOnlyFormat())
                                                                         : QString());
    }
    EXPECT_EQ(rows, 7);

    // An edit of the row shows its own values, pending and after the update.
    rs.MoveFirst();
    QString text;
    // Edit mode is set directly before the setters, so the pending values are what the getters
    // read back.
    rs.EditMode = CADORecordset::EditInProgress;
    VESK_DB_ASSERT(rs, SetFieldString(QStringLiteral("t"), QStringLiteral("changed")));
    VESK_DB_ASSERT(rs, SetFieldInt(QStringLiteral("i"), 5));
    // Before Update, both the string read by index and the one by name show the pending values.
    ASSERT_TRUE(rs.GetFieldString(4, text));
    EXPECT_EQ(text, QStringLiteral("changed"));
    ASSERT_TRUE(rs.GetFieldString(QStringLiteral("i"), text));
    EXPECT_EQ(text, QStringLiteral("5"));
    VESK_DB_ASSERT(rs, Update());
    ASSERT_TRUE(rs.GetFieldString(4, text));
    EXPECT_EQ(text, QStringLiteral("changed"));
    rs.MoveNext();
    rs.EditMode = CADORecordset::EditInProgress;
    VESK_DB_ASSERT(rs, SetFieldString(QStringLiteral("t"), QStringLiteral("dropped")));
    // CancelUpdate discards the pending text, so row 2 shows its stored empty string again.
    rs.CancelUpdate();
    ASSERT_TRUE(rs.GetFieldString(4, text));
    EXPECT_EQ(text, QString()); // row 2's own empty text
    rs.MoveFirst();
    // Returning to row 1 shows that the update of i to 5 was kept.
    ASSERT_TRUE(rs.GetFieldString(1, text));
    EXPECT_EQ(text, QStringLiteral("5"));
}

} // namespace
