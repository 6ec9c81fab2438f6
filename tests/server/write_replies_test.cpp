// What a network client's writes and designers are answered through the
// server: the row a write stored, a write that stands whatever its display
// asks, and the columns of a statement whose parameters are not filled.
#include "core/clear_unresolved_params.h"
#include "core/request_command.h"
#include "core/send_data.h"
#include "core/xml_doc.h"
#include "server_fixture.h"

#include <QStringList>

namespace {

using vesk::test::ServerTest;

class WriteRepliesTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // No primary key: the panel's key column is only the column it names.
        exec(QStringLiteral("create table notes(ID int, Body varchar(200), Made date, Pic %1)")
                 .arg(GetParam() == platform::db::Engine::Postgres ? QStringLiteral("bytea") : QStringLiteral("blob")));
        exec(QStringLiteral("insert into notes(ID, Body) values(1, 'first')"));
        startServer();
        useNetwork();
        logIn();
    }

    static CSendData insertNote(int id, const QString &body)
    {
        CXmlDoc doc;
        doc.AddSiblingElement(QStringLiteral("Contents"));
        doc.AddChildElement(QStringLiteral("ITEM"), QString::number(id));
        doc.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("ID"));
        doc.AddChildElement(QStringLiteral("ITEM"), body);
        doc.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("Body"));
        CSendData r = request(RequestCommand::InsertRow);
        r.TableName = QStringLiteral("notes");
        r.KeyField = QStringLiteral("ID");
        r.XmlData = doc.GetDocText();
        return r;
    }

    // The texts of one column of a rows document (or the column names, for "COL").
    static QStringList column(const QString &xml, const QString &name)
    {
        QStringList texts;
        CXmlDoc doc;
        if (!doc.SetDocText(xml))
            return texts;
        if (name == QLatin1String("COL")) {
            if (doc.FindChildElement(QStringLiteral("FIELD"))) {
                doc.EnterElement();
                while (doc.FindChildElement(QStringLiteral("COL")))
                    texts << doc.GetChildText();
            }
            return texts;
        }
        while (doc.FindChildElement(QStringLiteral("ROW"))) {
            doc.EnterElement();
            texts << (doc.FindChildElement(name) ? doc.GetChildText() : QString());
            doc.LeaveElement();
        }
        return texts;
    }
};
VESK_SERVER_TEST_SUITE(WriteRepliesTest);

// An insert whose key value another row holds answers the row it stored alone.
TEST_P(WriteRepliesTest, AnInsertAnswersTheRowItStoredWhenItsKeyRepeats)
{
    const auto reply = submit(insertNote(1, QStringLiteral("second")));
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(reply->NewKey, QStringLiteral("1"));
    EXPECT_EQ(column(reply->ResultXml, QStringLiteral("BODY")), QStringList({"second"}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from notes where ID=1")), QStringLiteral("2"));
}

// The requester's query runs again after an insert for its counts: a sort or a
// filter its rows cannot take leaves the insert stored.
TEST_P(WriteRepliesTest, ASortOrFilterTheRowsCannotTakeDoesNotUndoAnInsert)
{
    const struct {
        const char *body, *sort, *items, *free;
    } cases[] = {
        {"NoSuchColumn", "NoSuchColumn", "", ""},
        {"Pic", "Pic", "", ""},
        {"typed", "", "<Contents><ITEM KEY=\"ID\">abc</ITEM></Contents>", ""},
        {"free", "", "", "NoSuchColumn=1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        CSendData r = insertNote(2, QString::fromUtf8(c.body));
        r.SqlText = QStringLiteral("select * from notes where Filter()");
        r.Text11 = QString::fromUtf8(c.sort);
        r.Text17 = QString::fromUtf8(c.items);
        r.Text16 = QString::fromUtf8(c.free);
        const auto reply = submit(r);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from notes where Body='%1'").arg(c.body)), QStringLiteral("1"));
    }
}

// A designer lists the columns of a statement whose parameters stand in quotes
// for a number or a date, as the form fills them at run time.
TEST_P(WriteRepliesTest, ColumnsOfAStatementWithQuotedParametersAreListed)
{
    const int kind = GetParam() == platform::db::Engine::Postgres ? 1 : 0;
    for (const char *sql : {"select ID, Body from notes where ID='?编号'",
                            "select ID, Body from notes where Made>='?起始' and Made<'?截止' and Body like '%?名%'",
                            "update notes set Body='x' where ID='~编号'"}) {
        SCOPED_TRACE(sql);
        const auto reply =
            submit(request(RequestCommand::DescribeQuery, ClearUnresolvedParams(QString::fromUtf8(sql), kind)));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Status, 1) << qPrintable(reply->Message);
        if (QByteArray(sql).startsWith("select"))
            EXPECT_EQ(column(reply->ResultXml, QStringLiteral("COL")), QStringList({"ID", "BODY"}));
    }
}

// An insert whose rules stand from the insert before is made once whatever
// statement of its transaction goes first: a trigger of two statements that
// takes a number from a sequence (never given back) takes one per insert.
TEST_P(WriteRepliesTest, AnInsertWithKeptRulesTakesItsNumbersOnce)
{
    if (GetParam() != platform::db::Engine::Postgres)
        GTEST_SKIP() << "a sequence's numbers are PostgreSQL's";
    exec(QStringLiteral("create sequence note_seq"));
    exec(QStringLiteral("insert into TheTrigger(ID,CtrlName,STime,SQLText) values(7,'noteForm',0,"
                        "'insert into notes(ID,Body) values(nextval(''note_seq''),''n''); "
                        "update notes set Body=Body where 1=0')"));
    for (int id = 100; id < 103; ++id) {
        SCOPED_TRACE(id);
        CSendData r = insertNote(id, QStringLiteral("made"));
        r.Number1 = 7;
        r.FileName = QStringLiteral("noteForm");
        const auto reply = submit(r);
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    }
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(ID::text, ',' order by ID) from notes where Body='n'")),
              QStringLiteral("1,2,3"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from notes where Body='made'")), QStringLiteral("3"));
}

} // namespace
