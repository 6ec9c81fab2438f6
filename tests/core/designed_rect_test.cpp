/*
 * Checks that DesignedRect turns a record's stored left, top, width and height plus an offset into
 * a widget rectangle, with each value held within plus or minus QWIDGETSIZE_MAX.
 */
#include "core/designed_rect.h"
#include "core/dlg_file.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <climits>

// A stored design may claim any coordinates: the rectangle keeps what a widget
// can take and never overflows, with or without an offset.
TEST(DesignedRectTest, CoordinatesAreCutToWhatAWidgetTakes)
{
    constexpr int M = QWIDGETSIZE_MAX;
    struct Case {
        qint32 left, top, width, height;
        QPoint offset;
        QRect expected;
    } cases[] = {
        {10, 20, 30, 40, {}, QRect(10, 20, 30, 40)},
        {10, 20, 30, 40, {5, 7}, QRect(15, 27, 30, 40)},
        {-10, -20, 0, -3, {}, QRect(-10, -20, 0, -3)},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, {}, QRect(M, M, M, M)},
        {INT_MIN, INT_MIN, INT_MIN, INT_MIN, {}, QRect(-M, -M, -M, -M)},
        {INT_MAX, INT_MIN, 1, 1, {INT_MAX, INT_MIN}, QRect(M, -M, 1, 1)},
        {M - 1, 0, 5, 5, {3, 0}, QRect(M, 0, 5, 5)},
    };
    // The offset is added before the limit is applied: M - 1 + 3 gives M, and INT_MAX plus INT_MAX
    // ends at M instead of wrapping. A negative height such as -3 is kept as stored.
    for (const Case &c : cases) {
        CDlgFile record;
        record.Left = c.left;
        record.Top = c.top;
        record.Width = c.width;
        record.Height = c.height;
        const QRect rect = DesignedRect(record, c.offset);
        EXPECT_EQ(rect, c.expected) << c.left << ' ' << c.top << ' ' << c.width << ' ' << c.height;
        EXPECT_EQ(rect.size(), c.expected.size());
    }
}
