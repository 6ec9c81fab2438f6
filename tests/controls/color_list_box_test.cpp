// The coloured check list, clicked as the user clicks it: a tick asks for a colour
// (the colour dialog answered by the test), an untick takes the colour away, a
// cancelled dialog leaves no colour; the colours drawn as the items' backgrounds,
// the selected item on its own colour, and every text grey in a disabled list.
#include "support/grab_png.h"

#include "controls/color_list_box.h"
#include "platform/color_dialog.h"
#include "platform/color_ref.h"
#include "platform/font_faces.h"
#include "support/event_wait.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

class ColorListBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::installFaceSubstitutions();
        platform::setColorDialogHandler([this](quint32 initial, quint32 *chosen) {
            initials.append(initial);
            if (answers.isEmpty())
                return false;
            *chosen = answers.takeFirst();
            return true;
        });
        for (const char *text : {"数量", "金额", "单价"})
            list.AddString(QString::fromUtf8(text));
        list.resize(200, 120);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list, vesk::test::kPatienceMs));
    }
    void TearDown() override { platform::setColorDialogHandler(nullptr); }

    QRect ItemRect(int index) const { return list.visualItemRect(list.item(index)); }
    // A click on the item's check box, or on its text.
    void ClickBox(int index) { QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, ItemRect(index).topLeft() + QPoint(9, ItemRect(index).height() / 2)); }
    void ClickText(int index) { QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, ItemRect(index).center()); }

    // The colour drawn near the right end of the item, where no text stands.
    QColor Background(const QImage &image, int index) const
    {
        const QRect rect = ItemRect(index);
        return image.pixelColor(list.viewport()->mapTo(&list, QPoint(rect.right() - 3, rect.center().y())));
    }
    // The pixels of the item's text part.
    QList<QColor> TextPixels(const QImage &image, int index) const
    {
        QRect rect = ItemRect(index).adjusted(24, 1, 0, -1);
        rect.moveTopLeft(list.viewport()->mapTo(&list, rect.topLeft()));
        QList<QColor> pixels;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                pixels.append(image.pixelColor(x, y));
        return pixels;
    }
    int DarkestLightness(const QImage &image, int index) const
    {
        int darkest = 255;
        for (const QColor &pixel : TextPixels(image, index))
            darkest = std::min(darkest, pixel.lightness());
        return darkest;
    }
    // On a green background only the text brings red in: none for black text.
    int MostRed(const QImage &image, int index) const
    {
        int red = 0;
        for (const QColor &pixel : TextPixels(image, index))
            red = std::max(red, pixel.red());
        return red;
    }

    CColorListBox list;
    QList<quint32> answers;
    QList<quint32> initials;
};

TEST_F(ColorListBoxTest, ATickAsksForAColourAndAnUntickTakesItAway)
{
    answers = {0x0000FF};
    ClickBox(0);
    EXPECT_TRUE(list.GetCheck(0));
    EXPECT_EQ(list.GetItemData(0), 0x0000FFu);
    EXPECT_EQ(initials, QList<quint32>{0});

    // Unticked: the colour goes at once, no dialog.
    ClickBox(0);
    EXPECT_FALSE(list.GetCheck(0));
    EXPECT_EQ(list.GetItemData(0), 0u);
    EXPECT_EQ(initials.size(), 1);

    // Ticked again, the dialog cancelled: ticked without a colour.
    ClickBox(0);
    EXPECT_TRUE(list.GetCheck(0));
    EXPECT_EQ(list.GetItemData(0), 0u);
    EXPECT_EQ(initials.size(), 2);

    // A click on a ticked item's text asks anew; a cancel keeps its colour.
    answers = {0x00FF00};
    ClickText(0);
    EXPECT_EQ(list.GetItemData(0), 0x00FF00u);
    ClickText(0);
    EXPECT_EQ(list.GetItemData(0), 0x00FF00u);
    EXPECT_EQ(initials.size(), 4);
    EXPECT_FALSE(list.GetCheck(1));
}

TEST_F(ColorListBoxTest, ColoursAreTheBackgroundsAndADisabledListIsGrey)
{
    list.SetCheck(1, true);
    list.SetItemData(1, 0x00FF00);
    list.SetCheck(2, true);
    list.SetItemData(2, 0xFF0000);
    list.setCurrentRow(2);
    QImage image = list.grab().toImage();
    grabToPng(&list, QStringLiteral("color-list-box"));
    EXPECT_EQ(Background(image, 0), list.palette().color(QPalette::Base));
    EXPECT_EQ(Background(image, 1), QColor(0, 255, 0));
    // The selected item keeps its own colour under the highlight text.
    EXPECT_EQ(Background(image, 2), QColor(0, 0, 255));
    EXPECT_LT(DarkestLightness(image, 0), 80);
    EXPECT_EQ(MostRed(image, 1), 0);

    // Disabled: grey text on white and on the item's colour alike.
    list.setEnabled(false);
    image = list.grab().toImage();
    grabToPng(&list, QStringLiteral("color-list-box-disabled"));
    EXPECT_GE(DarkestLightness(image, 0), 120);
    EXPECT_LE(DarkestLightness(image, 0), 140);
    EXPECT_GE(MostRed(image, 1), 100);
    EXPECT_EQ(Background(image, 1), QColor(0, 255, 0));
}

} // namespace
} // namespace vesk::test
