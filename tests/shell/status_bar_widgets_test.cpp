/*
 * Tests the status bar's widgets: a pane that draws an optional icon and its text, a progress pane
 * of a label and a bar found by control id, and an animation control. Drawing is checked by
 * grabbing widgets and counting ink pixels against a background. The last test places all of them
 * in a QStatusBar the way the frame does and saves the picture.
 */
#include "shell/main_progress_status.h"
#include "shell/static_child_ctrl.h"
#include "shell/status_ctrl.h"
#include "shell/status_resources.h"
#include "shell/statusbar_animate.h"

#include "support/event_wait.h"
#include "support/test_env.h"

#include "core/settings_file.h"
#include "platform/control_id.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>

#include <gtest/gtest.h>

using vesk::test::waitUntil;

namespace {

// Pixels of the area that differ clearly from the background colour.
int inkIn(const QImage &image, const QRect &area, QRgb background)
{
    // A pixel counts when its gray level differs from the background's by more than 60. The area
    // is clipped to the image first, so rectangles reaching past an edge only count the pixels
    // that exist.
    int ink = 0;
    const QRect clipped = area & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            ink += qAbs(qGray(image.pixel(x, y)) - qGray(background)) > 60;
    }
    return ink;
}

// RGB32 makes pixel() return plain RGB values for the gray comparison.
QImage grabOn(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(StatusBarWidgetsTest, PaneDrawsIconAndTextOnlyWithAnIcon)
{
    QWidget bar;
    bar.setAutoFillBackground(true);
    bar.setPalette(QPalette(Qt::white));
    bar.resize(200, 20);
    CStatusCtrl pane;
    pane.Create(QStringLiteral("张三,欢迎您"), QRect(0, 0, 165, 18), &bar);
    pane.setPalette(QPalette(Qt::white));
    const QRgb white = qRgb(255, 255, 255);

    // The bar and the pane are both white, so any ink would have come from the pane's own drawing.
    EXPECT_EQ(inkIn(grabOn(bar), QRect(0, 0, 165, 18), white), 0) << "drawn without an icon";

    pane.SetIcon(IDI_STATUS_WELCOME);
    const QImage image = grabOn(bar);
    // The icon fills the top-left 16×16 square, and the text starts at x 18.
    EXPECT_GT(inkIn(image, QRect(0, 0, 16, 16), white), 20) << "icon";
    EXPECT_GT(inkIn(image, QRect(18, 0, 147, 18), white), 20) << "text";

    pane.SetIcon(12345); // no such icon: the pane is blank again
    EXPECT_FALSE(pane.HasIcon());
    EXPECT_EQ(inkIn(grabOn(bar), QRect(0, 0, 165, 18), white), 0);
}

TEST(StatusBarWidgetsTest, ProgressPaneKeepsTextRangeAndPosition)
{
    QWidget bar;
    CMainProgressStatus progress;
    // Before its creation the pane has no controls to change.
    progress.SetText(QStringLiteral("x"));
    progress.ResetProgress(10);
    // Before creation, SetPos reports 0 as the previous position.
    EXPECT_EQ(progress.SetPos(5), 0);
    EXPECT_EQ(progress.StaticText(), nullptr);

    ASSERT_TRUE(progress.Create(&bar));
    EXPECT_TRUE(progress.isHidden()) << "the frame places and shows it";
    // The label and the bar exist only after Create and are found by their ids inside the pane.
    auto *text = platform::controlById<QLabel>(&progress, CMainProgressStatus::IDC_PROGRESS_TEXT);
    auto *bar1075 =
        platform::controlById<QProgressBar>(&progress, CMainProgressStatus::IDC_PROGRESS_BAR);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(bar1075, nullptr);

    progress.SetText(QStringLiteral("正在导入数据..."));
    EXPECT_EQ(text->text(), QStringLiteral("正在导入数据..."));

    // Each case resets to its count and then sets its position twice. Positions are clamped into
    // 0..count: with count 10, -3 shows 0 and 11 shows 10, and with count 0, position 5 shows 0.
    // The first SetPos returns 0 from the reset, and the second returns the shown value.
    const struct {
        int count;
        int pos;
        int previous; // what SetPos returns
        int shown;    // where the bar stands afterwards
    } cases[] = {
        {100, 40, 0, 40},
        {70000, 70000, 0, 70000}, // the range is whole, beyond 16 bits
        {3000000, 1500000, 0, 1500000},
        {10, -3, 0, 0},
        {10, 11, 0, 10},
        {0, 5, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        // The bar is pushed to its end first, so a reset that did nothing could not still read 0.
        bar1075->setValue(bar1075->maximum());
        progress.ResetProgress(c.count);
        EXPECT_EQ(bar1075->value(), 0) << "reset to the start";
        EXPECT_EQ(progress.SetPos(c.pos), c.previous);
        EXPECT_EQ(bar1075->value(), c.shown);
        EXPECT_EQ(progress.SetPos(c.pos), c.shown) << "the previous position";
        EXPECT_GT(bar1075->maximum(), bar1075->minimum()) << "never the busy bar";
    }
}

TEST(StatusBarWidgetsTest, AnimationPlaysOnOpenAndHoldsOnStop)
{
    QWidget bar;
    CStatusbarAnimate animate;
    animate.Create(QRect(0, 0, 25, 16), &bar);
    // An unknown resource cannot be opened and leaves the control closed.
    EXPECT_FALSE(animate.Open(999));
    EXPECT_FALSE(animate.IsOpen());

    ASSERT_TRUE(animate.Open(IDR_STATUS_BUSY));
    EXPECT_TRUE(animate.IsPlaying());
    // Waits for the frame index to advance, then for a grab that differs from the earlier one.
    ASSERT_TRUE(waitUntil([&] { return animate.CurrentFrame() >= 2; }));
    const QImage playing = grabOn(animate);
    ASSERT_TRUE(waitUntil([&] { return grabOn(animate) != playing; })) << "frames change";

    animate.Stop();
    const int frame = animate.CurrentFrame();
    // Three frame periods pass, yet the frame index stays put, and the clip remains open.
    vesk::test::runEventsFor(3 * StatusAnimationFrameMs);
    EXPECT_EQ(animate.CurrentFrame(), frame);
    EXPECT_TRUE(animate.IsOpen());
}

// The panes laid out in a status bar as the frame does it, with Chinese texts; the
// picture is kept in the test's temporary folder (VESK_SHOT_DIR when set) to look at.
TEST(StatusBarWidgetsTest, StatusBarWithItsPanesRendersChinese)
{
    vesk::test::ProgramFolderScope folder;
    ASSERT_TRUE(WriteIniString("BaseSet", "GetNews", "0"));

    QMainWindow frame;
    frame.resize(1100, 120);
    QStatusBar *bar = frame.statusBar();
    frame.show();
    // Panes are placed relative to the bar's rect, which needs a real height after the window is
    // shown.
    ASSERT_TRUE(waitUntil([&] { return bar->height() > 1; }));

    QRect r(bar->rect().left() + 2, bar->rect().top() + 4, 165, bar->rect().height() - 6);
    CStatusCtrl welcome;
    welcome.SetIcon(IDI_STATUS_WELCOME);
    welcome.Create(QStringLiteral("张三,欢迎您"), r, bar);
    // The company pane starts 150 pixels further right, at x 152, and ends at 316 + 390 = 706. The
    // animation follows at 708, and the progress pane sits at 750.
    r.translate(150, 0);
    r.setRight(r.right() + 390);
    CStatusCtrl company;
    company.Create(QString(), r, bar);
    CStaticChildCtrl news;
    news.SetIcon(IDI_STATUS_COMPANY);
    news.Create(company.rect(), &company);
    news.SetShownText(QStringLiteral("北京维斯科技有限公司 电话: 010-12345678"));
    CStatusbarAnimate animate;
    animate.Create(QRect(r.right() + 2, r.top(), 25, r.height()), bar);
    animate.Open(IDR_STATUS_BUSY);
    CMainProgressStatus progress;
    progress.Create(bar);
    progress.setGeometry(750, r.top(), 250, r.height());
    progress.show();
    progress.SetText(QStringLiteral("正在查询..."));
    progress.ResetProgress(10);
    progress.SetPos(4);

    const QImage image = grabOn(*bar);
    const QString dir = qEnvironmentVariableIsSet("VESK_SHOT_DIR")
        ? qEnvironmentVariable("VESK_SHOT_DIR")
        : QString::fromStdString(::testing::TempDir());
    image.save(QDir(dir).filePath("status_bar.png"));

    // Sampled near the bar's right end, past the progress pane's right edge at x 1000.
    const QRgb background = image.pixel(bar->width() - 30, 2);
    // r.left() - 150 + 18 is x 20, the welcome text just past its 16-pixel icon. The company tip
    // is checked from x 170 in the same way.
    EXPECT_GT(inkIn(image, QRect(r.left() - 150 + 18, r.top(), 100, r.height()), background), 30)
        << "welcome text";
    EXPECT_GT(inkIn(image, QRect(r.left() + 18, r.top(), 200, r.height()), background), 30)
        << "company tip";
    EXPECT_GT(inkIn(image, QRect(750, r.top(), 90, r.height()), background), 20) << "progress text";
}

} // namespace
