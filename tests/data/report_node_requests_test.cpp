/*
 * Tests for the report-node requests, run against a database of model rows. `node` stores a row
 * with a type and a "ShowObject" blob, and `design` makes that blob from a serialized dialog whose
 * Name and Caption come back as ROWLISTCTRL and ATTACHLISTCTRL. `ask` sends one command for one
 * node id, and `rows` flattens the reply's Contents into comparable strings. The tests show that
 * only type-4 nodes with a readable design are listed or filled, and that a refusal differs from
 * an empty list.
 */
#include "core/dlg_file.h"
#include "core/object_encoding.h"
#include "core/request_command.h"
#include "core/xml_doc.h"
#include "data/report_node_requests.h"
#include "data_service_fixture.h"
#include "support/model_node_rows.h"

namespace {

using vesk::test::DataServiceTest;

class ReportNodeRequestsTest : public DataServiceTest {
protected:
    // Inserts through the fixture's connection; a non-empty returned string is the insert's error,
    // and the assertion stops the test with it.
    void node(int id, int parent, int type, const QString &name, const QByteArray &showObject)
    {
        const QString error = vesk::test::InsertModelNode(*db.GetConnection(), id, parent, type, name, showObject);
        ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    }

    // The root's Name becomes the reply's ROWLISTCTRL and its Caption the ATTACHLISTCTRL, so
    // design("a", "") comes back as "...|a|".
    static QByteArray design(const QString &rowList, const QString &attachList)
    {
        CDlgFile root;
        root.Name = rowList;
        root.Caption = attachList;
        root.AddChild(std::make_unique<CDlgFile>());
        return ObjectToBytes(&root);
    }

    // The node id travels in Number1; every other field is whatever `request` fills for the
    // command.
    std::unique_ptr<CGetData> ask(qint32 command, int id)
    {
        CSendData r = request(command);
        r.Number1 = id;
        return send(r);
    }

    // Each "ROW" as "ID|NODENAME|ROWLISTCTRL|ATTACHLISTCTRL".
    static QStringList rows(const QString &xml)
    {
        QStringList out;
        CXmlDoc doc;
        // EXPECT rather than ASSERT because gtest's fatal assertions need a void function; an
        // unreadable reply records a failure and returns an empty list.
        EXPECT_TRUE(doc.SetDocText(xml) && doc.FindElement(QStringLiteral("Contents"))) << qPrintable(xml);
        // Each ROW's own text is the node ID, and its three attributes follow it in the joined
        // string.
        while (doc.FindChildElement()) {
            EXPECT_EQ(doc.GetTagNameAt(doc.ChildPos()), QStringLiteral("ROW"));
            out << QStringList{doc.GetChildText(), doc.GetChildAttribute(QStringLiteral("NODENAME")),
                               doc.GetChildAttribute(QStringLiteral("ROWLISTCTRL")),
                               doc.GetChildAttribute(QStringLiteral("ATTACHLISTCTRL"))}
                       .join(u'|');
        }
        return out;
    }
};

TEST_P(ReportNodeRequestsTest, ChildrenListTheReportNodesWithADesign)
{
    // Of these six only 10 and 15 qualify: 11's blob is unreadable, 12 is type 2, 13 has no
    // design, and 14 sits under parent 2. Node 10's name holds XML-special characters and must
    // come back unchanged.
    node(10, 1, 4, QStringLiteral("销售<报表>&'"), design(QStringLiteral("订单"), QStringLiteral("明细;备注")));
    node(11, 1, 4, QStringLiteral("坏"), QByteArrayLiteral("\x01\x02\x03"));
    node(12, 1, 2, QStringLiteral("窗口"), design(QStringLiteral("x"), QStringLiteral("y")));
    node(13, 1, 4, QStringLiteral("空"), QByteArray());
    node(14, 2, 4, QStringLiteral("别处"), design(QStringLiteral("a"), QString()));
    node(15, 1, 4, QStringLiteral("第二"), design(QString(), QString()));

    // Node 15's design has empty names, so its row is "15|第二||".
    const auto reply = ask(RequestCommand::ReportNodesUnder, 1);
    ASSERT_EQ(reply->Status, 1) << qPrintable(reply->Message);
    EXPECT_EQ(rows(reply->ResultXml), (QStringList{"10|销售<报表>&'|订单|明细;备注", "15|第二||"}));

    // Only a child without a readable design: an empty list.
    node(20, 7, 4, QStringLiteral("空"), QByteArray());
    // A parent whose only child lacks a design answers success with no rows, while a parent with
    // no report child at all (99) answers Status 0.
    const auto none = ask(RequestCommand::ReportNodesUnder, 7);
    ASSERT_EQ(none->Status, 1);
    EXPECT_EQ(rows(none->ResultXml), QStringList());
    // No report child at all.
    EXPECT_EQ(ask(RequestCommand::ReportNodesUnder, 99)->Status, 0);
}

TEST_P(ReportNodeRequestsTest, OneNodeOnlyWhenItIsAReportWithADesign)
{
    node(10, 1, 4, QStringLiteral("销售"), design(QStringLiteral("订单"), QString()));
    node(11, 1, 4, QStringLiteral("坏"), QByteArrayLiteral("\x01\x02\x03"));
    node(12, 1, 2, QStringLiteral("窗口"), design(QStringLiteral("x"), QStringLiteral("y")));

    const auto reply = ask(RequestCommand::ReportNode, 10);
    ASSERT_EQ(reply->Status, 1);
    EXPECT_EQ(rows(reply->ResultXml), QStringList{"10|销售|订单|"});
    // The three refusals cover an unreadable design (11), a non-report type (12) and a missing
    // node (99); none carries any XML.
    for (int id : {11, 12, 99}) {
        const auto refused = ask(RequestCommand::ReportNode, id);
        EXPECT_EQ(refused->Status, 0) << id;
        EXPECT_TRUE(refused->ResultXml.isEmpty()) << id;
    }
}

// Without the report filling registered nothing fills a report, and the reply says so;
// nodes without a design are refused before that.
TEST_P(ReportNodeRequestsTest, FillNeedsADesignAndTheReportFilling)
{
    // The precondition makes node 10 reach the fill step and fail with a message, while 11 and 99
    // are refused earlier with an empty message.
    ASSERT_EQ(CurrentReportFiller(), nullptr);
    node(10, 1, 4, QStringLiteral("销售"), design(QStringLiteral("订单"), QString()));
    node(11, 1, 4, QStringLiteral("空"), QByteArray());
    const auto reply = ask(RequestCommand::FillReport, 10);
    EXPECT_EQ(reply->Status, 0);
    EXPECT_FALSE(reply->Message.isEmpty());
    for (int id : {11, 99}) {
        const auto refused = ask(RequestCommand::FillReport, id);
        EXPECT_EQ(refused->Status, 0);
        EXPECT_TRUE(refused->Message.isEmpty());
    }
}

VESK_DATABASE_TEST_SUITE(ReportNodeRequestsTest);

} // namespace
