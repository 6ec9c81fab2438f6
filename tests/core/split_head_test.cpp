#include "core/split_head.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(SplitHeadTest, CutsAtTheFirstSeparator)
{
    const struct {
        const char *text, *separator, *head, *rest;
    } cases[] = {
        {"A=Edit1;B=Edit2", ";", "A=Edit1", "B=Edit2"},
        {"A=Edit1", "=", "A", "Edit1"},
        {"a\r\ngo\r\nb", "\r\ngo\r\n", "a", "b"},
        {";lead", ";", "", "lead"},
        {"trail;", ";", "trail", ""},
        {"a;;b", ";", "a", ";b"},
        // Without the separator: the whole text, nothing left.
        {"Edit1", ";", "Edit1", ""},
        {"", ";", "", ""},
        {"abc", "", "abc", ""},
    };
    for (const auto &c : cases) {
        QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(SplitHead(text, QString::fromUtf8(c.separator)), QString::fromUtf8(c.head)) << c.text;
        EXPECT_EQ(text, QString::fromUtf8(c.rest)) << c.text;
    }
}

TEST(SplitHeadTest, RepeatedCutsWalkAList)
{
    QString list = QStringLiteral("一;二;;三");
    QStringList parts;
    while (!list.isEmpty())
        parts << SplitHead(list, QStringLiteral(";"));
    EXPECT_EQ(parts, (QStringList{QStringLiteral("一"), QStringLiteral("二"), QString(), QStringLiteral("三")}));
}

} // namespace
