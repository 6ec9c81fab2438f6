// The per-control rights document: written in list order with "Disabled" before
// "Hide", read from any root in any attribute order, missing flags as 0.
#include "core/control_rights_document.h"

#include <gtest/gtest.h>

namespace {

TEST(ControlRightsDocumentTest, WritesEveryItemInOrderAndReadsItBack)
{
    ControlRightsArray rights;
    rights.Add(ControlRightsItem{QStringLiteral("电话"), 0, 0, 0, 0, 1});
    rights.Add(ControlRightsItem{QStringLiteral("A&B \"x\""), 1, 1, 1, 1, 0});
    const QString text = WriteControlRights(rights);
    EXPECT_TRUE(text.startsWith(QStringLiteral("<Data>"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral(
        "<CTRL Name=\"电话\" ReadOnly=\"0\" NoAdd=\"0\" NoDelete=\"0\" Disabled=\"0\" Hide=\"1\"/>")))
        << qPrintable(text);
    ControlRightsArray back;
    ASSERT_TRUE(ReadControlRights(text, &back));
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back[1].Name, QStringLiteral("A&B \"x\""));
    EXPECT_EQ(back[0].Hide, 1);
    EXPECT_EQ(back[1].Disabled, 1);
    EXPECT_EQ(back[1].Hide, 0);
}

TEST(ControlRightsDocumentTest, ReadsAnyRootAnyOrderAndMissingFlagsAsZero)
{
    const struct {
        const char *text;
        bool parses;
        int count;
        int hide, disabled, readOnly; // of the first item
    } cases[] = {
        {"<Data><CTRL Name=\"a\" Hide=\"1\" Disabled=\"1\"/></Data>", true, 1, 1, 1, 0},
        {"<Other><CTRL Name=\"a\" ReadOnly=\"1\"/><X/><CTRL Name=\"b\"/></Other>", true, 2, 0, 0, 1},
        {"<Data><CTRL Name=\"a\" Hide=\"x\"/><CTRL Name=\"a\" Hide=\"1\"/></Data>", true, 2, 0, 0, 0},
        {"<Data/>", true, 0, 0, 0, 0},
        {"<Data><CTRL", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        ControlRightsArray rights;
        EXPECT_EQ(ReadControlRights(QString::fromUtf8(c.text), &rights), c.parses) << c.text;
        ASSERT_EQ(rights.GetSize(), c.count) << c.text;
        if (c.count == 0)
            continue;
        EXPECT_EQ(rights[0].Hide, c.hide) << c.text;
        EXPECT_EQ(rights[0].Disabled, c.disabled) << c.text;
        EXPECT_EQ(rights[0].ReadOnly, c.readOnly) << c.text;
        EXPECT_EQ(FindControlRights(rights, QStringLiteral("a")), 0) << c.text;
    }
}

// An editor's changes laid over what a design save stored since the editor read
// the rights: a change lands where the stored entry is still as read, and the
// control whose entry was moved away or moved in is named and keeps the stored.
TEST(ControlRightsDocumentTest, AnEditorsChangesAreLaidOverTheStoredRightsOrNamed)
{
    // Entries "name:ReadOnly,Hide", in document order.
    const auto document = [](std::initializer_list<const char *> entries) {
        ControlRightsArray rights;
        for (const char *entry : entries) {
            const QStringList parts = QString::fromUtf8(entry).split(u':');
            const QStringList flags = parts[1].split(u',');
            rights.Add(ControlRightsItem{parts[0], flags[0].toInt(), 0, 0, 0, flags[1].toInt()});
        }
        return WriteControlRights(rights);
    };
    const auto entries = [](const QString &text) {
        ControlRightsArray rights;
        EXPECT_TRUE(ReadControlRights(text, &rights)) << qPrintable(text);
        QStringList list;
        for (qsizetype i = 0; i < rights.GetSize(); ++i)
            list << QStringLiteral("%1:%2,%3").arg(rights[i].Name).arg(rights[i].ReadOnly).arg(rights[i].Hide);
        return list.join(u' ');
    };
    const struct {
        std::initializer_list<const char *> read, given, stored;
        const char *rebased, *lost;
    } cases[] = {
        // A new entry and a changed one, beside an entry the design save renamed.
        {{"a:0,1", "b:0,1"}, {"a:1,1", "b:0,1", "c:1,0"}, {"a:0,1", "x:0,1"}, "a:1,1 x:0,1 c:1,0", ""},
        // The changed entry itself was renamed away, or another one renamed onto
        // the name the editor gave a new entry.
        {{"a:0,1"}, {"a:1,1"}, {"x:0,1"}, "x:0,1", "a"},
        {{"a:0,1"}, {"a:0,1", "b:1,0"}, {"b:0,1"}, "b:0,1", "b"},
        // An entry of every flag 0 is no change; an unchanged one stays as stored.
        {{"a:0,1"}, {"a:0,1", "b:0,0"}, {"a:0,0"}, "a:0,0", ""},
    };
    for (const auto &c : cases) {
        const QString stored = document(c.stored);
        QString rebased;
        QStringList lost;
        ASSERT_TRUE(RebaseControlRights(document(c.read), document(c.given), stored, &rebased, &lost));
        EXPECT_EQ(entries(rebased), QString::fromUtf8(c.rebased)) << c.rebased;
        EXPECT_EQ(lost.join(u' '), QString::fromUtf8(c.lost)) << c.rebased;
        if (QString::fromUtf8(c.rebased) == entries(stored))
            EXPECT_EQ(rebased, stored) << "nothing laid over: the stored text as it stands";
    }
    QString rebased;
    QStringList lost;
    EXPECT_FALSE(RebaseControlRights(QStringLiteral("<Data><CTRL"), document({"a:1,0"}), QString(), &rebased, &lost));
}

} // namespace
