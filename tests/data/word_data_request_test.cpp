/*
 * Tests the request that fills a Word panel's data from a description of nested GRID elements,
 * each with a query, key filters, relations to its parent row and FIELDSET formulas. SetUp creates
 * and fills two tables. wordData sends a description as the TableName of a WordOutputData request.
 * Outline parses the reply's Text2 from its WORD element, and WriteGrids walks the GRID, ROW, COL
 * and CTRL elements recursively into an indented outline that each test compares line by line.
 * WordRowCondition, which builds the single-column condition behind a key filter, is also tested
 * directly without a database.
 */
#include "core/request_command.h"
#include "core/xml_doc.h"
#include "data/word_data_request.h"
#include "data_service_fixture.h"

#include <QStringList>

namespace {

using vesk::test::DataServiceTest;

// Orders with their lines; the Word data of a panel is asked for by grids.
class WordDataTest : public DataServiceTest {
protected:
    void SetUp() override
    {
        DataServiceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The two scripts create the same schema with different type names, and pick receives
        // both.
        exec(pick("create table orders(ID int, No Text(20), Customer Text(40), Amount Double, Made DateTime)\r\ngo\r\n"
                  "create table lines(OrderID int, OrderNo Text(20), Goods Text(40), Qty int)",
                  "create table orders(ID int, No varchar(20), Customer varchar(40), Amount double precision, "
                  "Made timestamp)\r\ngo\r\n"
                  "create table lines(OrderID int, OrderNo varchar(20), Goods varchar(40), Qty int)"));
        // The apostrophe and ampersand in the first customer exercise quoting and XML escaping.
        // The last line has OrderID 2 but OrderNo A-9, so a relation on both columns leaves it out
        // of order A-2.
        exec("insert into orders values(1,'A-1','O''Brien & Co',12.5,'2013-03-05 10:20:30')\r\ngo\r\n"
             "insert into orders values(2,'A-2','Li',7,'2013-04-01 00:00:00')\r\ngo\r\n"
             "insert into lines values(1,'A-1','pen',3)\r\ngo\r\n"
             "insert into lines values(1,'A-1','ink',1)\r\ngo\r\n"
             "insert into lines values(1,'A-1','pad',2)\r\ngo\r\n"
             "insert into lines values(2,'A-2','cup',6)\r\ngo\r\n"
             "insert into lines values(2,'A-9','lid',6)");
    }

    std::unique_ptr<CGetData> wordData(const QString &description)
    {
        // The description travels in TableName, not in XmlData.
        CSendData r = request(RequestCommand::WordOutputData);
        r.TableName = description;
        return send(r);
    }
};
VESK_DATABASE_TEST_SUITE(WordDataTest);

// The "GRID" elements under the current element, one line each:
//   GRID FIELD=.. DOT=.. SPLIT=.. RCNT=..
//     ROW col=value col=value
//       GRID ...
// An attribute that is missing or empty is left out.
void WriteGrids(CXmlDoc &doc, int depth, QStringList &out)
{
    // Two spaces per depth. A nested grid is written at depth + 2, so it sits two spaces deeper
    // than the ROW that holds it.
    const QString indent(depth * 2, u' ');
    // Each successful call moves to the next GRID sibling under the current element, so the loop
    // visits every top-level grid in document order.
    while (doc.FindChildElement(QStringLiteral("GRID"))) {
        QString line = indent + "GRID";
        // The attributes appear in a fixed order. CTRL, Related, Key and Val are never echoed, so
        // the outline compares only these four.
        for (const char *attribute : {"FIELD", "DOT", "SPLIT", "RCNT"}) {
            const QString value = doc.GetChildAttribute(attribute);
            if (!value.isEmpty())
                line += QStringLiteral(" %1=%2").arg(attribute, value);
        }
        out << line;
        // The GRID must be entered so that the ROW search runs among its children; the
        // LeaveElement at the end of the loop returns to the grid's siblings.
        doc.EnterElement();
        while (doc.FindChildElement(QStringLiteral("ROW"))) {
            doc.EnterElement();
            QString row = indent + "  ROW";
            // Only the first COL child is read. Each element inside it contributes its tag name
            // and text, in document order.
            if (doc.FindChildElement(QStringLiteral("COL"))) {
                doc.EnterElement();
                while (doc.FindChildElement())
                    row += QStringLiteral(" %1=%2").arg(doc.GetTagNameAt(doc.ChildPos()), doc.GetChildText());
                doc.LeaveElement();
            }
            out << row;
            // A row's nested grids live under its CTRL element. They are written by recursion and
            // then left, so the search for the next ROW resumes at the right level.
            if (doc.FindChildElement(QStringLiteral("CTRL"))) {
                doc.EnterElement();
                WriteGrids(doc, depth + 2, out);
                doc.LeaveElement();
            }
            doc.LeaveElement();
        }
        doc.LeaveElement();
    }
}

QStringList Outline(const CGetData &reply)
{
    CXmlDoc doc;
    // On a parse failure or a missing WORD element, the raw text is returned as a one-line outline
    // so the failing comparison shows it.
    if (!doc.SetDocText(reply.Text2) || !doc.FindElement(QStringLiteral("WORD")))
        return {"not a WORD document: " + reply.Text2};
    QStringList out;
    WriteGrids(doc, 0, out);
    return out;
}

TEST_P(WordDataTest, NestedGridsAreFilledOncePerParentRow)
{
    // The inner grid is related on both ID=OrderID and No=OrderNo and is sorted by Goods. The
    // second top-level grid has no relation and so sees every line.
    const auto reply = wordData(
        "<W><GRID FIELD=\"No;Customer;Amount;Made:date\" CTRL=\"select * from orders order by ID\" DOT=\",\" SPLIT=\"|\">"
        "<GRID FIELD=\"Goods;Qty\" CTRL=\"select * from lines order by Goods\" Related=\"ID=OrderID;No=OrderNo\" "
        "DOT=\"d\" SPLIT=\"s\"/>"
        "</GRID><GRID FIELD=\"Goods\" CTRL=\"select * from lines\"/></W>");
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    // The Made:date field is written as a date only. Order A-2's inner grid holds cup but not lid,
    // because lid's OrderNo differs. The unrelated grid counts all five lines.
    EXPECT_EQ(Outline(*reply), QStringList({
                                   "GRID FIELD=No;Customer;Amount;Made:date DOT=, SPLIT=| RCNT=2",
                                   "  ROW No=A-1 Customer=O'Brien & Co Amount=12.50 Made=2013-03-05",
                                   "    GRID FIELD=Goods;Qty DOT=d SPLIT=s RCNT=3",
                                   "      ROW Goods=ink Qty=1",
                                   "      ROW Goods=pad Qty=2",
                                   "      ROW Goods=pen Qty=3",
                                   "  ROW No=A-2 Customer=Li Amount=7.00 Made=2013-04-01",
                                   "    GRID FIELD=Goods;Qty DOT=d SPLIT=s RCNT=1",
                                   "      ROW Goods=cup Qty=6",
                                   "GRID FIELD=Goods RCNT=5",
                                   "  ROW Goods=pen",
                                   "  ROW Goods=ink",
                                   "  ROW Goods=pad",
                                   "  ROW Goods=cup",
                                   "  ROW Goods=lid",
                               }))
        << qPrintable(reply->Text2);
}

TEST_P(WordDataTest, KeyAndValueSelectTheRowsAsTheKeyColumnReadsThem)
{
    // Each case filters the orders by one Key and Val pair. rcnt is the expected RCNT, and also
    // the expected number of rows.
    const struct {
        const char *key;
        const char *value;
        const char *rcnt; // empty: the grid stays an empty element
    } cases[] = {
        {"ID", "2", "1"},
        {"id", "1", "1"},
        {"No", "A-2", "1"},
        {"Customer", "O'Brien & Co", "1"},
        {"Customer", "o'brien & co", "1"},
        {"Made", "2013-04-01 00:00:00", "1"},
        {"Amount", "12.5", "1"},
        {"Missing", "1", "2"}, // a key the query does not return filters nothing
        {"", "", "2"},
        {"ID", "1 or ID=2", ""},
        {"ID", "", ""},
        {"No", "A-1' or No<>'", "0"},
    };
    for (const auto &c : cases) {
        const QString description =
            QStringLiteral("<W><GRID FIELD=\"No\" CTRL=\"select * from orders\" Key=\"%1\" Val=\"%2\"/></W>")
                .arg(CXmlDoc::EscapeText(QString::fromUtf8(c.key), true),
                     CXmlDoc::EscapeText(QString::fromUtf8(c.value), true));
        const auto reply = wordData(description);
        ASSERT_EQ(reply->Status, 1) << c.key << "=" << c.value;
        const QStringList outline = Outline(*reply);
        ASSERT_FALSE(outline.isEmpty()) << qPrintable(reply->Text2);
        // An empty rcnt means the header must carry no RCNT at all.
        const QString expected = *c.rcnt ? QStringLiteral("GRID FIELD=No RCNT=") + c.rcnt : QStringLiteral("GRID FIELD=No");
        EXPECT_EQ(outline.first(), expected) << c.key << "=" << c.value << "\n" << qPrintable(reply->Text2);
        const QString rcnt = QString::fromUtf8(c.rcnt);
        // The outline holds one header line plus one line per row.
        EXPECT_EQ(outline.size() - 1, rcnt.isEmpty() ? 0 : rcnt.toInt()) << c.key << "=" << c.value;
    }
}

TEST(WordRowConditionTest, QuotesTextAndDatesAndTakesOnlyNumbersBare)
{
    // A type code that WordRowCondition treats as numeric takes a value bare only when the whole
    // value is a number, exponent and sign included. Under the other codes shown here, the value
    // is quoted and its apostrophes are doubled.
    EXPECT_EQ(WordRowCondition("ID", 3, "12"), "ID=12");
    EXPECT_EQ(WordRowCondition("Price", 5, "-1.5e3"), "Price=-1.5e3");
    EXPECT_EQ(WordRowCondition("Name", 202, "12"), "Name='12'");
    EXPECT_EQ(WordRowCondition("Name", 200, "O'Brien"), "Name='O''Brien'");
    EXPECT_EQ(WordRowCondition("Made", 135, "2013-03-05"), "Made='2013-03-05'");
    // A numeric column with trailing text, an empty value, or a column name that is not a single
    // word all yield std::nullopt instead of a condition.
    EXPECT_EQ(WordRowCondition("ID", 3, "12 or 1=1"), std::nullopt);
    EXPECT_EQ(WordRowCondition("ID", 3, ""), std::nullopt);
    EXPECT_EQ(WordRowCondition("ID or 1", 202, "x"), std::nullopt);
}

TEST_P(WordDataTest, FormulasComputeColumnsWithTheRowsValuesAsLiterals)
{
    // Each FIELDSET child names a column and holds a formula. Each "?Name" is replaced by that
    // row's value as a literal before the formula runs.
    const auto reply = wordData(
        "<W><FIELDSET><Amount>?Amount * 2</Amount><Customer>'?Customer'.length + ':' + \"?Customer\"</Customer>"
        "<No>?No + 1</No><Made>?Missing + 1</Made></FIELDSET>"
        "<GRID FIELD=\"No;Customer;Amount;Made\" CTRL=\"select * from orders\" Key=\"ID\" Val=\"1\">"
        "<GRID FIELD=\"Goods;Qty;OrderID\" CTRL=\"select * from lines\" Key=\"Goods\" Val=\"cup\">"
        "<FIELDSET><Qty>?Qty > 5 ? 'many' : 'few'</Qty><OrderID>?OrderID * ?Qty</OrderID></FIELDSET></GRID>"
        "</GRID></W>");
    ASSERT_EQ(reply->Status, 1);
    // Amount is 12.5 * 2 = 25. The quoted customer's length is 12, so Customer becomes "12:O'Brien
    // & Co". "A-1 + 1" and the unknown ?Missing leave No and Made as stored. Made shows as a date
    // with no :date suffix.
    EXPECT_EQ(Outline(*reply), QStringList({
                                   "GRID FIELD=No;Customer;Amount;Made RCNT=1",
                                   // A text where only a number may stand, and a column the row lacks,
                                   // leave the column's own value.
                                   "  ROW No=A-1 Customer=12:O'Brien & Co Amount=25 Made=2013-03-05",
                                   "    GRID FIELD=Goods;Qty;OrderID RCNT=1",
                                   // A "?" that no name follows is the formula's own: the
                                   // conditional operator runs. A formula fills only its own
                                   // column's words: with another column's left it does not
                                   // run, and the column's own value stays.
                                   "      ROW Goods=cup Qty=many OrderID=2",
                               }))
        << qPrintable(reply->Text2);
}

TEST_P(WordDataTest, GridsWhoseRowsCannotBeSelectedStayEmpty)
{
    // An unknown control, a relation on a column the parent lacks, a relation pairing a text
    // column with a number, and a relation with trailing SQL each leave their grid as a bare
    // element.
    const auto reply = wordData(
        "<W><GRID FIELD=\"No\" CTRL=\"no_such_control\"/>"
        "<GRID FIELD=\"No\" CTRL=\"select * from orders where ID=1\">"
        "<GRID FIELD=\"Goods\" CTRL=\"select * from lines\" Related=\"Nope=OrderID\"/>"
        "<GRID FIELD=\"Goods\" CTRL=\"select * from lines\" Related=\"Customer=OrderID\"/>"
        "<GRID FIELD=\"Goods\" CTRL=\"select * from lines\" Related=\"ID=OrderID or 1=1\"/>"
        "</GRID></W>");
    ASSERT_EQ(reply->Status, 1);
    EXPECT_EQ(Outline(*reply), QStringList({
                                   "GRID FIELD=No",
                                   "GRID FIELD=No RCNT=1",
                                   "  ROW No=A-1",
                                   "    GRID FIELD=Goods",
                                   "    GRID FIELD=Goods",
                                   "    GRID FIELD=Goods",
                               }))
        << qPrintable(reply->Text2);

    // An empty description, unbalanced XML and a document with two roots each fail with status 0
    // and no Text2.
    for (const char *malformed : {"", "<W><GRID></W>", "<A/><B/>"}) {
        const auto bad = wordData(malformed);
        EXPECT_EQ(bad->Status, 0) << malformed;
        EXPECT_TRUE(bad->Text2.isEmpty()) << malformed;
    }
}

// A panel's own query comes as the panel holds it, "Filter()" and all: it
// reads "(1=1)" outside literals, as in every query of the executor. A
// statement that fails, at any depth, fails the reply with the engine's words.
TEST_P(WordDataTest, APanelsQueryFindsItsRowAndAFailingStatementIsRefused)
{
    // The &lt;&gt; is the XML escape for <>. Filter() inside the quoted literal stays text, while
    // the bare one becomes (1=1).
    const auto reply = wordData("<W><GRID FIELD=\"No;Customer\" "
                                "CTRL=\"select * from orders where Filter() and Customer&lt;&gt;'Filter()'\" "
                                "Key=\"ID\" Val=\"2\"/></W>");
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(Outline(*reply), QStringList({"GRID FIELD=No;Customer RCNT=1", "  ROW No=A-2 Customer=Li"}))
        << qPrintable(reply->Text2);

    // One statement fails at the top level and one inside a nested grid; both must refuse the
    // whole reply and name the table in the message.
    for (const char *failing : {"<W><GRID FIELD=\"No\" CTRL=\"select * from no_such_table\"/></W>",
                                "<W><GRID FIELD=\"No\" CTRL=\"select * from orders\">"
                                "<GRID FIELD=\"Goods\" CTRL=\"select * from no_such_lines\" Related=\"ID=OrderID\"/>"
                                "</GRID></W>"}) {
        const auto refused = wordData(failing);
        EXPECT_EQ(refused->Status, 0) << failing;
        EXPECT_TRUE(refused->Message.contains(QStringLiteral("no_such"))) << qPrintable(refused->Message);
        EXPECT_TRUE(refused->Text2.isEmpty()) << failing;
    }
}

// Grids nest at most 64 deep; each sees the formulas of the nearest FIELDSET
// around it, an inner one hiding an outer one for its own grids only. A
// deeper description is refused with a message.
TEST_P(WordDataTest, GridsNestAtMostSixtyFourDeepUnderTheNearestFormulas)
{
    // Builds depth nested grids that each select order 1. The second grid also carries its own
    // FIELDSET, which prefixes "i" instead of "d".
    const auto nested = [](int depth) {
        QString description = QStringLiteral("<W><FIELDSET><No>'d' + '?No'</No></FIELDSET>");
        for (int level = 1; level <= depth; ++level) {
            description += QStringLiteral("<GRID FIELD=\"No\" CTRL=\"select * from orders where ID=1\">");
            if (level == 2)
                description += QStringLiteral("<FIELDSET><No>'i' + '?No'</No></FIELDSET>");
        }
        // The closing tags are appended once for every opened grid, so the document stays balanced
        // at any depth.
        return description + QStringLiteral("</GRID>").repeated(depth) + QStringLiteral("</W>");
    };
    const auto deepest = wordData(nested(64));
    ASSERT_EQ(deepest->Status, 1) << qPrintable(deepest->Message);
    const QStringList outline = Outline(*deepest);
    // 64 grids each give one header line and one row line: 128 lines.
    ASSERT_EQ(outline.size(), 128) << qPrintable(deepest->Text2.left(2000));
    // The first grid sees only the outer FIELDSET.
    EXPECT_EQ(outline[1].trimmed(), QStringLiteral("ROW No=dA-1"));
    // The row of grid level L sits at index 2L - 1. From level 2 down, the nearer FIELDSET hides
    // the outer one.
    for (int level = 2; level <= 64; ++level)
        EXPECT_EQ(outline[2 * level - 1].trimmed(), QStringLiteral("ROW No=iA-1")) << level;

    const auto tooDeep = wordData(nested(65));
    EXPECT_EQ(tooDeep->Status, 0);
    // One level past 64 must fail, with a message containing this exact text.
    EXPECT_TRUE(tooDeep->Message.contains(QStringLiteral("嵌套太深"))) << qPrintable(tooDeep->Message);
    EXPECT_TRUE(tooDeep->Text2.isEmpty());
}

} // namespace
