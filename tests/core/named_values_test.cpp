// Values documents by name: XML names keep the elements they always had, any other
// name is written so that the document stays readable and reads back.
#include "core/named_values.h"
#include "core/xml_doc.h"

#include <gtest/gtest.h>

namespace {

TEST(NamedValuesTest, EveryNameReadsBackAndXmlNamesKeepTheirElements)
{
    const QList<QPair<QString, QString>> values = {
        {QStringLiteral("客户编号"), QStringLiteral("2")},   {QStringLiteral("1月"), QStringLiteral("一月 <新>")},
        {QStringLiteral("单价(元)"), QStringLiteral("2.5")}, {QStringLiteral("1"), QStringLiteral("&")},
        {QStringLiteral("a_x0031_b"), QStringLiteral("x")},  {QStringLiteral("A B"), QString()},
    };
    CXmlDoc doc;
    doc.AddSiblingElement(QStringLiteral("Contents"));
    for (const auto &[name, value] : values)
        EXPECT_TRUE(AddNamedValue(doc, name, value)) << qPrintable(name);
    const QString text = doc.GetDocText();
    ASSERT_TRUE(CXmlDoc(text).IsWellFormed()) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("<客户编号>2</客户编号>"))) << qPrintable(text);

    QList<QPair<QString, QString>> read;
    ASSERT_TRUE(ReadNamedValues(text, &read));
    EXPECT_EQ(read, values);
    for (const auto &[name, value] : values) {
        QString found;
        EXPECT_TRUE(NamedValueOf(text, name, &found)) << qPrintable(name);
        EXPECT_EQ(found, value) << qPrintable(name);
    }
    QString none;
    EXPECT_FALSE(NamedValueOf(text, QStringLiteral("2月"), &none));
    EXPECT_FALSE(NamedValueOf(text, QString(), &none));
    EXPECT_FALSE(NamedValueOf(QStringLiteral("<Contents><1>2</1></Contents>"), QStringLiteral("1"), &none));

    // A document written before names were escaped holds an XML name as it stands.
    QString old;
    EXPECT_TRUE(NamedValueOf(QStringLiteral("<Contents><a_x0031_b>旧</a_x0031_b></Contents>"), QStringLiteral("a_x0031_b"),
                             &old));
    EXPECT_EQ(old, QStringLiteral("旧"));
}

} // namespace
