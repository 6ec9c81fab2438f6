// The stored form of the designer's lists: rows read from and written back to
// their "Contents" documents, attributes in their order, the empty list as the
// empty text, texts that are not well formed read as no rows.
#include "designer/editors/item_list_form.h"

#include "core/xml_doc.h"

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

// The attribute names of the root's first "ITEM", in document order.
QStringList AttributeOrder(const QString &text)
{
    QStringList names;
    const qsizetype start = text.indexOf(QStringLiteral("<ITEM"));
    const qsizetype end = text.indexOf(u'>', start);
    const QString tag = text.mid(start, end - start);
    for (qsizetype at = tag.indexOf(u'='); at > 0; at = tag.indexOf(u'=', at + 1)) {
        const qsizetype space = tag.lastIndexOf(u' ', at);
        names.append(tag.mid(space + 1, at - space - 1));
        at = tag.indexOf(u'"', tag.indexOf(u'"', at) + 1);
    }
    return names;
}

TEST(ItemListFormTest, RowsRoundTripWithTheirAttributesInOrder)
{
    const struct {
        const char *label;
        const ItemListForm &form;
        QList<QStringList> rows;
        QStringList attributes;
    } cases[] = {
        {"messages", MessageListForm(),
         {{"Edit1", "0", "10", "", ""}, {"备注", "1", "22", "?客户名称 & <x>", "'?客户类别'==\"批发\""},
          {"Grid0", "0", "77", "<WORD/>", ""}},
         {"ACCEPT", "SENDCON", "MESSAGETYPE", "MESSAGEPAR", "EXPRESSIONPAR"}},
        {"button messages", ButtonMessageListForm(), {{"Dlg0", "1", "53", "Grid1;Grid2"}},
         {"ACCEPT", "SENDCON", "MESSAGETYPE"}},
        {"verifications", VerificationListForm(),
         {{"名称必填", "1", "'?客户名称'!=''", "1", "0", "客户名称不能为空", "0"}},
         {"NAME", "TIME", "TIPTYPE", "TIPCONDITION", "TIPCONTENTS", "ENGINE"}},
        {"calculations", CalculationListForm(), {{"合计", "Static0", "1", "select sum(余额) from 客户"}},
         {"NAME", "RESULT", "ENGINE"}},
    };
    for (const auto &c : cases) {
        const QString text = c.form.Write(c.rows);
        ASSERT_TRUE(CXmlDoc(text).IsWellFormed()) << c.label << ": " << qPrintable(text);
        EXPECT_TRUE(text.startsWith(QStringLiteral("<Contents>"))) << c.label;
        EXPECT_EQ(AttributeOrder(text), c.attributes) << c.label << ": " << qPrintable(text);
        EXPECT_EQ(c.form.Read(text), c.rows) << c.label;
        EXPECT_EQ(c.form.Write({}), QString()) << c.label;
    }

    // "EXPRESSIONPAR" is written empty whatever was read; codes without a name are
    // kept as they are.
    const QString stored = QStringLiteral(
        "<Contents><ITEM ACCEPT=\"a\" SENDCON=\"0\" MESSAGETYPE=\"99\" MESSAGEPAR=\"p\" EXPRESSIONPAR=\"old\">c</ITEM></Contents>");
    const QList<QStringList> rows = MessageListForm().Read(stored);
    EXPECT_EQ(rows, (QList<QStringList>{{"a", "0", "99", "p", "c"}}));
    CXmlDoc written(MessageListForm().Write(rows));
    ASSERT_TRUE(written.FindElement() && written.FindChildElement(QStringLiteral("ITEM")));
    EXPECT_EQ(written.GetChildAttribute(QStringLiteral("EXPRESSIONPAR")), QString());
    EXPECT_EQ(written.GetChildAttribute(QStringLiteral("MESSAGETYPE")), QStringLiteral("99"));
}

TEST(ItemListFormTest, EmptyAndBrokenTextsReadAsNoRows)
{
    for (const char *text : {"", "<Contents>", "<Contents><ITEM ACCEPT=\"a\"></Contents>", "not xml",
                             "<Contents/><Contents/>"})
        EXPECT_TRUE(MessageListForm().Read(QString::fromUtf8(text)).isEmpty()) << text;
    EXPECT_TRUE(MessageListForm().Read(QStringLiteral("<Contents/>")).isEmpty());
}

} // namespace
} // namespace vesk::test
