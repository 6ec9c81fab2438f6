/*
 * Drives the SQL window through its text box and execute button and checks the result table it
 * fills. QueryExecutor answers query requests by running the SQL on the test database and building
 * the rows XML reply. SetUp installs it as the local executor in network mode 0, and TearDown puts
 * the previous executor back, so each run of the window here goes through it. A second fixture
 * points the window at the data service fixture's own service, to check columns that share a name.
 * Both fixtures stop their setup when the base database fixture is skipped or has already failed.
 */
#include "core/get_data.h"
#include "core/request_command.h"
#include "core/send_data.h"
#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "core/request_environment.h"
#include "data/sql_window.h"
#include "data_service_fixture.h"
#include "database_fixture.h"
#include "platform/control_id.h"
#include "platform/message_box_recorder.h"
#include "startup_support.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

using vesk::test::DatabaseTest;

// Answers query requests on the test's database in the rows document's shape,
// standing in for the local data service: status 1 and the rows, or status 0.
class QueryExecutor : public LocalRequestExecutor {
public:
    explicit QueryExecutor(CADOConnection &db) : db_(db) {}
    // Each request gets a fresh reply. Only Query commands are filled in, so any other command
    // comes back as a default-constructed CGetData that nothing here touches.
    std::unique_ptr<CGetData> ExecuteLocalRequest(CSendData &request) override
    {
        auto reply = std::make_unique<CGetData>();
        if (request.Command == RequestCommand::Query)
            answerQuery(db_, *reply, request);
        return reply;
    }

private:
    static void answerQuery(CADOConnection &db, CGetData &reply, CSendData &request);
    CADOConnection &db_;
};

// Builds the reply XML in two parts. A FIELD block holds one COL per column, carrying its type
// code and upper-cased name. Then each record becomes one ROW, whose child elements are named by
// the upper-cased column and hold its escaped text value.
void QueryExecutor::answerQuery(CADOConnection &db, CGetData &reply, CSendData &request)
{
    CADORecordset rows(db);
    // A query that fails to open answers status 0 with the recordset's error text and no XML. The
    // failing-statement case in the test depends on this reaching the request layer's report.
    if (!rows.OpenQuery(request.SqlText)) {
        reply.Status = 0;
        reply.Message = rows.GetLastErrorText();
        return;
    }
    QString xml = QStringLiteral("<DATA>\r\n<FIELD>\r\n");
    for (int i = 0; i < rows.GetFieldCount(); ++i)
        xml += QStringLiteral("<COL TYPE=\"%1\">%2</COL>\r\n").arg(rows.GetFieldTypeAt(i)).arg(rows.GetFieldName(i).toUpper());
    xml += QStringLiteral("</FIELD>\r\n");
    // The record-count check keeps an empty result from being walked. For a query with no rows
    // only the FIELD block is sent, which is how the window gets the headers alone.
    for (rows.MoveFirst(); rows.GetRecordCount() > 0 && !rows.IsEof(); rows.MoveNext()) {
        xml += QStringLiteral("<ROW>\r\n");
        for (int i = 0; i < rows.GetFieldCount(); ++i) {
            QString value;
            rows.GetFieldString(i, value);
            const QString name = rows.GetFieldName(i).toUpper();
            // The value is escaped so the inserted name with & and < survives as element content.
            // For 'select id, name' the first row reads <ID>1</ID> followed by <NAME> holding that
            // escaped text.
            xml += QStringLiteral("<%1>%2</%1>\r\n").arg(name, CXmlDoc::EscapeText(value, false));
        }
        xml += QStringLiteral("</ROW>\r\n");
    }
    reply.ResultXml = xml + QStringLiteral("</DATA>\r\n");
    reply.Status = 1;
}

class SqlWindowTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // With no database from the base fixture nothing below may run. TearDown then hands back
        // an empty previous executor.
        if (IsSkipped() || HasFatalFailure())
            return;
        previous = CurrentLocalExecutor();
        // Mode 0 together with the executor installed next is what routes the window's requests to
        // QueryExecutor instead of any remote service.
        SetNetworkMode(0);
        SetLocalExecutor(std::make_shared<QueryExecutor>(db));
        // The go lines split the script into its three statements. The first name mixes CJK text
        // with & and < so that escaping is checked from insert through XML to the table cell.
        exec(QStringLiteral("create table goods(id int, name varchar(20))\r\ngo\r\n"
                            "insert into goods values(1, '苹果 & <梨>')\r\ngo\r\ninsert into goods values(2, 'pear')"));
        // The window is shown before its controls are looked up by id. The ASSERT ends SetUp when
        // a control is missing, so no test dereferences a null edit or list.
        window.show();
        edit = platform::controlById<QPlainTextEdit>(&window, CSqlWindow::IDC_SQL_TEXT);
        list = platform::controlById<QTableWidget>(&window, CSqlWindow::IDC_RESULT_LIST);
        ASSERT_TRUE(edit && list);
    }
    void TearDown() override
    {
        SetLocalExecutor(previous);
        DatabaseTest::TearDown();
    }

    // Replaces the editor text and clicks execute. The tests read the table straight after this
    // returns, so the run must complete inside the click.
    void run(const QString &sql)
    {
        edit->setPlainText(sql);
        platform::controlById<QPushButton>(&window, CSqlWindow::IDC_EXECUTE)->click();
    }
    QStringList headers()
    {
        QStringList out;
        for (int i = 0; i < list->columnCount(); ++i)
            out << list->horizontalHeaderItem(i)->text();
        return out;
    }
    QStringList cells()
    {
        QStringList out;
        for (int r = 0; r < list->rowCount(); ++r)
            for (int c = 0; c < list->columnCount(); ++c)
                out << (list->item(r, c) ? list->item(r, c)->text() : QStringLiteral("<none>"));
        return out;
    }

    // The executor that was installed before SetUp. TearDown restores it so later tests keep their
    // own routing.
    std::shared_ptr<LocalRequestExecutor> previous;
    CSqlWindow window;
    QPlainTextEdit *edit = nullptr;
    QTableWidget *list = nullptr;
};
VESK_DATABASE_TEST_SUITE(SqlWindowTest);

TEST_P(SqlWindowTest, ShowsTheResultSetAndReplacesItOnEveryRun)
{
    platform::MessageBoxRecorder boxes;
    run(QStringLiteral("select id, name from goods order by id"));
    EXPECT_EQ(headers(), (QStringList{QStringLiteral("ID"), QStringLiteral("NAME")}));
    EXPECT_EQ(cells(), (QStringList{QStringLiteral("1"), QStringLiteral("苹果 & <梨>"), QStringLiteral("2"), QStringLiteral("pear")}));
    EXPECT_EQ(window.SqlText, QStringLiteral("select id, name from goods order by id"));
    vesk::test::grabToPng(&window, QStringLiteral("sql_window"));

    // No rows: the headers alone; the first run's columns are gone.
    run(QStringLiteral("select name from goods where id > 9"));
    EXPECT_EQ(headers(), QStringList{QStringLiteral("NAME")});
    EXPECT_EQ(list->rowCount(), 0);

    // A failing statement and an empty text leave the list empty; the window adds no
    // message to the request layer's report of the failure.
    for (const char *sql : {"select nothing from nowhere", ""}) {
        // Each pass first fills the list with two rows. The empty list afterwards then proves that
        // the failing or empty run cleared it, rather than leaving the list untouched.
        run(QStringLiteral("select id from goods"));
        ASSERT_EQ(list->rowCount(), 2);
        run(QString::fromUtf8(sql));
        EXPECT_EQ(list->columnCount(), 0) << sql;
        EXPECT_EQ(list->rowCount(), 0) << sql;
    }
    // Only the failing statement yields a box, and it comes from the request layer. The empty text
    // yields none, so exactly one is recorded across both passes.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("请求数据失败:\r\n"))) << qPrintable(boxes.last().text);
}

// The window on the local data service itself. Columns that share a name
// ("select a.id, b.id") each show their own value: a row's values stand in the
// order of its columns.
class SqlWindowServiceTest : public vesk::test::DataServiceTest {
protected:
    void SetUp() override
    {
        DataServiceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        previous = CurrentLocalExecutor();
        SetNetworkMode(0);
        // The service belongs to the fixture, so the shared_ptr gets a no-op deleter. It must not
        // outlive the fixture, and TearDown swaps the previous executor back before the base
        // teardown runs.
        SetLocalExecutor(std::shared_ptr<LocalRequestExecutor>(&service, [](LocalRequestExecutor *) {}));
    }
    void TearDown() override
    {
        SetLocalExecutor(previous);
        DataServiceTest::TearDown();
    }
    std::shared_ptr<LocalRequestExecutor> previous;
};
VESK_DATABASE_TEST_SUITE(SqlWindowServiceTest);

TEST_P(SqlWindowServiceTest, ColumnsThatShareANameShowTheirOwnValues)
{
    exec(QStringLiteral("create table parent(id int, name varchar(20))\r\ngo\r\ncreate table child(id int, pid int)\r\ngo\r\n"
                        "insert into parent values(1, '甲')\r\ngo\r\ninsert into child values(10, 1)\r\ngo\r\n"
                        "insert into child values(11, 1)"));
    CSqlWindow window;
    window.show();
    auto *edit = platform::controlById<QPlainTextEdit>(&window, CSqlWindow::IDC_SQL_TEXT);
    auto *list = platform::controlById<QTableWidget>(&window, CSqlWindow::IDC_RESULT_LIST);
    ASSERT_TRUE(edit && list);
    edit->setPlainText(QStringLiteral("select a.id, b.id, a.name, b.pid from parent a join child b on b.pid = a.id "
                                      "order by b.id"));
    platform::controlById<QPushButton>(&window, CSqlWindow::IDC_EXECUTE)->click();
    ASSERT_EQ(list->columnCount(), 4);
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), QStringLiteral("ID"));
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), QStringLiteral("ID"));
    QStringList cells;
    for (int r = 0; r < list->rowCount(); ++r)
        for (int c = 0; c < list->columnCount(); ++c)
            cells << (list->item(r, c) ? list->item(r, c)->text() : QStringLiteral("<none>"));
    // Rows follow b.id, giving 10 then 11, each joined to parent 1 and its name. The second column
    // shows b.id, not a repeat of a.id, which is what a lookup of row values by column name would
    // give.
    EXPECT_EQ(cells, (QStringList{"1", "10", "甲", "1", "1", "11", "甲", "1"}));
}

} // namespace
