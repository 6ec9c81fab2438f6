/*
 * Checks how CXmlDoc reads a parsed document: navigation by a current element, a parent and a
 * child position, element text, attributes, and the escaping and unescaping of character and
 * entity references. Positions count elements from 1 in document order, so 0 means none. The
 * navigation tests depend on call order, because each find moves the position that the next one
 * starts from. Copying and assignment are checked to carry the position along while keeping each
 * document's elements separate.
 */
#include "core/xml_doc.h"

#include <QStringList>

#include <vector>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// Three of the root's children have tag names that begin alike, so a search that matched prefixes
// would pick up ITEMS or IT. The CRLF line ends put white-space text between the elements.
const QString kItems = QStringLiteral("<Contents>\r\n"
                                      "<ITEM KEY=\"a\">1</ITEM>\r\n"
                                      "<ITEMS KEY=\"s\">2</ITEMS>\r\n"
                                      "<IT KEY=\"t\">3</IT>\r\n"
                                      "<ITEM KEY=\"b\">4</ITEM>\r\n"
                                      "</Contents>\r\n");

TEST(XmlDocNavigationTest, FindChildElementSelectsRootThenEachMatchingChild)
{
    CXmlDoc doc(kItems);
    // With nothing current and the parent at document level, the first search makes the root
    // current and then finds its first ITEM child.
    ASSERT_TRUE(doc.FindChildElement(QStringLiteral("ITEM")));
    EXPECT_EQ(doc.GetTagNameAt(doc.CurrentPos()), QStringLiteral("Contents"));
    EXPECT_EQ(doc.ParentPos(), 0);
    EXPECT_EQ(doc.NodeKind(), XmlNodeElement);
    EXPECT_EQ(doc.GetChildText(), QStringLiteral("1"));
    // The next search starts after the child found before, so it passes ITEMS and IT and reaches
    // the second ITEM.
    ASSERT_TRUE(doc.FindChildElement(QStringLiteral("ITEM")));
    EXPECT_EQ(doc.GetChildAttribute(QStringLiteral("KEY")), QStringLiteral("b"));
    const int last = doc.ChildPos();
    // A failed search does not move the child position off the last match.
    EXPECT_FALSE(doc.FindChildElement(QStringLiteral("ITEM")));
    EXPECT_EQ(doc.ChildPos(), last);

    doc.ResetChildPos();
    EXPECT_EQ(doc.ChildPos(), 0);
    QStringList all;
    // An empty name matches any child element, so after the reset this walks all four children in
    // order.
    while (doc.FindChildElement())
        all << doc.GetChildText();
    EXPECT_EQ(all, QStringList({"1", "2", "3", "4"}));
}

TEST(XmlDocNavigationTest, NamesMatchWholeTagNamesOnly)
{
    struct Case {
        QString name;
        QStringList keys;
    };
    // Matching takes the whole tag name and is case-sensitive. A leading slash never matches an
    // end tag, and an empty name matches every child.
    const Case cases[] = {
        {QStringLiteral("ITEM"), {"a", "b"}},
        {QStringLiteral("ITEMS"), {"s"}},
        {QStringLiteral("IT"), {"t"}},
        {QStringLiteral("item"), {}},
        {QStringLiteral("/ITEM"), {}},
        {QString(), {"a", "s", "t", "b"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        CXmlDoc doc(kItems);
        QStringList keys;
        while (doc.FindChildElement(c.name))
            keys << doc.GetChildAttribute(QStringLiteral("KEY"));
        EXPECT_EQ(keys, c.keys);
    }
}

TEST(XmlDocNavigationTest, EnterWithoutChildLeavesNoCurrentElement)
{
    CXmlDoc doc(QStringLiteral("<DATA><ROW><ID>7</ID><NAME>x</NAME></ROW><ROW><ID>8</ID></ROW></DATA>"));
    EXPECT_FALSE(doc.EnterElement()); // nothing current yet
    ASSERT_TRUE(doc.FindElement(QStringLiteral("DATA")));
    ASSERT_TRUE(doc.EnterElement());
    // Entering makes the former current element the parent and leaves no current element, so both
    // the position and the node kind are 0.
    EXPECT_EQ(doc.CurrentPos(), 0);
    EXPECT_EQ(doc.NodeKind(), 0);
    EXPECT_EQ(doc.GetTagNameAt(doc.ParentPos()), QStringLiteral("DATA"));

    // The first search selects the first row, then looks among its children.
    ASSERT_TRUE(doc.FindChildElement(QStringLiteral("NAME")));
    EXPECT_EQ(doc.GetTagNameAt(doc.CurrentPos()), QStringLiteral("ROW"));
    EXPECT_EQ(doc.GetChildText(), QStringLiteral("x"));

    // FindElement searches the siblings after the current row, so this selects the second ROW. The
    // child search then starts over among that row's children and finds its ID.
    ASSERT_TRUE(doc.FindElement(QStringLiteral("ROW")));
    ASSERT_TRUE(doc.FindChildElement(QStringLiteral("ID")));
    EXPECT_EQ(doc.GetChildText(), QStringLiteral("8"));
    // There is no third ROW. The current position read after this failed search must come back as
    // the child position once the parent is left.
    EXPECT_FALSE(doc.FindElement(QStringLiteral("ROW")));

    const int row = doc.CurrentPos();
    // Leaving makes DATA current again and puts the row that was current at the child position. At
    // document level no parent remains, so a second leave fails.
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(doc.ChildPos(), row);
    EXPECT_EQ(doc.GetTagNameAt(doc.CurrentPos()), QStringLiteral("DATA"));
    EXPECT_EQ(doc.ParentPos(), 0);
    EXPECT_FALSE(doc.LeaveElement());
}

TEST(XmlDocNavigationTest, FindElementAtDocumentLevelWalksRootAndSiblings)
{
    // The elements are numbered 1, 2 and 3 in document order. The loop matches both a elements and
    // stops when no later sibling matches, and the last match, position 3, stays current.
    CXmlDoc doc(QStringLiteral("<a/><b/><a/>"));
    int found = 0;
    while (doc.FindElement(QStringLiteral("a")))
        ++found;
    EXPECT_EQ(found, 2);
    EXPECT_EQ(doc.CurrentPos(), 3);
}

TEST(XmlDocReadTest, ElementText)
{
    struct Case {
        const char *text;
        const char *expected;
    };
    // An element's text is its own character data with references resolved and CDATA taken as
    // written. Comments and processing instructions are skipped, and blanks at either end are
    // kept. The text is empty when the element has children or holds only white space.
    const Case cases[] = {
        {"<r>plain</r>", "plain"},
        {"<r>  spaced\r\n</r>", "  spaced\r\n"},
        {"<r>a&amp;b &lt;c&gt;</r>", "a&b <c>"},
        {"<r/>", ""},
        {"<r></r>", ""},
        {"<r>before<c/>after</r>", ""}, // an element with children has no text
        {"<r> x <![CDATA[a&amp;<b>]]> y </r>", " x a&amp;<b> y "},
        {"<r>a<!-- no -->b<?pi no?>c</r>", "abc"},
        {"<r>a<!-- no -->   <![CDATA[]]>\r\n</r>", "a"}, // white-space-only text is dropped
        {"<r>中文&#x4E2D;</r>", "中文中"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        CXmlDoc doc(QString::fromUtf8(c.text));
        EXPECT_EQ(doc.GetTextAt(1), QString::fromUtf8(c.expected));
    }
    // The a element, at position 2, has no end tag before its parent closes, so it gives no text.
    // Position 0 and a position past the last element give empty text as well.
    CXmlDoc unended(QStringLiteral("<r><a>text</r>"));
    EXPECT_EQ(unended.GetTextAt(2), QString());
    EXPECT_EQ(unended.GetTextAt(0), QString());
    EXPECT_EQ(unended.GetTextAt(99), QString());
}

TEST(XmlDocReadTest, TextOfEveryShortLengthReadsBackWhole)
{
    // Short texts are copied in blocks of eight, the last one overlapping the one
    // before; a reference or markup in any block, the last character included,
    // must still be seen.
    for (int length = 1; length <= 70; ++length) {
        // Every fifth character is a CJK character, so no text here is pure ASCII. The letters
        // change from place to place, so a block copied to the wrong place changes the result.
        QString plain;
        for (int i = 0; i < length; ++i)
            plain += i % 5 == 4 ? QChar(u'中') : QChar(u'a' + i % 26);
        struct Variant {
            QString text;
            QString expected;
        };
        // A comment right after the text must end it. An escaped ampersand at the first, middle
        // and last place must read back as one ampersand there. For length 1 all three places are
        // 0, so that variant is checked three times.
        std::vector<Variant> variants{{plain, plain}, {plain + QStringLiteral("<!---->"), plain}};
        for (const int at : {0, length / 2, length - 1}) {
            QString expected = plain;
            expected[at] = u'&';
            variants.push_back({plain.left(at) + QStringLiteral("&amp;") + plain.mid(at + 1), expected});
        }
        for (const Variant &v : variants) {
            SCOPED_TRACE(qPrintable(v.text));
            CXmlDoc doc(QStringLiteral("<r>") + v.text + QStringLiteral("</r>"));
            EXPECT_EQ(doc.GetTextAt(1), v.expected);
        }
    }
}

TEST(XmlDocReadTest, Attributes)
{
    // The element mixes double, single and missing quotes, a name with no value, blanks around the
    // equals sign, references and non-ASCII names.
    CXmlDoc doc(QStringLiteral("<r a=\"1\" b='two' c=three d e = \"sp aced\" f=\"&lt;&quot;&apos;\" 名=\"值\"/>"));
    // Attributes are read only while some element is current.
    EXPECT_EQ(doc.GetAttributeAt(1, QStringLiteral("a")), QString());
    ASSERT_TRUE(doc.FindElement());
    const struct {
        const char *name;
        const char *value;
    } cases[] = {
        {"a", "1"}, {"b", "two"}, {"c", "three"}, {"d", ""}, {"e", "sp aced"}, {"f", "<\"'"},
        {"名", "值"}, {"missing", ""}, {"/a", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(doc.GetAttributeAt(1, QString::fromUtf8(c.name)), QString::fromUtf8(c.value));
    }
    // Position 0 names no element, so it has no attributes.
    EXPECT_EQ(doc.GetAttributeAt(0, QStringLiteral("a")), QString());
}

TEST(XmlDocReadTest, ReferencesAreResolvedInOnePass)
{
    struct Case {
        const char *escaped;
        const char16_t *plain;
    };
    // Each reference is resolved only once: the ampersand that &amp; produces does not start a new
    // reference. A reference that cannot be resolved stays as written. This covers a zero or
    // out-of-range code and a name that is unknown, too long or not ASCII.
    const Case cases[] = {
        {"&amp;lt;", u"&lt;"},
        {"a & b", u"a & b"},
        {"&amp", u"&amp"},
        {"&#65;&#x41;&#X41;", u"AAA"},
        {"&#x41zz;", u"A"}, // digits are read as far as they are valid
        {"&#0;&#;&#x;", u"&#0;&#;&#x;"},
        {"&#99999999;", u"&#99999999;"},
        {"&#x1F600;", u"\U0001F600"},
        {"&unknown;", u"&unknown;"},
        {"&toolongname;", u"&toolongname;"},
        {"&thetasym;", u"\u03D1"},
        {"&中;", u"&中;"},
        {"&&lt;", u"&<"},
        {"&apos;&quot;&nbsp;&euro;", u"'\"\u00A0\u20AC"},
        {"&AMP;&Lt;", u"&<"}, // a name known in one case only is found in any case
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(CXmlDoc::UnescapeText(QString::fromUtf8(c.escaped)), QString::fromUtf16(c.plain));
    }
}

TEST(XmlDocReadTest, EntityNamesThatDifferOnlyInCaseKeepTheirOwnCharacter)
{
    struct Case {
        const char *name;
        char16_t code;
    };
    // Each pair has the same name apart from case. The exact name must therefore win over the
    // case-blind lookup that the &AMP; case in the test above relies on.
    const Case cases[] = {
        {"Oslash", 0x00D8}, {"oslash", 0x00F8}, {"Alpha", 0x0391}, {"alpha", 0x03B1},
        {"Scaron", 0x0160}, {"scaron", 0x0161}, {"Yuml", 0x0178}, {"yuml", 0x00FF},
        {"Dagger", 0x2021}, {"dagger", 0x2020}, {"Prime", 0x2033}, {"prime", 0x2032},
        {"rArr", 0x21D2}, {"rarr", 0x2192}, {"Eacute", 0x00C9}, {"eacute", 0x00E9},
        {"THORN", 0x00DE}, {"thorn", 0x00FE}, {"OElig", 0x0152}, {"oelig", 0x0153},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CXmlDoc::UnescapeText(QStringLiteral("&%1;").arg(QLatin1String(c.name))), QString(QChar(c.code)));
    }
}

TEST(XmlDocReadTest, EscapingAndUnescapingRoundTrip)
{
    // With false only <, > and & are replaced. With true both kinds of quote are replaced as well.
    // Tab, CR, LF and CJK text stay as they are in both cases.
    const QString text = QStringLiteral("<a href='x'>\"&\"\t\r\n中文</a>");
    EXPECT_EQ(CXmlDoc::EscapeText(text, false),
              QStringLiteral("&lt;a href='x'&gt;\"&amp;\"\t\r\n中文&lt;/a&gt;"));
    EXPECT_EQ(CXmlDoc::EscapeText(text, true),
              QStringLiteral("&lt;a href=&apos;x&apos;&gt;&quot;&amp;&quot;\t\r\n中文&lt;/a&gt;"));
    EXPECT_EQ(CXmlDoc::UnescapeText(CXmlDoc::EscapeText(text, true)), text);
}

TEST(XmlDocReadTest, CopiesAreIndependent)
{
    CXmlDoc doc(QStringLiteral("<r><a>1</a></r>"));
    ASSERT_TRUE(doc.FindChildElement(QStringLiteral("a")));
    // The copy keeps the navigation position, and adding an element to it leaves the source's two
    // elements alone.
    CXmlDoc copy(doc);
    EXPECT_EQ(copy.ChildPos(), doc.ChildPos());
    EXPECT_EQ(copy.GetChildText(), QStringLiteral("1"));
    ASSERT_TRUE(copy.AddChildElement(QStringLiteral("b"), QStringLiteral("2")));
    EXPECT_EQ(doc.ElementCount(), 2);
    EXPECT_EQ(copy.ElementCount(), 3);
    CXmlDoc assigned;
    assigned = copy;
    EXPECT_EQ(assigned.GetDocText(), copy.GetDocText());
    EXPECT_EQ(assigned.GetChildText(), QStringLiteral("2"));
    // Self-assignment must leave the document and its three elements whole.
    assigned = assigned;
    EXPECT_EQ(assigned.ElementCount(), 3);
}

} // namespace
