// Column names as element names: XML names stand as they are, any other name is
// escaped so that it parses as one element and reads back as the name it was.
#include "core/xml_doc.h"
#include "core/xml_names.h"
#include "core/xml_stream_writer.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

TEST(XmlNamesTest, NamesAndTheirElements)
{
    const struct {
        const char16_t *column;
        const char16_t *element;
        bool xmlName;
    } cases[] = {
        {u"NAME", u"NAME", true},
        {u"名称", u"名称", true},
        {u"ST_NAME", u"ST_NAME", true},
        {u"A:B-C.D", u"A:B-C.D", true},
        {u"A_X0020_B", u"A_X0020_B", true},
        {u"A_x12", u"A_x12", true},
        {u"A B", u"A_x0020_B", false},
        {u" A", u"_x0020_A", false},
        {u"1ST_NAME", u"_x0031_ST_NAME", false},
        {u"2013", u"_x0032_013", false},
        {u"单 价", u"单_x0020_价", false},
        {u"A\"B<C>&", u"A_x0022_B_x003C_C_x003E__x0026_", false},
        {u"-A", u"_x002D_A", false},
        // An underscore that would read as an escape is escaped itself.
        {u"A_x0020_B", u"A_x005F_x0020_B", true},
        {u"_xABCD ", u"_x005F_xABCD_x0020_", false},
        {u"_xABCDE", u"_xABCDE", true},
        {u"", u"", false},
    };
    for (const auto &c : cases) {
        const QString column = QString::fromUtf16(c.column);
        EXPECT_EQ(XmlElementNameOf(column), QString::fromUtf16(c.element)) << qPrintable(column);
        EXPECT_EQ(ColumnNameOfElement(XmlElementNameOf(column)), column) << qPrintable(column);
        EXPECT_EQ(IsXmlName(column), c.xmlName) << qPrintable(column);
    }
    // Read back: lower-case digits too; what is no escape stays as it is.
    EXPECT_EQ(ColumnNameOfElement(QStringLiteral("A_x002d_B")), QStringLiteral("A-B"));
    EXPECT_EQ(ColumnNameOfElement(QStringLiteral("A_x00G0_B_x")), QStringLiteral("A_x00G0_B_x"));
    EXPECT_EQ(ColumnNameOfElement(QStringLiteral("_x0041")), QStringLiteral("_x0041"));
}

// Any text, odd characters and lone surrogates included, comes back from a
// parsed document as it went in, as one element under its parent.
TEST(XmlNamesTest, EveryNameSurvivesADocument)
{
    QRandomGenerator random(20240611);
    const char16_t alphabet[] = u"aZ_x0F9 :-.\"'<>&=/?!;\\名\xB7\x0301\xD83D\xDE00\xDC00\xD800\xFFFE";
    const int letters = int(std::size(alphabet)) - 1;
    for (int round = 0; round < 2000; ++round) {
        QString column;
        const int length = random.bounded(1, 9);
        for (int i = 0; i < length; ++i)
            column += QChar(alphabet[random.bounded(letters)]);
        const QString element = XmlElementNameOf(column);
        ASSERT_TRUE(IsXmlName(element)) << qPrintable(column);
        XmlStreamWriter writer(QStringLiteral("ROW"));
        writer.AddElement(element, QStringLiteral("v"));
        writer.AddElement(u"NEXT", u"w");
        CXmlDoc doc;
        ASSERT_TRUE(doc.SetDocText(writer.Finish())) << qPrintable(column);
        ASSERT_TRUE(doc.FindElement() && doc.FindChildElement());
        EXPECT_EQ(ColumnNameOfElement(doc.GetTagNameAt(doc.ChildPos())), column);
        EXPECT_EQ(doc.GetChildText(), QStringLiteral("v"));
        doc.ResetChildPos();
        EXPECT_TRUE(doc.FindChildElement(element)) << qPrintable(column);
    }
}

} // namespace
