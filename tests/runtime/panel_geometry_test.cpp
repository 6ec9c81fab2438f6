#include "runtime/panel_geometry.h"

#include "support/panel_designs.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <climits>

namespace {

using vesk::test::ControlDesign;

// A design of 600 x 425 (400 below the caption bar) in a tab form of each size.
TEST(PanelGeometryTest, FormScaleStretchesButNeverShrinksTheDesign)
{
    const struct {
        QSize client;
        float sx, sy;
        QSize scroll;
        QRect control; // where (20, 30, 100, 24) lands
    } cases[] = {
        // Smaller than the design: not scaled, scrolls over W x (H - 25).
        {{400, 300}, 1.0f, 1.0f, {600, 400}, {20, 30, 100, 24}},
        // Exactly the design's client area.
        {{600, 400}, 1.0f, 1.0f, {600, 400}, {20, 30, 100, 24}},
        // Wider and taller: CW / W and CH / (H - 25).
        {{900, 800}, 1.5f, 2.0f, {900, 800}, {30, 60, 150, 48}},
        // Only wider.
        {{1200, 300}, 2.0f, 1.0f, {1200, 400}, {40, 30, 200, 24}},
        // Only taller.
        {{500, 600}, 1.0f, 1.5f, {600, 600}, {20, 45, 100, 36}},
    };
    for (const auto &c : cases) {
        QSize scroll;
        const PanelScale scale = FormScale(QSize(600, 425), c.client, &scroll);
        SCOPED_TRACE(testing::Message() << c.client.width() << "x" << c.client.height());
        EXPECT_TRUE(scale.scaled);
        EXPECT_FLOAT_EQ(scale.sx, c.sx);
        EXPECT_FLOAT_EQ(scale.sy, c.sy);
        EXPECT_EQ(scale.dx, 0);
        EXPECT_EQ(scale.dy, 0);
        EXPECT_EQ(scroll, c.scroll);
        EXPECT_EQ(ControlRect(*ControlDesign(3, {20, 30, 100, 24}, "e"), scale), c.control);
    }
}

TEST(PanelGeometryTest, ScaledRectanglesAreCutTowardZeroInSinglePrecision)
{
    // 350 / 300 in single precision is 1.1666666: 54 of the design become 62.999996,
    // cut to 62 (the exact product would be 63).
    QSize scroll;
    const PanelScale scale = FormScale(QSize(300, 425), QSize(350, 300), &scroll);
    EXPECT_FLOAT_EQ(scale.sx, 350.0f / 300.0f);
    const QRect rect = ControlRect(*ControlDesign(3, {54, 7, 54, 20}, "e"), scale);
    EXPECT_EQ(rect, QRect(62, 7, 62, 20));
}

TEST(PanelGeometryTest, DialogsPlaceControlsAtTheirDesignedRectangles)
{
    const PanelScale dialog;
    EXPECT_FALSE(dialog.scaled);
    EXPECT_EQ(ControlRect(*ControlDesign(1, {17, 23, 81, 19}, "s"), dialog), QRect(17, 23, 81, 19));
    // A drop-down list is four times as tall, room for its open list.
    EXPECT_EQ(DropDownRect(QRect(420, 20, 180, 22)), QRect(420, 20, 180, 88));
}

TEST(PanelGeometryTest, DesignsWithoutSizeOrWithHugeNumbersStayFinite)
{
    QSize scroll;
    // No width, and a height that leaves nothing below the caption bar: nothing to
    // stretch (a division by zero or a negative factor otherwise).
    const struct {
        QSize design;
        float sx, sy;
    } cases[] = {{{0, 0}, 1.0f, 1.0f}, {{0, 25}, 1.0f, 1.0f}, {{300, 10}, 800.0f / 300.0f, 1.0f}};
    for (const auto &c : cases) {
        const PanelScale scale = FormScale(c.design, QSize(800, 600), &scroll);
        EXPECT_FLOAT_EQ(scale.sx, c.sx);
        EXPECT_FLOAT_EQ(scale.sy, c.sy);
        EXPECT_GE(scroll.width(), 0);
        EXPECT_GE(scroll.height(), 0);
    }
    // Heights at the ends of the stored range: the caption bar is taken off without
    // wrapping, and what is left scrolls over no more than a widget takes.
    const struct {
        int height;
        int scrollHeight;
    } heights[] = {{INT_MIN, 0}, {INT_MIN + 24, 0}, {-1, 0}, {INT_MAX, QWIDGETSIZE_MAX}, {1 << 30, QWIDGETSIZE_MAX}};
    for (const auto &h : heights) {
        const PanelScale scale = FormScale(QSize(300, h.height), QSize(800, 600), &scroll);
        EXPECT_FLOAT_EQ(scale.sy, 1.0f) << h.height;
        EXPECT_EQ(scroll, QSize(800, h.scrollHeight)) << h.height;
    }
    // Rectangles beyond what a widget can take are cut to it instead of overflowing.
    const PanelScale big = FormScale(QSize(1, 26), QSize(4000, 4000), &scroll);
    const auto raw = [](qint32 left, qint32 top, qint32 width, qint32 height) {
        auto record = ControlDesign(3, {}, "e");
        record->Left = left;
        record->Top = top;
        record->Width = width;
        record->Height = height;
        return record;
    };
    const QRect rect = ControlRect(*raw(2000000000, -2000000000, 2000000000, 5), big);
    EXPECT_LE(rect.right(), QWIDGETSIZE_MAX);
    EXPECT_GE(rect.top(), -QWIDGETSIZE_MAX);
    EXPECT_EQ(ControlRect(*raw(2147483647, 0, 2147483647, 1), PanelScale{}).left(), QWIDGETSIZE_MAX);
}

} // namespace
