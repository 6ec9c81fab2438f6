/*
 * Checks, with random documents, that XmlChildNames answers a run of name lookups the same way
 * repeated CXmlDoc::FindChildElement calls do. XmlChildNames is built once over the children of
 * the document's first element. foundOneByOne moves the CXmlDoc child cursor, and foundByName
 * feeds each NextPlace call the place last found. Both report the found element's position, or 0
 * for a miss, so their vectors can be compared whole.
 */
#include "core/xml_child_names.h"

#include <QStringList>

#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The positions that FindChildElement finds for the names in turn under the
// document's first element, each search starting after the last found.
std::vector<int> foundOneByOne(const QString &text, const QStringList &names)
{
    CXmlDoc doc(text);
    std::vector<int> found;
    if (!doc.FindElement())
        return found;
    for (const QString &name : names)
        found.push_back(doc.FindChildElement(name) ? doc.ChildPos() : 0);
    return found;
}

// Same search as foundOneByOne, but through XmlChildNames places, mapped back to document
// positions with PositionAt.
std::vector<int> foundByName(const QString &text, const QStringList &names)
{
    CXmlDoc doc(text);
    std::vector<int> found;
    if (!doc.FindElement())
        return found;
    const XmlChildNames children(doc, doc.CurrentPos());
    // -1 starts the first search before the first child.
    int after = -1;
    for (const QString &name : names) {
        const int place = children.NextPlace(after, name);
        // A miss (negative place) leaves `after` unchanged, so the next name is searched from the
        // same point the cursor search would use.
        if (place >= 0)
            after = place;
        found.push_back(place >= 0 ? children.PositionAt(place) : 0);
    }
    return found;
}

TEST(XmlChildNamesTest, FindsWhatFindChildElementFinds)
{
    // The pieces include near misses for "a": "ab", a tagged attribute and a tab before "/>". They
    // also include an "a" nested inside "c" that must not count at this level, a non-ASCII name,
    // bare text and a comment holding "<a>".
    const QStringList children = {
        QStringLiteral("<a>1</a>"), QStringLiteral("<b/>"), QStringLiteral("<ab>2</ab>"), QStringLiteral("<a x='1'>3</a>"),
        QStringLiteral("<a\t/>"), QStringLiteral("<c><a>inner</a></c>"), QStringLiteral("<中文>4</中文>"), QStringLiteral("text"),
        QStringLiteral("<!-- <a> -->"), QStringLiteral("<b>5</b>"),
    };
    // The names include an empty QString, "/a", "A" (case differs), "a b", and "x", which appears
    // only as an attribute name.
    const QStringList names = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("ab"), QStringLiteral("c"),
                               QStringLiteral("中文"), QString(), QStringLiteral("/a"), QStringLiteral("A"),
                               QStringLiteral("a b"), QStringLiteral("x")};
    // A fixed seed makes every failing document reproducible from the printed text.
    std::mt19937 random(86);
    for (int round = 0; round < 400; ++round) {
        QString text = QStringLiteral("<R>");
        const int count = std::uniform_int_distribution<int>(0, 12)(random);
        for (int i = 0; i < count; ++i)
            text += children[std::uniform_int_distribution<qsizetype>(0, children.size() - 1)(random)];
        // Some documents end inside their last child.
        text += round % 7 == 0 ? QStringLiteral("<a") : QStringLiteral("</R>");
        QStringList asked;
        const int askedCount = std::uniform_int_distribution<int>(0, 10)(random);
        for (int i = 0; i < askedCount; ++i)
            asked << names[std::uniform_int_distribution<qsizetype>(0, names.size() - 1)(random)];
        // On a mismatch, the message prints the document and the comma-joined names.
        ASSERT_EQ(foundByName(text, asked), foundOneByOne(text, asked))
            << qPrintable(text) << " / " << qPrintable(asked.join(u','));
    }
}

} // namespace
