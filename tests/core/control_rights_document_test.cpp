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

} // namespace
