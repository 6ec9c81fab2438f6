/*
 * Tests the helpers that cut lists apart. SplitHead returns the text before the first separator
 * and leaves only the rest in its argument, so repeated calls walk a list. SplitListHead and
 * ListPieceText do the same, but keep a value wrapped by WholeListValue in one piece even when it
 * holds the separator. JoinWholeValues and SplitWholeValues take a list apart and back unchanged.
 */
#include "core/split_head.h"

#include <QList>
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
        // Both the returned head and the shortened argument are checked for each case, because
        // SplitHead changes its input in place.
        EXPECT_EQ(SplitHead(text, QString::fromUtf8(c.separator)), QString::fromUtf8(c.head)) << c.text;
        EXPECT_EQ(text, QString::fromUtf8(c.rest)) << c.text;
    }
}

TEST(SplitHeadTest, RepeatedCutsWalkAList)
{
    QString list = QStringLiteral("一;二;;三");
    QStringList parts;
    // Each call shortens the list, so the loop ends. "一;二;;三" gives four parts, including the
    // empty one between ";;". A list ending in ";" would stop once the rest is empty and would not
    // yield a final empty part.
    while (!list.isEmpty())
        parts << SplitHead(list, QStringLiteral(";"));
    EXPECT_EQ(parts, (QStringList{QStringLiteral("一"), QStringLiteral("二"), QString(), QStringLiteral("三")}));
}

TEST(SplitHeadTest, AWholeValueIsNeverCut)
{
    const QString value = QStringLiteral("a;b=c&d@e");
    QString list = QStringLiteral("x=") + WholeListValue(value) + QStringLiteral(";y=") + WholeListValue(QString())
                   + QStringLiteral(";z");
    QStringList pieces;
    QList<bool> filled;
    while (!list.isEmpty()) {
        QString entry = SplitListHead(list, QStringLiteral(";"));
        bool holds = false;
        const QString name = ListPieceText(SplitListHead(entry, QStringLiteral("=")));
        // The flag reports whether the piece was a wrapped value. It is true for y even though its
        // value is empty, and false for z, which has no "=" and so no value at all.
        pieces << name + u'|' + ListPieceText(entry, &holds);
        filled << holds;
    }
    EXPECT_EQ(pieces, (QStringList{QStringLiteral("x|a;b=c&d@e"), QStringLiteral("y|"), QStringLiteral("z|")}));
    EXPECT_EQ(filled, (QList<bool>{true, true, false}));
    // A list without whole values splits as SplitHead does; marks inside a value
    // cannot end it early.
    QString plain = QStringLiteral("a;b");
    EXPECT_EQ(SplitListHead(plain, QStringLiteral(";")), QStringLiteral("a"));
    EXPECT_EQ(plain, QStringLiteral("b"));
    QString tricky = WholeListValue(QStringLiteral("p") + QChar(0xFDD1) + QStringLiteral(";q")) + QStringLiteral(";r");
    EXPECT_EQ(ListPieceText(SplitListHead(tricky, QStringLiteral(";"))), QStringLiteral("p;q"));
    EXPECT_EQ(tricky, QStringLiteral("r"));
}

TEST(SplitHeadTest, JoinedValuesSplitBackWhole)
{
    const QList<QStringList> lists = {
        {QStringLiteral("select * from 订单 where 币种<>'US$'"), QStringLiteral("select 1")},
        {QStringLiteral("$"), QString(), QStringLiteral("a$b$")},
        {QString()},
        {QStringLiteral("一")},
    };
    // Each list has to survive a join followed by a split. The lists include values that hold the
    // separator, a value that is only the separator, empty values and a list of one null text.
    for (const QStringList &values : lists)
        EXPECT_EQ(SplitWholeValues(JoinWholeValues(values, QStringLiteral("$")), QStringLiteral("$")), values)
            << qPrintable(values.join(u'|'));
    // Lists written without the marks split at every separator, as always.
    const struct {
        const char *list;
        QStringList values;
    } plain[] = {
        {"a$b", {"a", "b"}},
        {"a$", {"a", ""}},
        {"$", {"", ""}},
        {"", {""}},
    };
    // Without marks, n separators give n+1 values. So "a$" gives "a" and an empty value, "$" gives
    // two empty values, and "" gives one.
    for (const auto &c : plain)
        EXPECT_EQ(SplitWholeValues(QString::fromUtf8(c.list), QStringLiteral("$")), c.values) << c.list;
}

} // namespace
