// The owner-drawn menu: its measures and colour rule, its images (masked bitmaps,
// icons, shared images), the mnemonic answer and keys, the live-menu list, an open
// menu drawn on the offscreen screen, and the icon button opening its first popup.
#include "support/grab_png.h"
#include "support/test_env.h"

#include "shell/bc_menu.h"
#include "shell/icon_button.h"
#include "support/event_wait.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

QColor Palette(QPalette::ColorRole role)
{
    return QApplication::palette().color(QPalette::Active, role);
}

// A 16 x 15 bitmap in the mask colour with a square of its own colour.
QPixmap Bitmap(const QColor &mask, const QColor &colour)
{
    QPixmap pixmap(BCMenu::ImageWidth, BCMenu::ImageHeight);
    pixmap.fill(mask);
    QPainter(&pixmap).fillRect(3, 3, 10, 9, colour);
    return pixmap;
}

// The operating-system code the menus' look is chosen by, for one test.
class SystemCodeScope {
public:
    explicit SystemCodeScope(int code) : previous_(BCMenu::OperatingSystemCode) { BCMenu::OperatingSystemCode = code; }
    ~SystemCodeScope() { BCMenu::OperatingSystemCode = previous_; }

private:
    int previous_;
};

// Classic on a palette device, on any system but Windows XP and under the classic
// theme; this system is none of the table's, so its menus are classic.
TEST(BCMenuTest, TheLookIsChosenByDeviceSystemAndTheme)
{
    struct Case {
        bool palette;
        int code;
        bool classicTheme;
        BCMenu::Style style;
    };
    for (const Case &k : {Case{false, 7, false, BCMenu::XpStyle}, Case{false, 7, true, BCMenu::ClassicStyle},
                          Case{true, 7, false, BCMenu::ClassicStyle}, Case{false, 1, false, BCMenu::ClassicStyle},
                          Case{false, 6, false, BCMenu::ClassicStyle}, Case{false, 3, false, BCMenu::ClassicStyle}})
        EXPECT_EQ(BCMenu::ChooseStyle(k.palette, k.code, k.classicTheme), k.style) << k.code << k.palette << k.classicTheme;
    EXPECT_EQ(BCMenu::OperatingSystemCode, 1);
    EXPECT_EQ(BCMenu::DrawingStyle(), BCMenu::ClassicStyle);
    EXPECT_TRUE(BCMenu::DisabledMayBeSelected());
    SystemCodeScope xp(7);
    EXPECT_EQ(BCMenu::DrawingStyle(), BCMenu::XpStyle);
    EXPECT_FALSE(BCMenu::DisabledMayBeSelected());
}

TEST(BCMenuTest, ColoursLightenAndItemsMeasureAsTheLookSays)
{
    struct Case {
        QColor colour;
        double factor;
        QColor expected;
    };
    const QColor c(100, 150, 200);
    for (const Case &k : {Case{QColor(0, 0, 0), 0.3, QColor(76, 76, 76)}, Case{c, 0.7, QColor(208, 223, 238)},
                          Case{c, 1.0, QColor(255, 255, 255)}, Case{c, 0.0, c}, Case{c, 1.5, c}, Case{c, -0.2, c}})
        EXPECT_EQ(BCMenu::LightenColor(k.colour, k.factor), k.expected) << k.factor;

    // A separator: (margin + 15) / 2 high, 9 classic and 11 XP, unless half the
    // menu height is more.
    QFont small;
    small.setPixelSize(9);
    const QFontMetrics smallMetrics(small);
    ASSERT_EQ(BCMenu::MenuHeight(smallMetrics), 19);
    QFont large;
    large.setPixelSize(40);
    const QFontMetrics big(large);
    const auto measure = [](const char *text, const QFontMetrics &metrics, BCMenu::Style style) {
        return BCMenu::MeasureItem(QString::fromUtf8(text), false, metrics, style);
    };
    const int open = smallMetrics.boundingRect(QRect(), Qt::TextSingleLine, QStringLiteral("Open")).width();
    for (const BCMenu::Style style : {BCMenu::ClassicStyle, BCMenu::XpStyle}) {
        SCOPED_TRACE(style);
        const bool xp = style == BCMenu::XpStyle;
        EXPECT_EQ(BCMenu::MeasureItem(QString(), true, smallMetrics, style).height(), xp ? 11 : 9);
        EXPECT_EQ(BCMenu::MeasureItem(QString(), true, big, style).height(), BCMenu::MenuHeight(big) / 2);
        EXPECT_GT(BCMenu::MeasureItem(QString(), true, big, style).width(), 0); // the menu drops empty items
        // An item: as high as the image and margin, or the menu height; as wide as
        // its text and 2 images and 1 (classic) or image, margin and 8 (XP); the
        // mnemonic mark takes no room; an accelerator adds the gap before its column.
        EXPECT_EQ(measure("&Open", smallMetrics, style).height(), xp ? 22 : 19);
        EXPECT_EQ(measure("&Open", big, style).height(), BCMenu::MenuHeight(big));
        EXPECT_EQ(measure("Open", smallMetrics, style).width(), open + (xp ? 16 + 7 + 8 : 2 * 16 + 1));
        EXPECT_EQ(measure("&Open", smallMetrics, style).width(), measure("Open", smallMetrics, style).width());
        EXPECT_EQ(measure("Open\tCtrl+O", smallMetrics, style).width(), measure("Open", smallMetrics, style).width() + 16);
    }
    // Without a style named, the look in effect: classic here.
    EXPECT_EQ(BCMenu::MeasureItem(QStringLiteral("Open"), false, smallMetrics), measure("Open", smallMetrics, BCMenu::ClassicStyle));
}

TEST(BCMenuTest, ImagesComeMaskedFromBitmapsIconsAndTheSharedImages)
{
    BCMenu menu;
    const QColor face = Palette(QPalette::Button);
    const auto image = [&menu](QAction *action) { return menu.ItemOf(action)->Image.toImage(); };

    // By default the button face is the mask colour; switched on, RGB(192, 192, 192).
    QImage masked = image(menu.AppendMenu(BCMenu::MF_STRING, 1, QStringLiteral("&A"), Bitmap(face, Qt::red)));
    EXPECT_EQ(masked.size(), QSize(16, 15));
    EXPECT_EQ(qAlpha(masked.pixel(0, 0)), 0);
    EXPECT_EQ(masked.pixelColor(5, 5), QColor(Qt::red));
    menu.UseBitmapBackground(true);
    masked = image(menu.AppendMenu(BCMenu::MF_STRING, 2, QStringLiteral("&B"), Bitmap(QColor(192, 192, 192), Qt::blue)));
    EXPECT_EQ(qAlpha(masked.pixel(0, 0)), 0);
    EXPECT_EQ(masked.pixelColor(5, 5), QColor(Qt::blue));
    // As icons, images keep what they are; a bigger bitmap is brought to 16 x 15.
    menu.SetIconMode(true);
    QPixmap large(32, 30);
    large.fill(QColor(192, 192, 192));
    masked = image(menu.AppendMenu(BCMenu::MF_STRING, 3, QStringLiteral("&C"), large));
    EXPECT_EQ(masked.size(), QSize(16, 15));
    EXPECT_EQ(masked.pixelColor(0, 0), QColor(192, 192, 192));
    // An icon is drawn over the button face, whose pixels drop out.
    QPixmap iconPicture(16, 16);
    iconPicture.fill(Qt::transparent);
    QPainter(&iconPicture).fillRect(4, 4, 8, 8, Qt::green);
    masked = image(menu.AppendMenu(BCMenu::MF_STRING, 4, QStringLiteral("&D"), QIcon(iconPicture)));
    EXPECT_EQ(qAlpha(masked.pixel(0, 0)), 0);
    EXPECT_EQ(masked.pixelColor(7, 7), QColor(Qt::green));
    // The shared image of a command, when the item brings none.
    BCMenu::SetSharedImage(77, Bitmap(Qt::yellow, Qt::yellow));
    QAction *shared = menu.AppendMenu(BCMenu::MF_STRING, 77, QStringLiteral("&E"));
    EXPECT_EQ(image(shared).pixelColor(0, 0), QColor(Qt::yellow));
    EXPECT_TRUE(menu.ItemOf(menu.AppendMenu(BCMenu::MF_STRING, 78, QStringLiteral("&F")))->Image.isNull());
    BCMenu::ClearSharedImages();
    // The classic look draws the image alone; the XP look also a faded copy and the
    // image's shape in the shadow colour.
    const BCMenu::Item *first = menu.ItemOf(menu.actions()[0]);
    EXPECT_TRUE(first->Shadow.isNull());
    EXPECT_TRUE(first->Faded.isNull());
    EXPECT_EQ(first->Flags, UINT(BCMenu::MF_OWNERDRAW));
    SystemCodeScope xp(7);
    menu.SetIconMode(false);
    const BCMenu::Item *inXp =
        menu.ItemOf(menu.AppendMenu(BCMenu::MF_STRING, 5, QStringLiteral("&G"), Bitmap(QColor(192, 192, 192), Qt::red)));
    EXPECT_EQ(inXp->Shadow.toImage().pixelColor(5, 5).rgb(), Palette(QPalette::Dark).rgb());
    EXPECT_EQ(qAlpha(inXp->Shadow.toImage().pixel(0, 0)), 0);
    EXPECT_EQ(inXp->Faded.toImage().pixelColor(5, 5), BCMenu::LightenColor(Qt::red, 0.3));
}

TEST(BCMenuTest, TheMnemonicAnswerFindsTheItemOfTheTypedCharacter)
{
    BCMenu menu;
    menu.AppendMenu(BCMenu::MF_STRING, 1, QStringLiteral("&Open\tCtrl+O"));
    menu.AppendMenu(BCMenu::MF_SEPARATOR);
    menu.AppendMenu(BCMenu::MF_STRING, 2, QStringLiteral("E&xit"));
    menu.AppendMenu(BCMenu::MF_GRAYED, 3, QStringLiteral("打印(&P)"));
    menu.AppendMenu(BCMenu::MF_POPUP, 0, QStringLiteral("&More"));
    menu.AppendMenu(BCMenu::MF_STRING, 4, QStringLiteral("Save"));
    const LRESULT execute = BCMenu::MNC_EXECUTE << 16;
    struct Case {
        char16_t typed;
        UINT flags;
        LRESULT answer;
    };
    for (const Case &k : {Case{u'o', BCMenu::MF_POPUP, execute | 0}, Case{u'O', BCMenu::MF_POPUP, execute | 0},
                          Case{u'x', BCMenu::MF_POPUP, execute | 2}, Case{u'p', BCMenu::MF_POPUP, execute | 3},
                          Case{u'm', BCMenu::MF_POPUP, execute | 4}, Case{u's', BCMenu::MF_POPUP, 0},
                          Case{u'z', BCMenu::MF_POPUP, 0}, Case{u'o', 0, 0}})
        EXPECT_EQ(BCMenu::FindKeyboardShortcut(&menu, QChar(k.typed), k.flags), k.answer) << char(k.typed);
    EXPECT_EQ(BCMenu::FindKeyboardShortcut(nullptr, u'o', BCMenu::MF_POPUP), 0);
}

TEST(BCMenuTest, LiveMenusAndTheirPopupsAreKnownUntilTheyGo)
{
    auto *menu = new BCMenu;
    menu->AppendMenu(BCMenu::MF_STRING, 1, QStringLiteral("&A"));
    QAction *popupItem = menu->AppendMenu(BCMenu::MF_POPUP, 0, QStringLiteral("&B"));
    QAction *secondPopup = menu->AppendMenu(BCMenu::MF_POPUP, 0, QStringLiteral("&C"));
    const QMenu *sub = menu->SubMenuOf(popupItem);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(menu->FirstSubMenu(), sub);
    EXPECT_NE(menu->SubMenuOf(secondPopup), sub);
    EXPECT_TRUE(BCMenu::IsMenu(menu));
    EXPECT_TRUE(BCMenu::IsMenu(sub));
    QMenu plain;
    EXPECT_FALSE(BCMenu::IsMenu(&plain));
    delete menu;
    EXPECT_FALSE(BCMenu::IsMenu(sub));
}

class OpenMenuTest : public ::testing::Test {
protected:
    // Waits until the menu is on the screen.
    static void Show(QMenu &menu)
    {
        menu.popup(QPoint(20, 20));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu, vesk::test::kPatienceMs));
        QCoreApplication::processEvents();
    }

    // One item of each kind, appended in the look in effect, the first selected and
    // the menu on the screen.
    struct SampleMenu {
        BCMenu menu;
        QAction *added, *opened, *checked, *separator, *plain, *grey, *more;
    };
    static void ShowSample(SampleMenu &m)
    {
        const QColor face = Palette(QPalette::Button);
        m.added = m.menu.AppendMenu(BCMenu::MF_STRING, 1, QStringLiteral("新建(&N)\tCtrl+N"), Bitmap(face, Qt::red));
        m.opened = m.menu.AppendMenu(BCMenu::MF_CHECKED, 2, QStringLiteral("&Open 打开"), Bitmap(face, Qt::blue));
        m.checked = m.menu.AppendMenu(BCMenu::MF_CHECKED, 3, QStringLiteral("已选中(&C)"));
        m.separator = m.menu.AppendMenu(BCMenu::MF_SEPARATOR);
        m.plain = m.menu.AppendMenu(BCMenu::MF_STRING, 6, QStringLiteral("&Plain 无图"));
        m.grey = m.menu.AppendMenu(BCMenu::MF_GRAYED, 4, QStringLiteral("&Disabled 不可用"), Bitmap(face, Qt::darkGreen));
        m.more = m.menu.AppendMenu(BCMenu::MF_POPUP, 0, QStringLiteral("更多(&M)"));
        m.menu.SubMenuOf(m.more)->AppendMenu(BCMenu::MF_STRING, 5, QStringLiteral("&Sub"));
        ASSERT_NO_FATAL_FAILURE(Show(m.menu));
        m.menu.setActiveAction(m.added);
        m.menu.repaint();
    }
};

// The classic look, this system's: the menu colour behind; the image in a box at
// the left, framed raised when selected and sunken on a light box when checked;
// the selection in the highlight colour beside the box; a disabled item embossed
// and grey, and selectable.
TEST_F(OpenMenuTest, ClassicItemsDrawTheirImagesChecksSelectionAndMnemonics)
{
    ASSERT_EQ(BCMenu::DrawingStyle(), BCMenu::ClassicStyle);
    SampleMenu m;
    ASSERT_NO_FATAL_FAILURE(ShowSample(m));
    BCMenu &menu = m.menu;
    const QImage shot = menu.grab().toImage();
    grabToPng(&menu, QStringLiteral("bc_menu_classic"));

    const QColor face = Palette(QPalette::Window);
    const QColor highlight = Palette(QPalette::Highlight);
    const auto boxTop = [](const QRect &item) { return item.top() + qMax(0, (item.height() - 15 - 4) / 2) + 1; };
    // Selected with an image: the highlight from beside the box, a raised box.
    const QRect selected = menu.actionGeometry(m.added);
    EXPECT_EQ(selected.height(), qMax(19, BCMenu::MenuHeight(menu.fontMetrics())));
    EXPECT_EQ(shot.pixelColor(selected.right() - 30, selected.top() + 2), highlight);
    EXPECT_EQ(shot.pixelColor(selected.left() + 16 + 5, selected.top() + 2), highlight);
    EXPECT_EQ(shot.pixelColor(selected.left() + 16 + 4, selected.top() + 2), face);
    EXPECT_EQ(shot.pixelColor(selected.left() + 8, boxTop(selected)).rgb(), Palette(QPalette::Light).rgb()) << "raised";
    EXPECT_EQ(shot.pixelColor(selected.left() + 8, boxTop(selected) + 16).rgb(), Palette(QPalette::Dark).rgb());
    EXPECT_EQ(shot.pixelColor(selected.left() + 2 + 5, boxTop(selected) + 1 + 5), QColor(Qt::red));
    // Checked with an image: unselected, on the menu colour, its box sunken and light.
    const QRect open = menu.actionGeometry(m.opened);
    EXPECT_EQ(shot.pixelColor(open.right() - 30, open.top() + 2), face);
    EXPECT_EQ(shot.pixelColor(open.left() + 8, boxTop(open)).rgb(), Palette(QPalette::Dark).rgb()) << "sunken";
    EXPECT_EQ(shot.pixelColor(open.left() + 8, boxTop(open) + 16).rgb(), Palette(QPalette::Light).rgb());
    EXPECT_EQ(shot.pixelColor(open.left() + 2, boxTop(open) + 1), BCMenu::LightenColor(face, 0.6));
    EXPECT_EQ(shot.pixelColor(open.left() + 2 + 5, boxTop(open) + 1 + 5), QColor(Qt::blue));
    // Checked without an image: a mark in the sunken box.
    const QRect mark = menu.actionGeometry(m.checked);
    int dark = 0;
    for (int x = mark.left() + 2; x < mark.left() + 18; ++x)
        for (int y = boxTop(mark) + 1; y < boxTop(mark) + 16; ++y)
            dark += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(dark, 4) << "the check mark";
    // The separator: an etched line across the middle.
    const QRect line = menu.actionGeometry(m.separator);
    EXPECT_EQ(line.height(), qMax(9, BCMenu::MenuHeight(menu.fontMetrics()) / 2));
    EXPECT_EQ(shot.pixelColor(line.left() + 2, line.top() + line.height() / 2).rgb(), Palette(QPalette::Dark).rgb());
    EXPECT_EQ(shot.pixelColor(line.left() + 2, line.top() + line.height() / 2 + 1).rgb(), Palette(QPalette::Light).rgb());
    // The disabled item: a grey image; made current it is drawn selected.
    const QRect disabled = menu.actionGeometry(m.grey);
    const QColor greyImage = shot.pixelColor(disabled.left() + 2 + 5, boxTop(disabled) + 1 + 5);
    EXPECT_EQ(greyImage.red(), greyImage.green());
    EXPECT_EQ(shot.pixelColor(disabled.right() - 30, disabled.top() + 2), face);
    menu.setActiveAction(m.grey);
    menu.repaint();
    const QImage greyShot = menu.grab().toImage();
    EXPECT_EQ(greyShot.pixelColor(disabled.right() - 30, disabled.top() + 2), highlight);
    // Selected without an image or check: the highlight over the whole item.
    menu.setActiveAction(m.plain);
    menu.repaint();
    const QRect whole = menu.actionGeometry(m.plain);
    EXPECT_EQ(menu.grab().toImage().pixelColor(whole.left() + 2, whole.top() + 2), highlight);
    menu.close();
}

// The XP look, where the choice gives it.
TEST_F(OpenMenuTest, XpItemsDrawTheirImagesChecksSelectionAndMnemonics)
{
    SystemCodeScope xp(7);
    SampleMenu m;
    ASSERT_NO_FATAL_FAILURE(ShowSample(m));
    BCMenu &menu = m.menu;
    const QImage shot = menu.grab().toImage();
    grabToPng(&menu, QStringLiteral("bc_menu_xp"));

    const QColor highlight = Palette(QPalette::Highlight);
    const int column = BCMenu::ColumnWidth;
    // The selected item: light highlight framed in the plain one, its image lifted.
    const QRect selected = menu.actionGeometry(m.added);
    EXPECT_EQ(shot.pixelColor(selected.right() - 30, selected.top() + 2), BCMenu::LightenColor(highlight, 0.7));
    EXPECT_EQ(shot.pixelColor(selected.left(), selected.center().y()), highlight);
    const int dy = (selected.height() - 15 + 1) / 2;
    EXPECT_EQ(shot.pixelColor(selected.left() + 4 - 1 + 5, selected.top() + dy - 1 + 5), QColor(Qt::red));
    // An unselected item: the window colour beside the button-face column; a checked
    // image on its light box, a check without image as a mark in the box.
    const QRect open = menu.actionGeometry(m.opened);
    EXPECT_EQ(shot.pixelColor(open.right() - 30, open.top() + 2), Palette(QPalette::Base));
    EXPECT_EQ(shot.pixelColor(open.left() + 3, open.top() + dy - 1), BCMenu::LightenColor(highlight, 0.85));
    EXPECT_EQ(shot.pixelColor(open.left() + 4 + 5, open.top() + dy + 5), QColor(Qt::blue));
    const QRect mark = menu.actionGeometry(m.checked);
    EXPECT_EQ(shot.pixelColor(mark.left() + 3, mark.top() + dy - 1), BCMenu::LightenColor(highlight, 0.85));
    int dark = 0;
    for (int x = mark.left(); x < mark.left() + column; ++x)
        for (int y = mark.top(); y <= mark.bottom(); ++y)
            dark += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(dark, 4) << "the check mark";
    // The disabled item shows a grey image, and is never drawn selected.
    const QRect disabled = menu.actionGeometry(m.grey);
    const QColor greyImage = shot.pixelColor(disabled.left() + 4 + 5, disabled.top() + dy + 5);
    EXPECT_EQ(greyImage.red(), greyImage.green());
    EXPECT_EQ(shot.pixelColor(disabled.left() + column / 2, disabled.top() + 1), Palette(QPalette::Button));
    menu.setActiveAction(m.grey);
    menu.repaint();
    const QImage greyShot = menu.grab().toImage();
    EXPECT_EQ(greyShot.pixelColor(disabled.right() - 30, disabled.top() + 2), Palette(QPalette::Base));
    EXPECT_EQ(greyShot.pixelColor(disabled.left() + column / 2, disabled.top() + 1), Palette(QPalette::Button));
    menu.close();
}

TEST_F(OpenMenuTest, TypedMnemonicsRunTheirItemsAndOpenTheirPopups)
{
    BCMenu menu;
    QAction *exit = menu.AppendMenu(BCMenu::MF_STRING, 1, QStringLiteral("E&xit"));
    QAction *grey = menu.AppendMenu(BCMenu::MF_GRAYED, 2, QStringLiteral("&Grey"));
    QAction *more = menu.AppendMenu(BCMenu::MF_POPUP, 0, QStringLiteral("更多(&M)"));
    int exits = 0, greys = 0;
    QObject::connect(exit, &QAction::triggered, [&] { ++exits; });
    QObject::connect(grey, &QAction::triggered, [&] { ++greys; });
    menu.SubMenuOf(more)->AppendMenu(BCMenu::MF_STRING, 5, QStringLiteral("&Sub"));

    ASSERT_NO_FATAL_FAILURE(Show(menu));
    QTest::keyClick(&menu, 'g');
    EXPECT_EQ(greys, 0);
    QTest::keyClick(&menu, 'm');
    QTRY_VERIFY_WITH_TIMEOUT(menu.SubMenuOf(more)->isVisible(), vesk::test::kPatienceMs);
    menu.SubMenuOf(more)->close();
    QTest::keyClick(&menu, 'x');
    EXPECT_EQ(exits, 1);
    QTRY_VERIFY_WITH_TIMEOUT(!menu.isVisible(), vesk::test::kPatienceMs);
}

TEST_F(OpenMenuTest, TheIconButtonOpensItsMenusFirstPopup)
{
    QWidget parent;
    parent.resize(200, 100);
    parent.show();
    auto *button = new CIconButton(&parent);
    button->Create(QStringLiteral("操作"), QRect(10, 10, 120, 40), &parent, 12);
    BCMenu menu;
    QAction *actions = menu.AppendMenu(BCMenu::MF_POPUP, 0, QStringLiteral("操作"));
    QAction *run = menu.SubMenuOf(actions)->AppendMenu(BCMenu::MF_STRING, 9, QStringLiteral("运行(&R)"));
    int runs = 0;
    QObject::connect(run, &QAction::triggered, [&] { ++runs; });
    button->SetMenu(&menu);
    QMenu *shown = nullptr;
    QTimer::singleShot(0, [&] {
        shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (shown)
            QTest::keyClick(shown, 'r');
    });
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(shown, menu.FirstSubMenu());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(button->MenuShown, 0);
}

} // namespace
} // namespace vesk::test
