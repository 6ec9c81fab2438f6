// The data tree's node reply read as it is written: element names escaped (and
// read back however they were escaped), a column given twice (the first child
// of a name counts, an empty one too), values with references, character data
// and comments, one column shown and kept at once, keys of number columns
// compared as the numbers they read, rows that loop, several rows of one key, a
// root key, rows that are no rows of the result, and a reply that does not read
// (the nodes stay as they were).
#include "control_test_support.h"

#include "controls/tree_ctrl_ch.h"

#include "core/get_data.h"
#include "platform/window_message.h"
#include "runtime/control_type_code.h"

#include <QTreeWidgetItem>

namespace vesk::test {
namespace {

// Each node as "key|parent key|text|extra".
QStringList NodeLines(const CTreeCtrlCh &tree)
{
    QStringList lines;
    for (const TreeNodeRecord &node : tree.Nodes)
        lines << QStringList{node.Key, node.ParentKey, node.Text, node.Extra}.join(u'|');
    return lines;
}

class TreeReplyTest : public ::testing::Test {
protected:
    // A tree of the four columns; its own query finds no server and is answered
    // here instead.
    CTreeCtrlCh *MakeTree(const QString &key, const QString &parentKey, const QString &text, const QString &extra)
    {
        CDlgFile design;
        design.ControlKind = CONTROL_TREE;
        const QStringList strings = {QStringLiteral("部门树"), QStringLiteral("select * from 部门"), QStringLiteral("部门"),
                                     QStringLiteral("组织机构"), key, parentKey, text, extra};
        for (int i = 0; i < strings.size(); ++i)
            SlotS(design, i) = strings[i];
        return CreateFromDesign<CTreeCtrlCh>(design, &parent);
    }

    static void Reply(CTreeCtrlCh *tree, const char *xml, int status = 1)
    {
        CGetData reply;
        reply.Status = status;
        reply.ResultXml = QString::fromUtf8(xml);
        platform::SendMessage(tree, WM_SOCKETRET, CTreeCtrlCh::ReplyNodes, LPARAM(&reply));
    }

    RecordingParent parent;
};

TEST_F(TreeReplyTest, NamesAndValuesAreReadAsWritten)
{
    CTreeCtrlCh *tree = MakeTree(QStringLiteral("部门 id"), QStringLiteral("上级 ID"), QStringLiteral("名称"),
                                 QStringLiteral("编码"));
    Reply(tree, "<DATA><FIELD><COL TYPE=\"3\">部门 ID</COL><COL TYPE=\"3\">上级 ID</COL><COL TYPE=\"202\">名称</COL>"
                "<COL TYPE=\"202\">编码</COL></FIELD>"
                "<ROW><部门_x0020_ID>1</部门_x0020_ID><上级_x0020_ID>0</上级_x0020_ID><名称>R&amp;D &lt;一&gt;</名称>"
                "<编码>A</编码></ROW>\n"
                "<ROW><部门_x0020_ID>2</部门_x0020_ID><上级_x0020_ID>1</上级_x0020_ID>"
                "<_x540D_称><![CDATA[<二>]]></_x540D_称><编码>B<!-- 注 --></编码></ROW>\n"
                "<ROW><上级_x0020_ID>1</上级_x0020_ID><部门_x0020_ID>3</部门_x0020_ID><名称>三</名称><名称>重复</名称>"
                "<编码/><编码>C</编码><其他>x</其他></ROW>\n"
                "<ROW><部门_x0020_ID>4</部门_x0020_ID><上级_x0020_ID>3</上级_x0020_ID><名称></名称><名称>四</名称>"
                "<部门_x0020_ID>5</部门_x0020_ID></ROW>\n"
                "</DATA>");
    EXPECT_EQ(tree->Columns, (QStringList{"部门 ID", "上级 ID", "名称", "编码"}));
    EXPECT_EQ(NodeLines(*tree), (QStringList{"1|0|R&D <一>|A", "2|1|<二>|B", "3|1|三|", "4|3||"}));
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(Shape(tree->topLevelItem(0)), (QStringList{"组织机构", "  R&D <一>", "    <二>", "    三", "      "}));
    EXPECT_EQ(tree->ItemOfKey(QStringLiteral("4"))->parent(), tree->ItemOfKey(QStringLiteral("3")));
}

TEST_F(TreeReplyTest, NumberKeysAreTheNumbersTheyRead)
{
    // One column is both the text and the value kept.
    CTreeCtrlCh *tree = MakeTree(QStringLiteral("ID"), QStringLiteral("PID"), QStringLiteral("名称"),
                                 QStringLiteral("名称"));
    Reply(tree, "<DATA><FIELD><COL TYPE=\"131\">ID</COL><COL TYPE=\"5\">PID</COL><COL TYPE=\"202\">名称</COL></FIELD>"
                "<ROW><ID>7.00</ID><PID>0.0</PID><名称>甲</名称></ROW>"
                "<ROW><ID>+8</ID><PID>7</PID><名称>乙</名称></ROW>"
                "<ROW><ID>009</ID><PID>7.000</PID><名称>丙</名称></ROW>"
                "<ROW><ID> 10 </ID><PID>8</PID><名称>丁</名称></ROW>"
                "<ROW><ID>1e1</ID><PID>009.0</PID><名称>戊</名称></ROW>"
                "<ROW><ID>-0.0</ID><PID>9</PID><名称>己</名称></ROW>"
                "<ROW><ID>20</ID><PID>-0</PID><名称>庚</名称></ROW>"
                "</DATA>");
    EXPECT_EQ(NodeLines(*tree), (QStringList{"7|0|甲|甲", "8|7|乙|乙", "9|7|丙|丙", "10|8|丁|丁", "1e1|9|戊|戊",
                                             "0|9|己|己", "20|0|庚|庚"}));
    EXPECT_EQ(Shape(tree->topLevelItem(0)),
              (QStringList{"组织机构", "  甲", "    乙", "      丁", "    丙", "      戊", "      己", "  庚"}));
    // A key of a text column stays as it is written.
    CTreeCtrlCh *codes = MakeTree(QStringLiteral("ID"), QStringLiteral("PID"), QStringLiteral("名称"),
                                  QStringLiteral("编码"));
    Reply(codes, "<DATA><FIELD><COL TYPE=\"202\">ID</COL><COL TYPE=\"202\">PID</COL><COL TYPE=\"202\">名称</COL></FIELD>"
                 "<ROW><ID>07</ID><PID>0</PID><名称>甲</名称></ROW>"
                 "<ROW><ID>7</ID><PID>07</PID><名称>乙</名称></ROW>"
                 "<ROW><ID>8</ID><PID>7.0</PID><名称>丙</名称></ROW>"
                 "</DATA>");
    EXPECT_EQ(NodeLines(*codes), (QStringList{"07|0|甲|", "7|07|乙|", "8|7.0|丙|"}));
    EXPECT_EQ(Shape(codes->topLevelItem(0)), (QStringList{"组织机构", "  甲", "    乙"}));
}

TEST_F(TreeReplyTest, LoopsKeysGivenTwiceAndTheRootKey)
{
    CTreeCtrlCh *tree = MakeTree(QStringLiteral("ID"), QStringLiteral("上级ID"), QStringLiteral("名称"),
                                 QStringLiteral("编码"));
    const char *reply = "<DATA><FIELD><COL TYPE=\"3\">ID</COL><COL TYPE=\"3\">上级ID</COL><COL TYPE=\"202\">名称</COL></FIELD>"
                        "<ROW><ID>1</ID><上级ID>0</上级ID><名称>一</名称></ROW>"
                        "<ROW><ID>2</ID><上级ID>3</上级ID><名称>二</名称></ROW>"
                        "<ROW><ID>3</ID><上级ID>2</上级ID><名称>三</名称></ROW>"
                        "<ROW><ID>4</ID><上级ID>4</上级ID><名称>四</名称></ROW>"
                        "<ROW><ID>5</ID><上级ID>4</上级ID><名称>五</名称></ROW>"
                        "<ROW><ID>6</ID><上级ID></上级ID><名称>六</名称></ROW>"
                        "<ROW><ID>7</ID><上级ID>1</上级ID><名称>七</名称></ROW>"
                        "<ROW><ID>1</ID><上级ID>0</上级ID><名称>一乙</名称></ROW>"
                        "<ROW><ID>8</ID><上级ID>7</上级ID><名称>八</名称></ROW>"
                        "<ROW><上级ID>1</上级ID><名称>无号</名称></ROW>"
                        "</DATA>";
    const struct {
        const char *root;
        QStringList shape;
    } cases[] = {
        {"", {"组织机构", "  一", "    七", "      八", "    无号", "  六", "  一乙"}},
        {"0", {"组织机构", "  一", "    七", "      八", "    无号", "  六", "  一乙"}},
        {"2", {"组织机构", "  二", "    三"}},
        {"4", {"组织机构", "  四", "    五"}},
        // A row without a key holds the rows without a parent that are not shown yet.
        {"1", {"组织机构", "  一", "    七", "      八", "    无号", "      六", "      一乙"}},
        {"99", {"组织机构"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.root);
        tree->TreeRootKey = QString::fromUtf8(c.root);
        Reply(tree, reply);
        EXPECT_EQ(tree->Nodes.size(), 10);
        EXPECT_EQ(Shape(tree->topLevelItem(0)), c.shape);
    }
}

TEST_F(TreeReplyTest, OnlyTheRowsOfTheResultAreNodesAndAnUnreadableReplyKeepsThem)
{
    CTreeCtrlCh *tree = MakeTree(QStringLiteral("ID"), QStringLiteral("上级ID"), QStringLiteral("名称"),
                                 QStringLiteral("编码"));
    Reply(tree, "<DATA><FIELD><COL TYPE=\"3\">ID</COL><COL TYPE=\"3\">上级ID</COL><COL TYPE=\"202\">名称</COL></FIELD>"
                "<ROW><ID>1</ID><上级ID>0</上级ID><名称>一</名称></ROW>"
                "<TOTAL><ROW><ID>2</ID><上级ID>1</上级ID><名称>二</名称></ROW></TOTAL>"
                "<row><ID>3</ID><上级ID>1</上级ID><名称>三</名称></row>"
                "<ROW ID=\"9\"><ID>4</ID><上级ID>1</上级ID><名称>四</名称><ROW><ID>5</ID></ROW></ROW>"
                "</DATA>");
    const QStringList nodes{"1|0|一|", "4|1|四|"};
    const QStringList shape{"组织机构", "  一", "    四"};
    EXPECT_EQ(NodeLines(*tree), nodes);
    EXPECT_EQ(Shape(tree->topLevelItem(0)), shape);
    for (const char *unread : {"<DATA><ROW><ID>5</ID><上级ID>0</上级ID></ROW>", "<DATA/><DATA/>", "", "<ROW><ID>5</ID>"}) {
        SCOPED_TRACE(unread);
        Reply(tree, unread);
        EXPECT_EQ(NodeLines(*tree), nodes);
        EXPECT_EQ(tree->Columns, (QStringList{"ID", "上级ID", "名称"}));
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_EQ(Shape(tree->topLevelItem(0)), shape);
    }
    // A failed query changes nothing; a document without rows leaves no node.
    Reply(tree, "<DATA><FIELD><COL>ID</COL></FIELD><ROW><ID>7</ID></ROW></DATA>", 0);
    EXPECT_EQ(NodeLines(*tree), nodes);
    Reply(tree, "<DATA/>");
    EXPECT_TRUE(tree->Nodes.isEmpty());
    EXPECT_EQ(tree->Columns, (QStringList{"ID", "上级ID", "名称"}));
    EXPECT_EQ(Shape(tree->topLevelItem(0)), QStringList{"组织机构"});
}

} // namespace
} // namespace vesk::test
