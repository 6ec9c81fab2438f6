/*
 * Tests that CXmlDoc parsing records each element's offsets, tag lengths, level and tree links,
 * and how it reports and recovers from badly formed text. A problem becomes an entry in a
 * machine-readable log and a phrase in a readable text; both are reset by each new parse. Unended
 * start tags give their children to the enclosing element. Cases with tens of thousands of
 * elements or levels check entries past one segment and that broken nesting does not cost
 * quadratic time.
 */
#include "core/xml_doc.h"

#include <QStringList>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// Builds the long inputs for the size and depth cases.
QString repeated(const QString &piece, int times)
{
    QString out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

TEST(XmlDocParseTest, EmptyTextHasNoElementsAndLogsNothing)
{
    CXmlDoc doc;
    // Empty text counts as a failed parse, yet nothing is logged.
    EXPECT_FALSE(doc.SetDocText(QString()));
    EXPECT_EQ(doc.ElementCount(), 0);
    EXPECT_TRUE(doc.GetResultLog().isEmpty());
    EXPECT_FALSE(doc.FindElement());
}

TEST(XmlDocParseTest, OneEmptyElementTagIsWellFormed)
{
    CXmlDoc doc(QStringLiteral("<DATA/>"));
    EXPECT_TRUE(doc.IsWellFormed());
    ASSERT_EQ(doc.ElementCount(), 1);
    const ElementEntry &e = doc.GetEntry(1);
    // An empty-element tag has endTagLength 0 and startTagLength equal to its length. Entry 0, the
    // document level, spans the whole text.
    EXPECT_EQ(e.start, 0);
    EXPECT_EQ(e.length, 7);
    EXPECT_EQ(e.startTagLength, 7);
    EXPECT_EQ(e.endTagLength, 0);
    EXPECT_EQ(doc.GetEntry(0).firstChild, 1);
    EXPECT_EQ(doc.GetEntry(0).length, 7);
}

TEST(XmlDocParseTest, EntriesRecordOffsetsLevelsAndLinks)
{
    //                          0    5   9       17         28   33
    CXmlDoc doc(QStringLiteral("<r a='1'><b>x</b><c/><d></d></r>"));
    ASSERT_TRUE(doc.IsWellFormed()) << qPrintable(doc.GetResultText());
    ASSERT_EQ(doc.ElementCount(), 4);
    const ElementEntry &r = doc.GetEntry(1), &b = doc.GetEntry(2), &c = doc.GetEntry(3), &d = doc.GetEntry(4);
    // r covers the whole text (32). Its start tag "<r a='1'>" is 9 characters and "</r>" is 4; b
    // is "<b>x</b>", 8 characters from offset 9.
    EXPECT_EQ(r.length, 32);
    EXPECT_EQ(r.startTagLength, 9);
    EXPECT_EQ(r.endTagLength, 4);
    EXPECT_EQ(r.level, 0);
    EXPECT_EQ(r.firstChild, 2);
    EXPECT_EQ(b.start, 9);
    EXPECT_EQ(b.length, 8);
    EXPECT_EQ(b.level, 1);
    EXPECT_TRUE(b.flags & ElementEntry::First);
    EXPECT_EQ(b.prevSibling, 4); // the first child points at the last
    EXPECT_EQ(b.nextSibling, 3);
    EXPECT_EQ(c.length, c.startTagLength);
    EXPECT_EQ(c.prevSibling, 2);
    EXPECT_EQ(d.nextSibling, 0);
    EXPECT_FALSE(d.flags & ElementEntry::First);
    EXPECT_EQ(d.parent, 1);
}

TEST(XmlDocParseTest, StartTagClosedByOuterEndTagIsUnended)
{
    CXmlDoc doc;
    // "</a>" closes a, so a runs to the end (10) and b is just its 3-character start tag, flagged
    // Unended.
    EXPECT_FALSE(doc.SetDocText(QStringLiteral("<a><b></a>")));
    const ElementEntry &a = doc.GetEntry(1), &b = doc.GetEntry(2);
    EXPECT_EQ(a.length, 10);
    EXPECT_EQ(a.endTagLength, 4);
    EXPECT_EQ(b.length, 3);
    EXPECT_TRUE(b.flags & ElementEntry::Unended);
    EXPECT_EQ(doc.GetResultLog(), QStringLiteral("<unended_start_tag tagname=\"b\" offset=\"3\" offset2=\"7\"/>"));
    EXPECT_EQ(doc.GetResultText(), QStringLiteral("start tag 'b' at offset 3 expecting end tag at offset 7"));
}

TEST(XmlDocParseTest, LoneEndTagLeavesTheOpenElementToItsOwnEndTag)
{
    CXmlDoc doc;
    // "</b>" matches no open element and is logged. a still ends at its own "</a>" (length 11) and
    // is marked ErrorInside.
    EXPECT_FALSE(doc.SetDocText(QStringLiteral("<a></b></a>")));
    EXPECT_EQ(doc.GetEntry(1).length, 11);
    EXPECT_TRUE(doc.GetEntry(1).flags & ElementEntry::ErrorInside);
    EXPECT_EQ(doc.GetResultLog(), QStringLiteral("<lone_end_tag tagname=\"b\" offset=\"3\"/>"));
    EXPECT_EQ(doc.GetResultText(), QStringLiteral("lone end tag 'b' at offset 3"));
}

TEST(XmlDocParseTest, UnendedElementHandsItsChildrenToItsParent)
{
    CXmlDoc doc;
    // a has no end tag, so b and c, parsed inside it, are listed as children of r following a.
    EXPECT_FALSE(doc.SetDocText(QStringLiteral("<r><a x='1'><b/><c>t</c></r>")));
    ASSERT_TRUE(doc.FindElement(QStringLiteral("r")));
    QStringList children;
    while (doc.FindChildElement())
        children << doc.GetTagNameAt(doc.ChildPos());
    EXPECT_EQ(children, QStringList({"a", "b", "c"}));
    const ElementEntry &b = doc.GetEntry(3);
    EXPECT_EQ(b.parent, 1);
    EXPECT_EQ(b.level, 2); // levels stay as they were
    EXPECT_FALSE(b.flags & ElementEntry::First);
    // The first child's back link now reaches c (entry 4), the last of the handed-over children.
    EXPECT_EQ(doc.GetEntry(doc.GetEntry(1).firstChild).prevSibling, 4);
    EXPECT_EQ(doc.GetTextAt(4), QStringLiteral("t"));
}

TEST(XmlDocParseTest, DocumentProblemsAreLogged)
{
    struct Case {
        const char *text;
        const char *log;
        const char *readable;
    };
    // Each case pairs a text with its log entries and its readable text; several problems in one
    // text are joined in order of discovery.
    const Case cases[] = {
        {"<a/><b/>", "<root_has_sibling/>", "root element has sibling"},
        {"<?xml version=\"1.0\"?><!-- only a comment -->", "<no_root_element/>", "no root element"},
        {"<a><1></a>", "<first_tag_syntax offset=\"3\"/>",
         "tag syntax error at offset 3 expecting tag name / ! or ?"},
        {"<a><!x></a>", "<exclamation_tag_syntax offset=\"3\"/>",
         "tag syntax error at offset 3 expecting 'DOCTYPE' [ or -"},
        {"<a><!-x></a>", "<comment_tag_syntax offset=\"3\"/>",
         "tag syntax error at offset 3 expecting - to begin comment"},
        {"<a><![x]></a>", "<cdata_section_syntax offset=\"3\"/>",
         "tag syntax error at offset 3 expecting 'CDATA'"},
        {"<!DOCTYPE a [<!Q>]><a/>", "<doctype_tag_syntax offset=\"0\"/>",
         "tag syntax error at offset 0 expecting markup declaration"},
        {"<a x='1", "<unterminated_tag_syntax type=\"start_tag\" offset=\"0\"/><no_root_element/>",
         "unterminated tag at offset 0 no root element"},
        {"<a></a", "<unterminated_tag_syntax type=\"end_tag\" offset=\"3\"/>"
                   "<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"6\"/>",
         "unterminated tag at offset 3 start tag 'a' at offset 0 expecting end tag at offset 6"},
        {"<a><!-- x</a>", "<unterminated_tag_syntax type=\"comment\" offset=\"3\"/>"
                          "<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"13\"/>",
         "unterminated tag at offset 3 start tag 'a' at offset 0 expecting end tag at offset 13"},
        {"<a><![CDATA[x</a>", "<unterminated_tag_syntax type=\"cdata_section\" offset=\"3\"/>"
                              "<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"17\"/>",
         "unterminated tag at offset 3 start tag 'a' at offset 0 expecting end tag at offset 17"},
        {"<a/><?pi", "<unterminated_tag_syntax type=\"processing_instruction\" offset=\"4\"/>",
         "unterminated tag at offset 4"},
        {"<!DOCTYPE a [<!ELEMENT a (b)", "<unterminated_tag_syntax type=\"document_type\" offset=\"0\"/><no_root_element/>",
         "unterminated tag at offset 0 no root element"},
        {"<a/><", "<unterminated_tag_syntax type=\"tag\" offset=\"4\"/>", "unterminated tag at offset 4"},
        // An offending '>' does not end the bad tag: the scan goes on after it to the
        // next '>', here that of "</a>", so the element is left unended.
        {"<a><></a>", "<first_tag_syntax offset=\"3\"/><unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"9\"/>",
         "tag syntax error at offset 3 expecting tag name / ! or ? start tag 'a' at offset 0 expecting end tag at offset 9"},
        {"<a><!></a>", "<exclamation_tag_syntax offset=\"3\"/><unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"10\"/>",
         "tag syntax error at offset 3 expecting 'DOCTYPE' [ or - start tag 'a' at offset 0 expecting end tag at offset 10"},
        {"<a><!-></a>", "<comment_tag_syntax offset=\"3\"/><unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"11\"/>",
         "tag syntax error at offset 3 expecting - to begin comment start tag 'a' at offset 0 expecting end tag at offset 11"},
        {"<a><![></a>", "<cdata_section_syntax offset=\"3\"/><unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"11\"/>",
         "tag syntax error at offset 3 expecting 'CDATA' start tag 'a' at offset 0 expecting end tag at offset 11"},
        {"<!DOCTYPE a [<!><a/>]>", "<doctype_tag_syntax offset=\"0\"/><no_root_element/>",
         "tag syntax error at offset 0 expecting markup declaration no root element"},
        {"<a/><>", "<first_tag_syntax offset=\"4\"/><unterminated_tag_syntax type=\"tag\" offset=\"4\"/>",
         "tag syntax error at offset 4 expecting tag name / ! or ? unterminated tag at offset 4"},
        {"<a><\xE4\xB8\xAD", "<unterminated_tag_syntax type=\"start_tag\" offset=\"3\"/>"
                             "<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"5\"/>",
         "unterminated tag at offset 3 start tag 'a' at offset 0 expecting end tag at offset 5"},
    };
    // Every case is expected to make SetDocText fail.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        CXmlDoc doc;
        EXPECT_FALSE(doc.SetDocText(QString::fromUtf8(c.text)));
        EXPECT_EQ(doc.GetResultLog(), QString::fromUtf8(c.log));
        EXPECT_EQ(doc.GetResultText(), QString::fromUtf8(c.readable));
    }
}

// What follows the bad tag's '>' is scanned as usual: here a child of the open
// element, which the next end tag closes.
TEST(XmlDocParseTest, TheScanGoesOnAfterTheBadTag)
{
    CXmlDoc doc;
    // The bad tag runs from "<>" to the '>' of the first "</r>". So "<y/>" is read as a child of
    // r, and the final "</r>" closes r across all 18 characters.
    EXPECT_FALSE(doc.SetDocText(QStringLiteral("<r><>x</r><y/></r>")));
    EXPECT_EQ(doc.GetResultLog(), QStringLiteral("<first_tag_syntax offset=\"3\"/>"));
    EXPECT_EQ(doc.ElementCount(), 2);
    ASSERT_TRUE(doc.FindElement(QStringLiteral("r")));
    EXPECT_TRUE(doc.FindChildElement(QStringLiteral("y")));
    // There is no second element at the top level.
    EXPECT_FALSE(doc.FindElement());
    EXPECT_EQ(doc.GetEntry(1).length, 18);
}

TEST(XmlDocParseTest, TextAfterNonAsciiLessThanOpensAStartTag)
{
    // Characters from code 123 up open a start tag, Chinese included.
    CXmlDoc doc;
    EXPECT_TRUE(doc.SetDocText(QStringLiteral("<数据><行>甲</行></数据>")));
    ASSERT_TRUE(doc.FindChildElement(QStringLiteral("行")));
    EXPECT_EQ(doc.GetChildText(), QStringLiteral("甲"));
}

TEST(XmlDocParseTest, MarkupInsideQuotesAndDeclarationsIsNotATag)
{
    // A '>' inside quoted attribute values, DTD entity and attribute-list declarations, comments
    // and CDATA must not end the tag. The CDATA content comes back as the element's text.
    const QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
        "<!DOCTYPE r [<!ENTITY e \"a>b\"><!-- > --><!ATTLIST r x CDATA '>'>]>\r\n"
        "<r x=\"1>2\" y='3>4' z=\"'\"><!-- <x> --><![CDATA[<y>]]></r>");
    CXmlDoc doc;
    EXPECT_TRUE(doc.SetDocText(text)) << qPrintable(doc.GetResultText());
    EXPECT_EQ(doc.ElementCount(), 1);
    ASSERT_TRUE(doc.FindElement());
    EXPECT_EQ(doc.GetAttributeAt(doc.CurrentPos(), QStringLiteral("x")), QStringLiteral("1>2"));
    EXPECT_EQ(doc.GetAttributeAt(doc.CurrentPos(), QStringLiteral("y")), QStringLiteral("3>4"));
    EXPECT_EQ(doc.GetAttributeAt(doc.CurrentPos(), QStringLiteral("z")), QStringLiteral("'"));
    EXPECT_EQ(doc.GetTextAt(doc.CurrentPos()), QStringLiteral("<y>"));
}

TEST(XmlDocParseTest, EmptyElementTagNeedsTheSlashAfterNameSpaceOrQuote)
{
    struct Case {
        const char *text;
        bool empty;
    };
    const Case cases[] = {
        {"<a/>", true}, {"<a />", true}, {"<a b='1'/>", true}, {"<a b=\"1\"/>", true},
        {"<a b=1/></a>", false}, // the slash belongs to the unquoted value
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        CXmlDoc doc;
        EXPECT_TRUE(doc.SetDocText(QString::fromUtf8(c.text))) << qPrintable(doc.GetResultText());
        EXPECT_EQ(doc.GetEntry(1).endTagLength == 0, c.empty);
    }
}

TEST(XmlDocParseTest, EndTagNameMayBeFollowedBySpaceOrBracket)
{
    // After the end tag name, only a space or ']' is accepted; a longer or shorter name does not
    // match.
    EXPECT_TRUE(CXmlDoc(QStringLiteral("<ab></ab >")).IsWellFormed());
    EXPECT_TRUE(CXmlDoc(QStringLiteral("<ab></ab]>")).IsWellFormed());
    EXPECT_FALSE(CXmlDoc(QStringLiteral("<ab></abc>")).IsWellFormed());
    EXPECT_FALSE(CXmlDoc(QStringLiteral("<ab></a>")).IsWellFormed());
}

TEST(XmlDocParseTest, MoreThanOneSegmentOfElements)
{
    constexpr int items = 70000;
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocText(QStringLiteral("<r>") + repeated(QStringLiteral("<i/>"), items)
                               + QStringLiteral("</r>")));
    ASSERT_EQ(doc.ElementCount(), items + 1);
    // Entry 65536 is the first of the second segment: the 65535th item.
    EXPECT_EQ(doc.GetEntry(65536).start, 3 + 4 * (65536 - 2));
    EXPECT_EQ(doc.GetEntry(65536).prevSibling, 65535);
    EXPECT_EQ(doc.GetEntry(65535).nextSibling, 65536);
    int count = 0;
    ASSERT_TRUE(doc.FindElement());
    while (doc.FindChildElement(QStringLiteral("i")))
        ++count;
    EXPECT_EQ(count, items);
    // The last item is entry items + 1 = 70001, and the first child's prevSibling reaches it.
    EXPECT_EQ(doc.GetEntry(doc.GetEntry(1).firstChild).prevSibling, items + 1);
}

TEST(XmlDocParseTest, DeepNestingParsesAndNavigates)
{
    constexpr int depth = 100000;
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocText(repeated(QStringLiteral("<d>"), depth) + QStringLiteral("end")
                               + repeated(QStringLiteral("</d>"), depth)));
    // The root is at level 0, so entry 100000 (the innermost d) is at level 99999.
    EXPECT_EQ(doc.GetEntry(depth).level, depth - 1);
    ASSERT_TRUE(doc.FindElement());
    int levels = 1;
    // Each turn enters one level deeper; at the innermost d, FindChildElement finds no child and
    // the loop stops.
    while (doc.FindChildElement() && doc.EnterElement())
        ++levels;
    EXPECT_EQ(levels, depth);
    EXPECT_EQ(doc.GetTextAt(doc.CurrentPos()), QStringLiteral("end"));
}

TEST(XmlDocParseTest, BrokenDeepNestingStaysLinear)
{
    // Quadratic work on any of these would not finish in time.
    constexpr int depth = 200000;
    CXmlDoc unended;
    // With no end tags, every d is unended and is moved up to the document level, and entry 0 is
    // marked IllFormed.
    EXPECT_FALSE(unended.SetDocText(repeated(QStringLiteral("<d>"), depth)));
    EXPECT_EQ(unended.ElementCount(), depth);
    EXPECT_EQ(unended.GetEntry(depth).parent, 0); // every one now at the document level
    EXPECT_EQ(unended.GetEntry(0).flags & ElementEntry::IllFormed, ElementEntry::IllFormed);

    CXmlDoc stray;
    // The stray "</x>" tags are lone end tags that are skipped. The "</d>" tags then still close
    // the ds, including entry 1 with its 4-character end tag.
    EXPECT_FALSE(stray.SetDocText(repeated(QStringLiteral("<d>"), depth) + repeated(QStringLiteral("</x>"), depth)
                                  + repeated(QStringLiteral("</d>"), depth)));
    EXPECT_EQ(stray.GetEntry(1).endTagLength, 4);
    EXPECT_FALSE(stray.GetEntry(1).flags & ElementEntry::Unended);

    CXmlDoc outer;
    // The first "</o>" closes o, leaving every d unended and handed to o (entry depth+1, the last
    // d, has parent 1). The remaining "</o>" are lone end tags.
    EXPECT_FALSE(outer.SetDocText(QStringLiteral("<o>") + repeated(QStringLiteral("<d>"), depth)
                                  + repeated(QStringLiteral("</o>"), depth)));
    EXPECT_EQ(outer.GetEntry(1).endTagLength, 4);
    EXPECT_EQ(outer.GetEntry(depth + 1).parent, 1);
}

TEST(XmlDocParseTest, LogStopsGrowingAfterAThousandCharacters)
{
    CXmlDoc doc;
    // Each lone "</b>" adds one log entry. Once the log passes 999 characters it takes no more, so
    // it ends with one whole entry at most one entry's length over.
    EXPECT_FALSE(doc.SetDocText(QStringLiteral("<a>") + repeated(QStringLiteral("</b>"), 500) + QStringLiteral("</a>")));
    EXPECT_GT(doc.GetResultLog().size(), 999);
    EXPECT_LT(doc.GetResultLog().size(), 999 + 60);
    EXPECT_TRUE(doc.GetResultLog().endsWith(QStringLiteral("/>")));
}

TEST(XmlDocParseTest, NewParseEmptiesTheLogAndResetsPositions)
{
    CXmlDoc doc(QStringLiteral("<a><c/></b></a>"));
    ASSERT_TRUE(doc.FindChildElement());
    // A new parse clears the log and resets the current, child and node-kind state to 0.
    EXPECT_TRUE(doc.SetDocText(QStringLiteral("<a><b/></a>")));
    EXPECT_TRUE(doc.GetResultLog().isEmpty());
    EXPECT_EQ(doc.CurrentPos(), 0);
    EXPECT_EQ(doc.ChildPos(), 0);
    EXPECT_EQ(doc.NodeKind(), 0);
    // A null buffer fails and leaves no elements; a non-null buffer parses again.
    EXPECT_FALSE(doc.SetDocChars(nullptr));
    EXPECT_EQ(doc.ElementCount(), 0);
    EXPECT_TRUE(doc.SetDocChars(u"<x/>"));
}

TEST(XmlDocParseTest, LogValuesAreEscaped)
{
    // The tag name's '&' is escaped as &amp; in the log, but the readable text shows it as it is.
    CXmlDoc doc(QStringLiteral("<a></b&x\"></a>"));
    EXPECT_EQ(doc.GetResultLog(), QStringLiteral("<lone_end_tag tagname=\"b&amp;x\" offset=\"3\"/>"));
    EXPECT_EQ(doc.GetResultText(), QStringLiteral("lone end tag 'b&x' at offset 3"));
}

} // namespace
