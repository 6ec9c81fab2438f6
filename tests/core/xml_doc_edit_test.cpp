/*
 * Tests that CXmlDoc edits produce the expected text and leave the element index exactly as a
 * fresh parse of that text would build it. The edits covered are adding root, child and sibling
 * elements and setting attributes. expectIndexMatchesReparse does the index check after most edits
 * by walking both trees in step. The cases also fix the layout: CRLF around each added element
 * unless AddNoBreaks is given, insertion in front of the next tag, and escaping of & < > " '.
 * Positions taken before edits still address the same elements afterwards.
 */
#include "core/xml_doc.h"

#include <QStringList>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// The index after edits must be what a fresh parse of the edited text gives.
void expectIndexMatchesReparse(const CXmlDoc &edited)
{
    // The element counts must agree first; otherwise the tree walk below would pair unrelated
    // entries.
    CXmlDoc parsed(edited.GetDocText());
    ASSERT_EQ(parsed.ElementCount(), edited.ElementCount()) << qPrintable(parsed.GetResultText());
    // Entry numbers differ once elements were inserted in the middle; walk both trees.
    struct Pair {
        int edited;
        int parsed;
    };
    // A stack of (edited, parsed) entry pairs, starting from entry 0, the document level whose
    // firstChild is the root.
    std::vector<Pair> pending{{0, 0}};
    int visited = 0;
    while (!pending.empty()) {
        const Pair p = pending.back();
        pending.pop_back();
        const ElementEntry &a = edited.GetEntry(p.edited);
        const ElementEntry &b = parsed.GetEntry(p.parsed);
        SCOPED_TRACE(edited.GetTagNameAt(p.edited).toStdString());
        EXPECT_EQ(a.start, b.start);
        EXPECT_EQ(a.length, b.length);
        EXPECT_EQ(a.startTagLength, b.startTagLength);
        EXPECT_EQ(a.endTagLength, b.endTagLength);
        EXPECT_EQ(a.level, b.level);
        // Only the First flag is compared; other flag bits are left out of this check.
        EXPECT_EQ(a.flags & ElementEntry::First, b.flags & ElementEntry::First);
        // Walks the two child chains side by side, checks each edited child's parent link and
        // queues the pair so its own children are checked later.
        int x = a.firstChild, y = b.firstChild;
        while (x != 0 && y != 0) {
            EXPECT_EQ(edited.GetEntry(x).parent, p.edited);
            pending.push_back({x, y});
            const int lastX = x, lastY = y;
            x = edited.GetEntry(x).nextSibling;
            y = parsed.GetEntry(y).nextSibling;
            // At the end of both chains, the first child's prevSibling must name the last child,
            // the back link the parser sets.
            if (x == 0 && y == 0) {
                EXPECT_EQ(edited.GetEntry(a.firstChild).prevSibling, lastX);
                EXPECT_EQ(parsed.GetEntry(b.firstChild).prevSibling, lastY);
            }
        }
        // Both chains must end together, so each element has the same number of children in both
        // indexes.
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        ++visited;
    }
    // The +1 counts entry 0, so every element was reached exactly once.
    EXPECT_EQ(visited, edited.ElementCount() + 1);
}

TEST(XmlDocEditTest, ContentsWithItemsIsLaidOutOneElementPerLine)
{
    CXmlDoc doc;
    // With flags 0 the root gets a trailing CRLF. Adding the first child turns "<Contents/>" into
    // a start and end tag pair, each on its own line.
    ASSERT_TRUE(doc.AddElement(QStringLiteral("Contents"), QString(), 0));
    EXPECT_EQ(doc.GetDocText(), QStringLiteral("<Contents/>\r\n"));
    ASSERT_TRUE(doc.AddChildElement(QStringLiteral("ITEM"), QStringLiteral("a&b")));
    EXPECT_EQ(doc.GetDocText(), QStringLiteral("<Contents>\r\n<ITEM>a&amp;b</ITEM>\r\n</Contents>\r\n"));
    // SetChildAttribute acts on the child just added; the double quote in the value is written as
    // &quot;.
    ASSERT_TRUE(doc.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("k\"1")));
    ASSERT_TRUE(doc.AddChildElement(QStringLiteral("ITEM")));
    ASSERT_TRUE(doc.SetChildAttributeInt(QStringLiteral("KEY"), -2));
    EXPECT_EQ(doc.GetDocText(), QStringLiteral("<Contents>\r\n"
                                               "<ITEM KEY=\"k&quot;1\">a&amp;b</ITEM>\r\n"
                                               "<ITEM KEY=\"-2\"/>\r\n"
                                               "</Contents>\r\n"));
    EXPECT_TRUE(doc.IsWellFormed());
    expectIndexMatchesReparse(doc);
}

TEST(XmlDocEditTest, PositionsAfterAdding)
{
    CXmlDoc doc;
    EXPECT_FALSE(doc.AddChildElement(QStringLiteral("x"))); // no current element
    EXPECT_TRUE(doc.GetDocText().isEmpty());
    // On an empty document the new element becomes the root at entry 1 and the current element;
    // ParentPos 0 is the document level.
    ASSERT_TRUE(doc.AddSiblingElement(QStringLiteral("r")));
    EXPECT_EQ(doc.CurrentPos(), 1);
    EXPECT_EQ(doc.ParentPos(), 0);
    EXPECT_EQ(doc.ChildPos(), 0);
    // The number is written as element text; the current element stays at 1 while ChildPos moves
    // to the new entry 2.
    ASSERT_TRUE(doc.AddChildElementInt(QStringLiteral("n"), 42));
    EXPECT_EQ(doc.CurrentPos(), 1);
    EXPECT_EQ(doc.ChildPos(), 2);
    EXPECT_EQ(doc.NodeKind(), XmlNodeElement);
    EXPECT_EQ(doc.GetChildText(), QStringLiteral("42"));
    // Entering n makes it current, so "m" is added after it under r: entry 3, parent 1, level 1.
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.AddSiblingElement(QStringLiteral("m")));
    EXPECT_EQ(doc.ParentPos(), 1);
    EXPECT_EQ(doc.CurrentPos(), 3);
    EXPECT_EQ(doc.GetEntry(3).level, 1);
    EXPECT_EQ(doc.GetDocText(), QStringLiteral("<r>\r\n<n>42</n>\r\n<m/>\r\n</r>\r\n"));
}

TEST(XmlDocEditTest, ChildOfAnEmptyTagWithSpaceKeepsTheSpace)
{
    // The child replaces only the slash, so the space before it stays. This text had no CRLF after
    // the root, and none is added after "</a>".
    CXmlDoc doc(QStringLiteral("<a />"));
    ASSERT_TRUE(doc.FindElement());
    ASSERT_TRUE(doc.AddChildElement(QStringLiteral("b")));
    EXPECT_EQ(doc.GetDocText(), QStringLiteral("<a >\r\n<b/>\r\n</a>"));
    expectIndexMatchesReparse(doc);
}

TEST(XmlDocEditTest, ChildOfAnElementWithNothingInside)
{
    // An element with nothing between its tags gets the child on its own line between two CRLFs.
    CXmlDoc doc(QStringLiteral("<a x='1'></a>"));
    ASSERT_TRUE(doc.FindElement());
    ASSERT_TRUE(doc.AddChildElement(QStringLiteral("b"), QStringLiteral("t")));
    EXPECT_EQ(doc.GetDocText(), QStringLiteral("<a x='1'>\r\n<b>t</b>\r\n</a>"));
    expectIndexMatchesReparse(doc);
}

TEST(XmlDocEditTest, WithoutLineBreaks)
{
    CXmlDoc doc;
    // AddNoBreaks writes no CRLFs. AddAsChild puts b and c inside a, while d, added without it,
    // follows a at the top level.
    ASSERT_TRUE(doc.AddElement(QStringLiteral("a"), QString(), CXmlDoc::AddNoBreaks));
    ASSERT_TRUE(doc.AddElement(QStringLiteral("b"), QStringLiteral("1"), CXmlDoc::AddNoBreaks | CXmlDoc::AddAsChild));
    ASSERT_TRUE(doc.AddElement(QStringLiteral("c"), QString(), CXmlDoc::AddNoBreaks | CXmlDoc::AddAsChild));
    ASSERT_TRUE(doc.AddElement(QStringLiteral("d"), QString(), CXmlDoc::AddNoBreaks));
    EXPECT_EQ(doc.GetDocText(), QStringLiteral("<a><b>1</b><c/></a><d/>"));
    expectIndexMatchesReparse(doc);
}

TEST(XmlDocEditTest, NewElementLandsInFrontOfTheNextTag)
{
    // The whitespace after "<a/>" is passed over, and b is inserted right in front of "<c/>" with
    // a CRLF after it. So c loses its indentation, while b takes c's place after the two spaces.
    CXmlDoc doc(QStringLiteral("<r>\r\n  <a/>\r\n  <c/>\r\n</r>"));
    ASSERT_TRUE(doc.FindChildElement(QStringLiteral("a")));
    ASSERT_TRUE(doc.AddChildElement(QStringLiteral("b")));
    EXPECT_EQ(doc.GetDocText(), QStringLiteral("<r>\r\n  <a/>\r\n  <b/>\r\n<c/>\r\n</r>"));
    expectIndexMatchesReparse(doc);

    // Text after the point is not skipped.
    CXmlDoc text(QStringLiteral("<r><a/> t <c/></r>"));
    ASSERT_TRUE(text.FindChildElement(QStringLiteral("a")));
    ASSERT_TRUE(text.AddChildElement(QStringLiteral("b")));
    // The non-blank text stops the skip, so b goes directly after "<a/>" and its CRLF comes before
    // " t ".
    EXPECT_EQ(text.GetDocText(), QStringLiteral("<r><a/><b/>\r\n t <c/></r>"));
    expectIndexMatchesReparse(text);
}

TEST(XmlDocEditTest, ChildrenOfAnUnendedElementStayInsideIt)
{
    // Here "<a>" is closed by "</r>", so it has no end tag of its own. Its new children must still
    // fall inside its recorded extent.
    CXmlDoc doc(QStringLiteral("<r><a>\r\n<b/></r>"));
    ASSERT_TRUE(doc.FindChildElement(QStringLiteral("a")));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.AddChildElement(QStringLiteral("x")));
    ASSERT_TRUE(doc.AddChildElement(QStringLiteral("y")));
    EXPECT_EQ(doc.GetDocText(), QStringLiteral("<r><a><x/>\r\n<y/>\r\n\r\n<b/></r>"));
    // Entry 2 is "a" (entry 1 is r).
    const ElementEntry &a = doc.GetEntry(2);
    for (int child = a.firstChild; child != 0; child = doc.GetEntry(child).nextSibling) {
        const ElementEntry &e = doc.GetEntry(child);
        EXPECT_GE(e.start, a.start + a.startTagLength);
        EXPECT_LE(e.start + e.length, a.start + a.length);
    }
    // b started at 8 ("<r>" 3 + "<a>" 3 + CRLF 2). The 12 inserted characters ("<x/>", CRLF,
    // "<y/>", CRLF) move it to 20.
    EXPECT_EQ(doc.GetEntry(3).start, 20); // b moved along
}

TEST(XmlDocEditTest, SetAttributeReplacesOnlyTheValue)
{
    struct Case {
        const char *before;
        const char *name;
        const char *value;
        const char *after;
    };
    // An existing value is rewritten in double quotes, keeping the spacing around "=". A new
    // attribute goes after the last one, before trailing spaces or "/>", and a valueless attribute
    // gains a value.
    const Case cases[] = {
        {"<a x='1' y=\"2\" z=3>t</a>", "y", "new", "<a x='1' y=\"new\" z=3>t</a>"},
        {"<a x='1' y=\"2\" z=3>t</a>", "x", "", "<a x=\"\" y=\"2\" z=3>t</a>"},
        {"<a x='1' y=\"2\" z=3>t</a>", "z", "<&>", "<a x='1' y=\"2\" z=\"&lt;&amp;&gt;\">t</a>"},
        {"<a x='1'  >t</a>", "w", "'", "<a x='1' w=\"&apos;\"  >t</a>"},
        {"<a/>", "w", "1", "<a w=\"1\"/>"},
        {"<a />", "w", "1", "<a w=\"1\" />"},
        {"<a flag>t</a>", "flag", "1", "<a flag=\"1\">t</a>"},
        {"<a x = '1'/>", "x", "22", "<a x = \"22\"/>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        CXmlDoc doc(QString::fromUtf8(c.before));
        // Before FindElement, setting on position 1 is expected to fail, and position 0 (the
        // document level) fails even after it.
        EXPECT_FALSE(doc.SetAttribute(1, QString::fromUtf8(c.name), QString::fromUtf8(c.value)));
        ASSERT_TRUE(doc.FindElement());
        EXPECT_FALSE(doc.SetAttribute(0, QString::fromUtf8(c.name), QString::fromUtf8(c.value)));
        ASSERT_TRUE(doc.SetAttribute(1, QString::fromUtf8(c.name), QString::fromUtf8(c.value)));
        EXPECT_EQ(doc.GetDocText(), QString::fromUtf8(c.after));
        // Reading the attribute back gives the unescaped value.
        EXPECT_EQ(doc.GetAttributeAt(1, QString::fromUtf8(c.name)), QString::fromUtf8(c.value));
        expectIndexMatchesReparse(doc);
    }
}

TEST(XmlDocEditTest, EditsInTheMiddleKeepEveryPositionExact)
{
    CXmlDoc doc(QStringLiteral("<DATA>\r\n<ROW><A>1</A><B/></ROW>\r\n<ROW><A>2</A></ROW>\r\n<END/>\r\n</DATA>"));
    ASSERT_TRUE(doc.FindChildElement(QStringLiteral("ROW")));
    // Positions captured here are reused after later edits have shifted the text around them.
    const int firstRow = doc.ChildPos();
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindChildElement(QStringLiteral("A")));
    const int a = doc.ChildPos();
    // The current child is A and "<B/>" follows it at once, so the new element goes straight after
    // "</A>" with a CRLF before B.
    ASSERT_TRUE(doc.AddChildElement(QStringLiteral("中"), QStringLiteral("文")));
    ASSERT_TRUE(doc.FindChildElement(QStringLiteral("B")));
    ASSERT_TRUE(doc.EnterElement());
    // Adding inside the empty-element "<B/>" rewrites it into a start and end tag pair with the
    // child on its own line.
    ASSERT_TRUE(doc.AddChildElement(QStringLiteral("C"), QStringLiteral("x<y")));
    ASSERT_TRUE(doc.LeaveElement());
    ASSERT_TRUE(doc.SetAttribute(firstRow, QStringLiteral("N"), QStringLiteral("1")));
    // Setting a long value and then a short one grows and then shrinks the text, so every later
    // offset must move forward and then back.
    ASSERT_TRUE(doc.SetAttribute(a, QStringLiteral("LONG"), QStringLiteral("a long value")));
    ASSERT_TRUE(doc.SetAttribute(a, QStringLiteral("LONG"), QStringLiteral("s")));
    ASSERT_TRUE(doc.LeaveElement());
    // After leaving B and the first ROW, DATA is current with the first ROW as child, so the new
    // "<ROW/>" lands right after it.
    ASSERT_TRUE(doc.AddChildElement(QStringLiteral("ROW")));
    EXPECT_TRUE(doc.IsWellFormed());
    expectIndexMatchesReparse(doc);

    // Positions held across the edits still address the same elements.
    EXPECT_EQ(doc.GetTextAt(a), QStringLiteral("1"));
    EXPECT_EQ(doc.GetAttributeAt(firstRow, QStringLiteral("N")), QStringLiteral("1"));
    EXPECT_EQ(doc.GetDocText(), QStringLiteral("<DATA>\r\n"
                                               "<ROW N=\"1\"><A LONG=\"s\">1</A><中>文</中>\r\n"
                                               "<B>\r\n<C>x&lt;y</C>\r\n</B></ROW>\r\n"
                                               "<ROW/>\r\n"
                                               "<ROW><A>2</A></ROW>\r\n"
                                               "<END/>\r\n"
                                               "</DATA>"));
}

TEST(XmlDocEditTest, RowsDocumentBuildsAndReadsBack)
{
    const QStringList columns{"ID", "NAME", "NOTE", "PHOTO"};
    const QList<QStringList> rows{
        {"1", "张三", "a<b & c>d", ""},
        {"2", "李四", "  \"quoted\" 'x'  ", "AAECAw=="},
        {"3", "", "line\r\nbreak", ""},
    };
    CXmlDoc doc;
    ASSERT_TRUE(doc.AddElement(QStringLiteral("DATA"), QString(), 0));
    ASSERT_TRUE(doc.AddChildElement(QStringLiteral("FIELD")));
    ASSERT_TRUE(doc.EnterElement());
    // The TYPE numbers are plain attribute values written with SetChildAttributeInt.
    const int types[] = {3, 202, 203, 205};
    for (int c = 0; c < columns.size(); ++c) {
        ASSERT_TRUE(doc.AddChildElement(QStringLiteral("COL"), columns[c]));
        ASSERT_TRUE(doc.SetChildAttributeInt(QStringLiteral("TYPE"), types[c]));
    }
    ASSERT_TRUE(doc.LeaveElement());
    // Each ROW gets one child element per column, named after the column. An empty value yields an
    // empty-element tag such as "<PHOTO/>".
    for (const QStringList &row : rows) {
        ASSERT_TRUE(doc.AddChildElement(QStringLiteral("ROW")));
        ASSERT_TRUE(doc.EnterElement());
        for (int c = 0; c < columns.size(); ++c)
            ASSERT_TRUE(doc.AddChildElement(columns[c], row[c]));
        ASSERT_TRUE(doc.LeaveElement());
    }
    EXPECT_TRUE(doc.IsWellFormed());
    expectIndexMatchesReparse(doc);
    EXPECT_TRUE(doc.GetDocText().startsWith(
        QStringLiteral("<DATA>\r\n<FIELD>\r\n<COL TYPE=\"3\">ID</COL>\r\n<COL TYPE=\"202\">NAME</COL>\r\n")));
    EXPECT_TRUE(doc.GetDocText().contains(
        QStringLiteral("<ROW>\r\n<ID>1</ID>\r\n<NAME>张三</NAME>\r\n<NOTE>a&lt;b &amp; c&gt;d</NOTE>\r\n<PHOTO/>\r\n</ROW>\r\n")));
    EXPECT_TRUE(doc.GetDocText().endsWith(QStringLiteral("</ROW>\r\n</DATA>\r\n")));

    // Read it back as a receiver does.
    CXmlDoc reader;
    // The reader reparses the text. Each FindChildElement call continues after the last child
    // found, so the loop collects the COL elements in order.
    ASSERT_TRUE(reader.SetDocText(doc.GetDocText()));
    ASSERT_TRUE(reader.FindChildElement(QStringLiteral("FIELD")));
    ASSERT_TRUE(reader.EnterElement());
    QStringList readColumns;
    QStringList readTypes;
    while (reader.FindChildElement(QStringLiteral("COL"))) {
        readColumns << reader.GetChildText();
        readTypes << reader.GetChildAttribute(QStringLiteral("TYPE"));
    }
    EXPECT_EQ(readColumns, columns);
    EXPECT_EQ(readTypes, QStringList({"3", "202", "203", "205"}));
    ASSERT_TRUE(reader.LeaveElement());
    QList<QStringList> readRows;
    while (reader.FindChildElement(QStringLiteral("ROW"))) {
        ASSERT_TRUE(reader.EnterElement());
        QStringList row;
        for (const QString &column : readColumns) {
            // Columns are looked up by name in header order, each search going on from the
            // previous column.
            EXPECT_TRUE(reader.FindChildElement(column));
            row << reader.GetChildText();
        }
        readRows << row;
        ASSERT_TRUE(reader.LeaveElement());
    }
    // Values holding markup characters, quotes, leading spaces, CRLF and Chinese all read back
    // unchanged.
    EXPECT_EQ(readRows, rows);
}

TEST(XmlDocEditTest, AppendingPastTheSecondSegmentKeepsTheIndexExact)
{
    CXmlDoc doc;
    ASSERT_TRUE(doc.AddElement(QStringLiteral("DATA"), QString(), 0));
    for (int i = 0; i < 70000; ++i)
        ASSERT_TRUE(doc.AddChildElementInt(QStringLiteral("V"), i));
    EXPECT_EQ(doc.ElementCount(), 70001);
    // Entry 1 is DATA and entry 2 holds 0, so entry 65536, past the first 65536 entries, holds
    // 65534.
    EXPECT_EQ(doc.GetTextAt(65536), QStringLiteral("65534"));
    expectIndexMatchesReparse(doc);
}

} // namespace
