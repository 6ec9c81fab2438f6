/*
 * Checks the conversion of dialog units to pixels. MulDiv scales with rounding and has a failure
 * value. mapDialogRect and mapDialogSize scale horizontal values by base.x / 4 and vertical ones
 * by base.y / 8. dialogBaseUnits measures a font for its base units, and each font gets its own
 * units whatever fonts were measured before it.
 */
#include "platform/dialog_units.h"

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

TEST(DialogUnitsTest, MulDivRoundsHalfAwayFromZero)
{
    // Each case is number * numerator / denominator. An odd count of negative signs gives a
    // negative result, and -1 marks a result that does not fit an int or a zero denominator.
    const struct {
        int number, numerator, denominator, expected;
    } cases[] = {
        {7, 6, 4, 11},          // 10.5
        {-7, 6, 4, -11},
        {7, -6, 4, -11},
        {7, 6, -4, -11},
        {-7, -6, -4, -11},
        {5, 13, 8, 8},          // 8.125
        {1, 1, 3, 0},
        {2, 1, 3, 1},
        {0, 5, 7, 0},
        {INT_MAX, 2, 2, INT_MAX}, // through 64 bits
        {INT_MAX, 3, 2, -1},      // does not fit
        {5, 5, 0, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " * " << c.numerator << " / " << c.denominator;
}

// Each edge is scaled on its own, and the size is the difference of the rounded edges. For (1, 1,
// 1, 1) the left edge rounds to 2 and the right is 3, so the width is 1, not the 2 that rounding 1
// * 6 / 4 alone would give.
TEST(DialogUnitsTest, RectEdgesMapSeparately)
{
    // Base units 6 x 13: Windows' "MS Shell Dlg" 8 point on a 96 dpi screen.
    const platform::DialogBaseUnits base{6, 13};
    const struct {
        QRect units;
        QRect pixels;
    } cases[] = {
        {QRect(7, 7, 50, 14), QRect(11, 11, 75, 23)}, // edges 10.5, 11.4, 85.5, 34.1
        {QRect(0, 0, 203, 170), QRect(0, 0, 305, 276)},
        {QRect(1, 1, 1, 1), QRect(2, 2, 1, 1)},       // edges 1.5, 1.6, 3, 3.3
        {QRect(-4, -8, 4, 8), QRect(-6, -13, 6, 13)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::mapDialogRect(c.units, base), c.pixels);
}

TEST(DialogUnitsTest, BaseUnitsFollowTheDialogFont)
{
    QFont small(QStringLiteral("宋体"));
    small.setPixelSize(12);
    QFont large = small;
    large.setPixelSize(24);
    const platform::DialogBaseUnits s = platform::dialogBaseUnits(small);
    const platform::DialogBaseUnits l = platform::dialogBaseUnits(large);
    // The vertical base unit is the font's line height; the horizontal one is only bounded here.
    EXPECT_EQ(s.y, QFontMetrics(small).height());
    EXPECT_GE(s.x, 4);
    EXPECT_LE(s.x, 12);
    EXPECT_GT(l.x, s.x);
    EXPECT_GT(l.y, s.y);
    // A 322 x 202 form of that font, as its own edges give it.
    EXPECT_EQ(platform::mapDialogSize(QSize(322, 202), small),
              QSize(platform::MulDiv(322, s.x, 4), platform::MulDiv(202, s.y, 8)));
}

TEST(DialogUnitsTest, EachFontKeepsItsOwnUnitsAmongMany)
{
    // More fonts than are kept measured, asked for in turn again and again:
    // whichever are kept, each answer is that font's own.
    std::vector<QFont> fonts;
    std::vector<platform::DialogBaseUnits> expected;
    for (int size = 9; size < 21; ++size) {
        QFont font(QStringLiteral("宋体"));
        font.setPixelSize(size);
        const QFontMetrics metrics(font);
        const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        fonts.push_back(font);
        // The expected width is the rounded average over the 52 letters. The advance / 26 is twice
        // that average and (+1) / 2 rounds it, so an advance of 312 gives (12 + 1) / 2 = 6.
        expected.push_back({(metrics.horizontalAdvance(alphabet) / 26 + 1) / 2, metrics.height()});
    }
    for (int round = 0; round < 3; ++round) {
        // The second round visits only every third font (0, 3, 6, 9), so the fonts come in a
        // different order from the other rounds.
        for (size_t i = 0; i < fonts.size(); i += (round == 1 ? 3 : 1)) {
            const platform::DialogBaseUnits units = platform::dialogBaseUnits(fonts[i]);
            EXPECT_EQ(units.x, expected[i].x) << fonts[i].pixelSize() << " px, round " << round;
            EXPECT_EQ(units.y, expected[i].y) << fonts[i].pixelSize() << " px, round " << round;
        }
    }
}

} // namespace
