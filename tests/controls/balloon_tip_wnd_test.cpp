// The balloon tip: its shape and text rectangle, that it never shows without a
// known window (the program knows none), and, for a window made known by the
// test, showing by the pointer, following it, and hiding on a key, a click or
// when the pointer leaves.
#include "control_test_support.h"

#include "support/grab_png.h"

#include "controls/balloon_tip_wnd.h"
#include "platform/font_faces.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

namespace vesk::test {
namespace {

// The program registers no tool; the test adds one to see the rest work.
class BalloonWithTool : public BalloonTipWnd {
public:
    void AddTool(QWidget *tool, const QString &text, const QColor &colour)
    {
        tools_.insert(tool, BalloonTool{tool, text, colour});
    }
};

class BalloonTipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::installFaceSubstitutions();
        owner.resize(300, 200);
        tool = new QLineEdit(&owner);
        tool->setGeometry(10, 10, 120, 24);
        other = new QLineEdit(&owner);
        other->setGeometry(10, 60, 120, 24);
        owner.show();
        QApplication::setActiveWindow(&owner);
        other->setFocus();
        ASSERT_TRUE(balloon.Create(&owner));
    }

    void Move(QWidget *receiver, QPoint local)
    {
        QMouseEvent move(QEvent::MouseMove, local, receiver->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        balloon.RelayEvent(receiver, &move);
    }

    QWidget owner;
    QLineEdit *tool = nullptr;
    QLineEdit *other = nullptr;
    BalloonWithTool balloon;
};

TEST_F(BalloonTipTest, IsAHiddenEllipseWithAPointerAndAnInscribedTextRectangle)
{
    EXPECT_FALSE(balloon.isVisible());
    EXPECT_EQ(balloon.Owner(), &owner);
    EXPECT_EQ(balloon.size(), QSize(100, 60));
    // w = 90, h = 60: dx = 31, dy = 21; left 45 - 31 + 10, right 45 + 31 + 10 outside.
    EXPECT_EQ(balloon.TextRect(), QRect(QPoint(24, 9), QPoint(85, 50)));
    const QRegion outline = balloon.Outline();
    EXPECT_TRUE(outline.contains(QPoint(55, 30)));  // the ellipse's middle
    EXPECT_TRUE(outline.contains(QPoint(11, 26)));  // inside the pointer
    EXPECT_FALSE(outline.contains(QPoint(2, 2)));   // the corner
    EXPECT_FALSE(outline.contains(QPoint(98, 2)));  // outside the ellipse
    EXPECT_FALSE(balloon.mask().isEmpty());
}

TEST_F(BalloonTipTest, WithoutToolsItNeverShows)
{
    BalloonTipWnd plain;
    ASSERT_TRUE(plain.Create(&owner));
    for (QWidget *receiver : {static_cast<QWidget *>(tool), static_cast<QWidget *>(other), &owner}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), receiver->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        plain.RelayEvent(receiver, &move);
        EXPECT_FALSE(plain.isVisible());
    }
}

TEST_F(BalloonTipTest, AKnownWindowShowsItsTipByThePointerUntilAKeyAClickOrLeaving)
{
    balloon.AddTool(tool, QStringLiteral("请输入客户全称"), QColor(0, 0, 255));
    balloon.TrackMouse = 1;
    Move(tool, QPoint(20, 8));
    ASSERT_TRUE(balloon.isVisible());
    EXPECT_EQ(balloon.Text(), QStringLiteral("请输入客户全称"));
    EXPECT_EQ(balloon.pos(), tool->mapToGlobal(QPoint(20, 8)));
    EXPECT_FALSE(balloon.isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), other);
    grabToPng(&balloon, QStringLiteral("balloon-tip"));

    // It follows the pointer over the tool, and hides when the pointer leaves.
    Move(tool, QPoint(60, 12));
    EXPECT_EQ(balloon.pos(), tool->mapToGlobal(QPoint(60, 12)));
    Move(other, QPoint(5, 5));
    EXPECT_FALSE(balloon.isVisible());

    // A key or a left or right button hides it; a middle button does not.
    const auto showAgain = [&] {
        Move(tool, QPoint(20, 8));
        ASSERT_TRUE(balloon.isVisible());
    };
    showAgain();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    balloon.RelayEvent(tool, &key);
    EXPECT_FALSE(balloon.isVisible());
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        Move(other, QPoint(5, 5)); // the balloon's own showing ends with the leaving
        showAgain();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 8), tool->mapToGlobal(QPointF(20, 8)), button, button,
                          Qt::NoModifier);
        balloon.RelayEvent(tool, &press);
        EXPECT_EQ(balloon.isVisible(), button == Qt::MiddleButton) << button;
    }
}

TEST_F(BalloonTipTest, NothingShowsWhileNoWindowHasTheFocus)
{
    balloon.AddTool(tool, QStringLiteral("提示"), Qt::black);
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    Move(tool, QPoint(20, 8));
    EXPECT_FALSE(balloon.isVisible());
}

TEST_F(BalloonTipTest, ShortTextsStayOnOneLineLongerOnesWrap)
{
    balloon.AddTool(tool, QStringLiteral("短"), QColor(0x80, 0, 0));
    Move(tool, QPoint(20, 8));
    EXPECT_TRUE(balloon.FitsOnOneLine());
    const QImage oneLine = balloon.grab().toImage();
    // The fill colour inside, the blue frame at the ellipse's left edge.
    EXPECT_EQ(oneLine.pixelColor(60, 12), QColor(249, 254, 188));
    EXPECT_EQ(oneLine.pixelColor(10, 30), QColor(0, 0, 255));

    Move(other, QPoint(5, 5));
    balloon.AddTool(tool, QStringLiteral("客户全称须与营业执照上的名称一致"), QColor(0x80, 0, 0));
    Move(tool, QPoint(20, 8));
    EXPECT_FALSE(balloon.FitsOnOneLine());
    grabToPng(&balloon, QStringLiteral("balloon-tip-wrapped"));
}

} // namespace
} // namespace vesk::test
