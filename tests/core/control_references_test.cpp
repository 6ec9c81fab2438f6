// The names of controls in each form of design text, followed: two grids that
// trade names, a panel renamed, an edit gone. What the form can drop goes with
// the gone control (a list's item, a pair, a message or calculation for it);
// a word of a statement stays and is reported; a row's own words ("?name" of a
// tree node, a grid operation) are no control's; everything else of the text
// keeps its bytes.
#include "core/control_references.h"

#include <gtest/gtest.h>

namespace {

// The follower every case uses. Grid0 and Grid1 trade names, and Dlg0 gets a name with < and >, so
// attribute output must escape them. Edit0 is gone, 数量 is a control that keeps its name, and any
// other name belongs to no control.
NameFollow TradedGridsRenamedPanelGoneEdit(const QString &name)
{
    if (name == QLatin1String("Grid0"))
        return NameFollow::renamed(QStringLiteral("Grid1"));
    if (name == QLatin1String("Grid1"))
        return NameFollow::renamed(QStringLiteral("Grid0"));
    if (name == QLatin1String("Dlg0"))
        return NameFollow::renamed(QStringLiteral("货品<单>"));
    if (name == QLatin1String("Edit0"))
        return NameFollow::gone(QStringLiteral("Edit0"));
    if (name == QLatin1String("数量"))
        return NameFollow::same();
    return NameFollow::none();
}

// what names the case in the trace, and followed is the exact expected text. kept lists the gone
// names left standing as statement words.
struct FollowCase {
    const char *what;
    ReferenceForm form;
    const char *text;
    const char *followed;
    QStringList kept;
};

// A trade happens at once: Grid0;Grid1 becomes Grid1;Grid0, and the two never collapse into one
// name.
TEST(ControlReferencesTest, EachFormFollowsRenamesTradesAndGoneControls)
{
    // In the Messages case, the items that Edit0 receives or that name it as their parameter go,
    // and Edit0 leaves the Grid0;Edit0 list. The type 8 item keeps ?Edit0 as a word and reports
    // it, while its value Grid1 becomes Grid0. In the calculation case, the item whose result is
    // Edit0 goes entirely, even though its body names only 数量.
    const FollowCase cases[] = {
        {"a whole name", ReferenceForm::Name, "Grid0", "Grid1", {}},
        {"a gone name empties", ReferenceForm::Name, "Edit0", "", {}},
        {"no control's name", ReferenceForm::Name, "其他", "其他", {}},
        {"a list", ReferenceForm::NameList, "Grid0;Grid1;Edit0;其他;", "Grid1;Grid0;其他;", {}},
        {"totals into controls", ReferenceForm::ColumnTargets, "数量-Edit0;金额-Grid0;无横线;-Grid1",
         "金额-Grid1;无横线;-Grid1", {}},
        {"a lookup's controls", ReferenceForm::TargetColumns, "Edit0=编号;Grid1=名称;=Grid0", "Grid0=名称;=Grid0", {}},
        {"statement words", ReferenceForm::Words,
         "select * from T where a=?Edit0 and b like '?Grid0:品名%' and c=?Grid1元 and d=?其他 and e=?数量 and f=? ",
         "select * from T where a=?Edit0 and b like '?Grid1:品名%' and c=?Grid0元 and d=?其他 and e=?数量 and f=? ",
         {QStringLiteral("Edit0")}},
        {"checks' statements", ReferenceForm::Tips,
         "<Contents><ITEM NAME=\"n\" TIME=\"5\">select ?Grid0:ID</ITEM></Contents>",
         "<Contents><ITEM NAME=\"n\" TIME=\"5\">select ?Grid1:ID</ITEM></Contents>", {}},
        {"calculations", ReferenceForm::Calculations,
         "<Contents>\r\n<ITEM NAME=\"甲\" RESULT=\"Edit0\" ENGINE=\"0\">?数量*2</ITEM>\r\n"
         "<ITEM NAME=\"乙\" RESULT=\"Grid0\" ENGINE=\"0\">?Grid1+?Edit0</ITEM>\r\n</Contents>",
         "<Contents>\r\n<ITEM NAME=\"乙\" RESULT=\"Grid1\" ENGINE=\"0\">?Grid0+?Edit0</ITEM>\r\n</Contents>",
         {QStringLiteral("Edit0")}},
        {"control messages", ReferenceForm::Messages,
         "<Contents>"
         "<ITEM ACCEPT=\"Dlg0\" SENDCON=\"0\" MESSAGETYPE=\"3\" MESSAGEPAR=\"\" EXPRESSIONPAR=\"\"/>"
         "<ITEM ACCEPT=\"Edit0\" SENDCON=\"0\" MESSAGETYPE=\"10\" MESSAGEPAR=\"\" EXPRESSIONPAR=\"\"/>"
         "<ITEM ACCEPT=\"Grid0:品名\" SENDCON=\"1\" MESSAGETYPE=\"22\" MESSAGEPAR=\"?Grid1:单价\" "
         "EXPRESSIONPAR=\"\">?数量&gt;0</ITEM>"
         "<ITEM ACCEPT=\"Dlg0\" SENDCON=\"0\" MESSAGETYPE=\"17\" MESSAGEPAR=\"Edit0\" EXPRESSIONPAR=\"\"/>"
         "<ITEM ACCEPT=\"Grid0\" SENDCON=\"0\" MESSAGETYPE=\"55\" MESSAGEPAR=\"Grid1@金额\" EXPRESSIONPAR=\"\"/>"
         "<ITEM ACCEPT=\"Dlg0\" SENDCON=\"0\" MESSAGETYPE=\"53\" MESSAGEPAR=\"Grid0;Edit0\" EXPRESSIONPAR=\"\"/>"
         "<ITEM ACCEPT=\"Dlg0\" SENDCON=\"0\" MESSAGETYPE=\"8\" MESSAGEPAR=\"16@编号=Grid1;名称=?Edit0\" "
         "EXPRESSIONPAR=\"\"/>"
         "</Contents>",
         "<Contents>"
         "<ITEM ACCEPT=\"货品&lt;单&gt;\" SENDCON=\"0\" MESSAGETYPE=\"3\" MESSAGEPAR=\"\" EXPRESSIONPAR=\"\"/>"
         "<ITEM ACCEPT=\"Grid1:品名\" SENDCON=\"1\" MESSAGETYPE=\"22\" MESSAGEPAR=\"?Grid0:单价\" "
         "EXPRESSIONPAR=\"\">?数量&gt;0</ITEM>"
         "<ITEM ACCEPT=\"Grid1\" SENDCON=\"0\" MESSAGETYPE=\"55\" MESSAGEPAR=\"Grid0@金额\" EXPRESSIONPAR=\"\"/>"
         "<ITEM ACCEPT=\"货品&lt;单&gt;\" SENDCON=\"0\" MESSAGETYPE=\"53\" MESSAGEPAR=\"Grid1\" EXPRESSIONPAR=\"\"/>"
         "<ITEM ACCEPT=\"货品&lt;单&gt;\" SENDCON=\"0\" MESSAGETYPE=\"8\" MESSAGEPAR=\"16@编号=Grid0;名称=?Edit0\" "
         "EXPRESSIONPAR=\"\"/>"
         "</Contents>",
         {QStringLiteral("Edit0")}},
        {"a list whose every message went is empty", ReferenceForm::Messages,
         "<Contents><ITEM ACCEPT=\"Edit0\" SENDCON=\"0\" MESSAGETYPE=\"10\"/></Contents>", "", {}},
        {"a tree node's words are its own", ReferenceForm::RowMessages,
         "<Contents><ITEM ACCEPT=\"Grid0\" SENDCON=\"0\" MESSAGETYPE=\"19\" MESSAGEPAR=\"ID=?Grid1\"/></Contents>",
         "<Contents><ITEM ACCEPT=\"Grid1\" SENDCON=\"0\" MESSAGETYPE=\"19\" MESSAGEPAR=\"ID=?Grid1\"/></Contents>", {}},
        {"a button's Word export", ReferenceForm::ButtonMessages,
         "<Contents><ITEM ACCEPT=\"Dlg0\" SENDCON=\"1\" MESSAGETYPE=\"77\">&lt;Word&gt;&lt;GRID FIELD=\"品名\" "
         "CTRL=\"Grid0\" DOT=\"a.dot\"&gt;&lt;GRID CTRL=\"select * from T where K=?Grid1:ID\" "
         "CTRL2=\"Edit0\"/&gt;&lt;GRID CTRL=\"Edit0\"/&gt;&lt;/GRID&gt;&lt;/Word&gt;</ITEM></Contents>",
         "<Contents><ITEM ACCEPT=\"货品&lt;单&gt;\" SENDCON=\"1\" MESSAGETYPE=\"77\">&lt;Word&gt;&lt;GRID FIELD=\"品名\" "
         "CTRL=\"Grid1\" DOT=\"a.dot\"&gt;&lt;GRID CTRL=\"select * from T where K=?Grid0:ID\" "
         "CTRL2=\"Edit0\"/&gt;&lt;GRID CTRL=\"Edit0\"/&gt;&lt;/GRID&gt;&lt;/Word&gt;</ITEM></Contents>",
         {QStringLiteral("Edit0")}},
        {"a grid operation's messages", ReferenceForm::GridOperations,
         "<Contents><ITEM><IMAGENUM>1</IMAGENUM><SQL>update T set A=?Grid0</SQL><MESSAGE>&lt;Contents&gt;&lt;ITEM "
         "ACCEPT=\"Grid0\" SENDCON=\"0\" MESSAGETYPE=\"9\"&gt;?Grid1&lt;/ITEM&gt;&lt;/Contents&gt;</MESSAGE></ITEM>"
         "</Contents>",
         "<Contents><ITEM><IMAGENUM>1</IMAGENUM><SQL>update T set A=?Grid0</SQL><MESSAGE>&lt;Contents&gt;&lt;ITEM "
         "ACCEPT=\"Grid1\" SENDCON=\"0\" MESSAGETYPE=\"9\"&gt;?Grid1&lt;/ITEM&gt;&lt;/Contents&gt;</MESSAGE></ITEM>"
         "</Contents>",
         {}},
        {"a text nothing changes in keeps its bytes", ReferenceForm::Messages,
         "<Contents >\n <ITEM  ACCEPT='数量' SENDCON=\"0\" MESSAGETYPE=\"10\" >?其他</ITEM>\n</Contents>",
         "<Contents >\n <ITEM  ACCEPT='数量' SENDCON=\"0\" MESSAGETYPE=\"10\" >?其他</ITEM>\n</Contents>", {}},
        {"a text that does not parse is left", ReferenceForm::Messages, "<Contents><ITEM ACCEPT=\"Grid0\">",
         "<Contents><ITEM ACCEPT=\"Grid0\">", {}},
    };
    for (const FollowCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = QString::fromUtf8(c.text);
        // FollowReferences asks the follower about each name it finds and rewrites only the names
        // it answers for.
        const FollowedReferences followed = FollowReferences(text, c.form, &TradedGridsRenamedPanelGoneEdit);
        EXPECT_EQ(followed.text, QString::fromUtf8(c.followed));
        // changed must agree exactly with whether the text differs: an untouched text is never
        // flagged, and a rewrite is never left unreported.
        EXPECT_EQ(followed.changed, followed.text != text);
        // kept holds Edit0 once where it remains as a statement word, and stays empty where the
        // gone control's items were dropped.
        EXPECT_EQ(followed.kept, c.kept);
    }
}

// A recording follower lists every name of a control a text holds, in each
// place the form has: what the designer holds by the control.
TEST(ControlReferencesTest, ARecordingFollowerSeesEveryNameOfAControl)
{
    QStringList asked;
    // Records every name asked and answers same for names starting with C, so nothing gets
    // rewritten.
    const FollowName record = [&](const QString &name) {
        asked << name;
        return name.startsWith(u'C') ? NameFollow::same() : NameFollow::none();
    };
    const QString messages = QStringLiteral(
        "<Contents><ITEM ACCEPT=\"C1:列\" SENDCON=\"1\" MESSAGETYPE=\"17\" MESSAGEPAR=\"C2\">?C3&gt;?非</ITEM></Contents>");
    // A follower that keeps every name must leave the text unchanged.
    EXPECT_FALSE(FollowReferences(messages, ReferenceForm::Messages, record).changed);
    // The receiver's control, the parameter and the word after ? must each be asked.
    for (const char *name : {"C1", "C2", "C3"})
        EXPECT_TRUE(asked.contains(QString::fromLatin1(name))) << name << qPrintable(asked.join(u','));
    // The receiver is asked without its column part, never as C1:列.
    EXPECT_FALSE(asked.contains(QStringLiteral("C1:列")));
}

// Another panel's messages that open panel 16 (message 8, "node@key=value")
// name panel 16's controls by their keys: only those follow, a gone control's
// item goes; the receiver, the values and the words are the other panel's own,
// and a message opening another node (or one named by a control's value) is
// left as it is. A panel that opens itself follows both sides.
TEST(ControlReferencesTest, TheKeysOfAMessageOpeningThePanelFollowItsControls)
{
    // Builds a type 8 message by default, sent from Grid0 with the word ?Grid0 in its text, so
    // each case can check that only the parameter's keys change.
    const auto message = [](const char *parameter, const char *type = "8") {
        return QStringLiteral("<Contents><ITEM ACCEPT=\"Grid0\" SENDCON=\"0\" MESSAGETYPE=\"%1\" MESSAGEPAR=\"%2\" "
                              "EXPRESSIONPAR=\"\">?Grid0</ITEM></Contents>")
            .arg(QString::fromUtf8(type), QString::fromUtf8(parameter));
    };
    // In the first case, Grid0=Grid0 keeps its value but its key becomes Grid1, the Edit0 key's
    // item goes, Grid1=7 becomes Grid0=7, and 数量 and 其他 stay. A node other than 16, a node given
    // by ?Edit0, or a type other than 8 leaves the text alone.
    const struct {
        const char *what;
        ReferenceForm form;
        QString text;
        QString followed;
    } cases[] = {
        {"keys renamed, traded and gone; values and words stay", ReferenceForm::Messages,
         message("16@Grid0=Grid0;Edit0=?Grid1;Grid1=7;数量=Edit0;其他=1"),
         message("16@Grid1=Grid0;Grid0=7;数量=Edit0;其他=1")},
        {"a node's name after its number", ReferenceForm::Messages, message("16-货品单@Grid0=1"),
         message("16-货品单@Grid1=1")},
        {"another node", ReferenceForm::Messages, message("160@Grid0=1"), message("160@Grid0=1")},
        {"a node given by a control", ReferenceForm::Messages, message("?Edit0@Grid0=1"), message("?Edit0@Grid0=1")},
        {"not an opening message", ReferenceForm::Messages, message("16@Grid0=1", "17"), message("16@Grid0=1", "17")},
        {"a button's message", ReferenceForm::ButtonMessages,
         QStringLiteral("<Contents><ITEM ACCEPT=\"Dlg0\" SENDCON=\"0\" MESSAGETYPE=\"8\">16@Edit0=1;Grid0=?Grid0</ITEM>"
                        "</Contents>"),
         QStringLiteral("<Contents><ITEM ACCEPT=\"Dlg0\" SENDCON=\"0\" MESSAGETYPE=\"8\">16@Grid1=?Grid0</ITEM></Contents>")},
        {"a grid operation's message", ReferenceForm::GridOperations,
         QStringLiteral("<Contents><ITEM><MESSAGE>&lt;Contents&gt;&lt;ITEM ACCEPT=\"Dlg0\" SENDCON=\"0\" "
                        "MESSAGETYPE=\"8\"&gt;16@Grid1=?ID&lt;/ITEM&gt;&lt;/Contents&gt;</MESSAGE></ITEM></Contents>"),
         QStringLiteral("<Contents><ITEM><MESSAGE>&lt;Contents&gt;&lt;ITEM ACCEPT=\"Dlg0\" SENDCON=\"0\" "
                        "MESSAGETYPE=\"8\"&gt;16@Grid0=?ID&lt;/ITEM&gt;&lt;/Contents&gt;</MESSAGE></ITEM></Contents>")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Panel 16 is the opened panel, and these texts belong to another panel, so only the keys
        // follow.
        const FollowedReferences followed = FollowOpenedPanelKeys(c.text, c.form, 16, &TradedGridsRenamedPanelGoneEdit);
        EXPECT_EQ(followed.text, c.followed);
        EXPECT_EQ(followed.changed, c.followed != c.text);
        // Keys are never statement words, so nothing is reported as kept, even where a value holds
        // ?Grid1 or the gone Edit0.
        EXPECT_TRUE(followed.kept.isEmpty());
    }
    // Its own design: the receiver, the value, the word and the key all follow.
    EXPECT_EQ(FollowReferences(message("16@Grid0=Grid1;Edit0=1"), ReferenceForm::Messages,
                               &TradedGridsRenamedPanelGoneEdit, 16)
                  .text,
              QStringLiteral("<Contents><ITEM ACCEPT=\"Grid1\" SENDCON=\"0\" MESSAGETYPE=\"8\" MESSAGEPAR=\"16@Grid1=Grid0\" "
                             "EXPRESSIONPAR=\"\">?Grid1</ITEM></Contents>"));
}

} // namespace
