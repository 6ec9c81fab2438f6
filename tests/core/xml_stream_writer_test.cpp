#include "core/xml_doc.h"
#include "core/xml_stream_writer.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// The writer's text must be the text CXmlDoc gives the same elements: readers
// of both kinds of document see no difference.
TEST(XmlStreamWriter, WritesWhatTheDocumentClassWrites)
{
    const QString texts[] = {QString(), QStringLiteral("plain"), QStringLiteral("a<b & c>d \"q\" 'x'"),
                             QStringLiteral("名字\r\n第二行")};
    for (const QString &value : texts) {
        SCOPED_TRACE(value.toStdString());
        CXmlDoc doc;
        doc.AddSiblingElement(QStringLiteral("DATA"));
        doc.AddChildElement(QStringLiteral("FIELD"));
        doc.EnterElement();
        doc.AddChildElement(QStringLiteral("COL"), QStringLiteral("ID"));
        doc.SetChildAttributeInt(QStringLiteral("TYPE"), 3);
        doc.AddChildElement(QStringLiteral("COL"), value);
        doc.SetChildAttribute(QStringLiteral("TYPE"), value);
        doc.LeaveElement();
        for (int r = 0; r < 2; ++r) {
            doc.AddChildElement(QStringLiteral("ROW"));
            doc.EnterElement();
            doc.AddChildElement(QStringLiteral("ID"), QString::number(r));
            doc.AddChildElement(QStringLiteral("V"), value);
            doc.LeaveElement();
        }
        doc.AddChildElement(QStringLiteral("ROW"));
        doc.AddChildElement(QStringLiteral("ITEM"), value);
        doc.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("k"));

        XmlStreamWriter writer(QStringLiteral("DATA"));
        writer.BeginElement(u"FIELD");
        writer.AddElement(u"COL", u"ID", u"TYPE", u"3");
        writer.AddElement(u"COL", value, u"TYPE", value);
        writer.EndElement();
        for (int r = 0; r < 2; ++r) {
            writer.BeginElement(u"ROW");
            writer.AddElement(u"ID", QString::number(r));
            writer.AddElement(u"V", value);
            writer.EndElement();
        }
        writer.BeginElement(u"ROW");
        writer.EndElement();
        writer.AddElement(u"ITEM", value, u"KEY", u"k");
        EXPECT_EQ(writer.Finish(), doc.GetDocText());
    }

    CXmlDoc rootOnly;
    rootOnly.AddSiblingElement(QStringLiteral("DATA"));
    EXPECT_EQ(XmlStreamWriter(QStringLiteral("DATA")).Finish(), rootOnly.GetDocText());
    XmlStreamWriter emptyField(QStringLiteral("DATA"));
    emptyField.BeginElement(u"FIELD");
    rootOnly.AddChildElement(QStringLiteral("FIELD"));
    EXPECT_EQ(emptyField.Finish(), rootOnly.GetDocText());
}

} // namespace
