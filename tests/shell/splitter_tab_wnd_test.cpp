/*
 * Tests drive a CSplitterTabWnd hosted in TabHostFrame. Nodes opened through the frame add tabs to
 * a 15-pixel strip, and clicks at x positions worked out by StripLayout select or close those
 * tabs. Each switch builds a new view in the lower pane. The frame records every activation with
 * the view's role, the tab record and which refreshes carried a record, so tests compare counts
 * before and after each action. Views that are switched away or closed are deleted only when
 * TabHostFrame::flushDeletes runs, so tests call it before checking whether a QPointer has gone
 * null.
 */
#include "shell/wnd_tab.h"
#include "strip_layout.h"
#include "support/qt_printers.h"
#include "tab_host_frame.h"

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace vesk::test;

// Chinese titles make the glyph check and the width arithmetic work on CJK text. The strip shows
// each of them after a "× " prefix, and the navigation tab has no prefix.
const QString customers = QStringLiteral("客户资料");
const QString orders = QStringLiteral("订单管理");
const QString stock = QStringLiteral("库存明细");
const QString invoices = QStringLiteral("发票登记");

// Every click lands on row clickY of the strip, so only x varies. Clicks are sent straight to the
// strip widget, not through the window, so each one arrives as a single press.
void click(TabHostFrame &frame, int x)
{
    QTest::mouseClick(frame.splitter->GetTabStrip(), Qt::LeftButton, {}, QPoint(x, clickY));
}

// Returns an empty Activation when none was recorded, so later field comparisons fail instead of
// indexing an empty list.
TabHostFrame::Activation lastActivation(const TabHostFrame &frame)
{
    return frame.activations.isEmpty() ? TabHostFrame::Activation{} : frame.activations.last();
}

class SplitterTabWndTest : public ::testing::Test {
protected:
    // Only node 101 gets the flag 1 and a record text. The three tabs follow tab 0, and the last
    // one opened, tab 3, ends up current.
    void openThree()
    {
        frame.openNode(101, customers, 1, QStringLiteral("客户=1"));
        frame.openNode(102, orders);
        frame.openNode(103, stock);
    }

    // Each test builds a fresh frame, which starts with the single navigation tab.
    TabHostFrame frame;
};

TEST_F(SplitterTabWndTest, FirstTabHoldsTheMainViewUnderAFifteenPixelStrip)
{
    CSplitterTabWnd &splitter = *frame.splitter;
    ASSERT_EQ(splitter.GetTabCount(), 1);
    EXPECT_EQ(splitter.GetTitle(0), QStringLiteral("导航视图"));
    EXPECT_EQ(splitter.GetCurrentTab(), 0);
    // Added before the splitter had a frame: zeros and empty texts.
    EXPECT_EQ(splitter.GetTabRecord(0), SheetTabItem{});

    RecordingView *view = frame.view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->role(), PlaceholderView::Role::Navigation);
    EXPECT_EQ(view->refreshCount(), 0) << "the first view is built by its own first update";
    EXPECT_EQ(frame.GetActiveView(), view);
    EXPECT_EQ(frame.CurrentSheet.NodeID, -1);

    // The strip takes the top stripHeight rows across the full width and the view takes the rest.
    // With a 300-pixel-high splitter, for example, the view would be 285 rows high starting at y
    // 15.
    const QSize client = splitter.size();
    EXPECT_EQ(splitter.GetTabStrip()->geometry(), QRect(0, 0, client.width(), stripHeight));
    EXPECT_EQ(view->geometry(), QRect(0, stripHeight, client.width(), client.height() - stripHeight));

    frame.resize(500, 300);
    // The resize reaches the splitter's layout only through the event loop, so geometries are read
    // after events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(splitter.GetTabStrip()->geometry(), QRect(0, 0, splitter.width(), stripHeight));
    EXPECT_EQ(view->geometry(), QRect(0, stripHeight, splitter.width(), splitter.height() - stripHeight));
}

TEST_F(SplitterTabWndTest, OpeningNodesAddsTabsAndOpeningOneAgainSelectsIt)
{
    openThree();
    CSplitterTabWnd &splitter = *frame.splitter;
    ASSERT_EQ(splitter.GetTabCount(), 4);
    EXPECT_EQ(splitter.GetCurrentTab(), 3);
    EXPECT_EQ(StripLayout::titlesOf(splitter),
              QStringList({"导航视图", "× 客户资料", "× 订单管理", "× 库存明细"}));
    // The 1 passed to openNode lands in the record's third field, the two fields after it stay
    // zero, and the title gets the "× " prefix.
    EXPECT_EQ(splitter.GetTabRecord(1), (SheetTabItem{101, "× 客户资料", 1, 0, 0, "客户=1"}));
    EXPECT_EQ(splitter.GetTabRecord(3).NodeID, 103);

    // Every new tab got a new form view that was sent its record.
    ASSERT_EQ(frame.activations.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frame.activations[i].role, PlaceholderView::Role::Form);
        EXPECT_EQ(frame.activations[i].sheet, splitter.GetTabRecord(i + 1));
        EXPECT_EQ(frame.activations[i].refreshRecords, QList<bool>{true});
    }
    EXPECT_EQ(frame.GetActiveView(), frame.view());

    // Reopening node 101 selects its existing tab at index 1 instead of adding a fifth tab, and a
    // form is activated again with that tab's record.
    frame.openNode(101, customers, 1, QStringLiteral("客户=1"));
    EXPECT_EQ(splitter.GetTabCount(), 4);
    EXPECT_EQ(splitter.GetCurrentTab(), 1);
    EXPECT_EQ(frame.CurrentSheet.Title, QStringLiteral("× 客户资料"));
    EXPECT_EQ(lastActivation(frame).sheet.NodeID, 101);
}

TEST_F(SplitterTabWndTest, ClicksSelectTabsByTheirTopEdge)
{
    openThree();
    CSplitterTabWnd &splitter = *frame.splitter;
    // Positions are computed from the titles alone, so the strip's own widths must match them
    // first, or every x in the cases below would be meaningless.
    const StripLayout layout(splitter);
    ASSERT_EQ(splitter.GetTabStrip()->tabWidths(), layout.widths);

    struct Case {
        const char *what;
        int x;
        int current;      // tab current afterwards
        bool newView;     // the lower pane got a new view
    };
    // The cases run in order, each against the state the previous click left behind. A tab takes
    // clicks from its top edge up to width + 1 past it: with top(1)+w1+1 tab 1 is selected, but
    // top(1)+w1+2 falls in the gap. Clicks in a tab's first ten pixels are its cross (see the
    // closing test), so tab 2 is hit at +11. Tab 0 has no cross, so top(0)+2 simply selects it.
    const Case cases[] = {
        {"left of the first tab", 10, 3, false},
        {"right of the last tab", layout.top(3) + layout.widths[3] + 2, 3, false},
        {"far right", 630, 3, false},
        {"last pixel of tab 1", layout.top(1) + layout.widths[1] + 1, 1, true},
        {"gap between tab 1 and tab 2", layout.top(1) + layout.widths[1] + 2, 1, false},
        {"gap before tab 2's top edge", layout.top(2) - 2, 1, false},
        {"tab 2 just past the cross", layout.top(2) + 11, 2, true},
        {"the current tab again", layout.top(2) + 20, 2, false},
        {"the start of tab 0's title", layout.top(0) + 2, 0, true},
        {"first pixel of tab 0", layout.top(0) - 1, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The QPointer turns null if the click deleted the previous view.
        QPointer<QWidget> before = splitter.GetView();
        const int activations = int(frame.activations.size());
        click(frame, c.x);
        // Without this flush, the view switched away would still exist and before would not be
        // null.
        TabHostFrame::flushDeletes();
        EXPECT_EQ(splitter.GetCurrentTab(), c.current);
        EXPECT_EQ(splitter.GetTabCount(), 4) << "nothing closes";
        ASSERT_NE(frame.view(), nullptr);
        if (c.newView) {
            // The view switched away is gone; the new one was refreshed once.
            EXPECT_TRUE(before.isNull());
            EXPECT_EQ(frame.activations.size(), activations + 1);
            EXPECT_EQ(frame.view()->refreshCount(), 1);
            EXPECT_EQ(frame.CurrentSheet, splitter.GetTabRecord(c.current));
            EXPECT_EQ(frame.GetActiveView(), frame.view());
        } else {
            EXPECT_EQ(splitter.GetView(), before.data());
            EXPECT_EQ(frame.activations.size(), activations);
        }
    }
    // Tab 0 brings back the main view; tab records go along only for the current tab.
    EXPECT_EQ(frame.view()->role(), PlaceholderView::Role::Navigation);
    // Tab 0's record is the empty SheetTabItem. Switching to it copies NodeID 0 into the frame,
    // unlike the -1 the frame starts with.
    EXPECT_EQ(frame.CurrentSheet.NodeID, 0);
    // true means the navigation view was sent the current tab's record.
    EXPECT_EQ(lastActivation(frame).refreshRecords, QList<bool>{true});
}

TEST_F(SplitterTabWndTest, CrossZoneClosesTabsButNeverTheFirst)
{
    openThree();
    CSplitterTabWnd &splitter = *frame.splitter;
    StripLayout layout(splitter);

    // The cross of tab 2, which is not current: the tab is shown first, then closed,
    // and tab 1 becomes current with its record in the frame.
    frame.activations.clear();
    click(frame, layout.top(2) + 10);
    // Exactly two activations, in order: first the closing tab, then the tab that takes over.
    ASSERT_EQ(frame.activations.size(), 2);
    EXPECT_EQ(frame.activations[0].sheet.NodeID, 102);
    EXPECT_EQ(frame.activations[1].sheet.NodeID, 101);
    EXPECT_EQ(StripLayout::titlesOf(splitter), QStringList({"导航视图", "× 客户资料", "× 库存明细"}));
    EXPECT_EQ(splitter.GetCurrentTab(), 1);
    EXPECT_EQ(frame.CurrentSheet, splitter.GetTabRecord(1));
    // After the close, the remaining tabs shift left, and the strip's widths still follow the
    // titles.
    EXPECT_EQ(splitter.GetTabStrip()->tabWidths(), StripLayout(splitter).widths);

    // Closing tab 1 goes back to tab 0 and leaves the frame's current tab alone, so the
    // main view gets no record.
    layout = StripLayout(splitter);
    // top(1)-1 is one pixel before tab 1's top edge, yet it is still inside tab 1's cross zone, so
    // tab 1 closes.
    click(frame, layout.top(1) - 1);
    EXPECT_EQ(splitter.GetTabCount(), 2);
    EXPECT_EQ(splitter.GetCurrentTab(), 0);
    EXPECT_EQ(frame.CurrentSheet.NodeID, 101);
    EXPECT_EQ(lastActivation(frame).role, PlaceholderView::Role::Navigation);
    // false means the navigation view was activated without a record, which matches the frame
    // keeping NodeID 101.
    EXPECT_EQ(lastActivation(frame).refreshRecords, QList<bool>{false});

    // The start of tab 0's title closes nothing.
    click(frame, layout.top(0) + 5);
    // Tab 0 is never closed from the strip, so the count stays at 2.
    EXPECT_EQ(splitter.GetTabCount(), 2);

    // Tab 1 is now the stock tab. top(1) depends only on tab 0's width, and recomputing the layout
    // keeps the widths in line with the strip.
    layout = StripLayout(splitter);
    click(frame, layout.top(1) + 10);
    EXPECT_EQ(splitter.GetTabCount(), 1);
    EXPECT_EQ(splitter.GetCurrentTab(), 0);

    // WM_REMOVESHEET with tab 0 current does nothing either.
    EXPECT_EQ(platform::SendMessage(frame.hwnd(), WM_REMOVESHEET), 1);
    EXPECT_EQ(splitter.GetTabCount(), 1);
    // Any view queued for deletion is removed before the remaining view is inspected.
    TabHostFrame::flushDeletes();
    EXPECT_EQ(frame.view()->role(), PlaceholderView::Role::Navigation);
}

TEST_F(SplitterTabWndTest, FormClosesItsOwnTabAndThePreviousTabTakesOver)
{
    openThree();
    CSplitterTabWnd &splitter = *frame.splitter;
    // Tracked so the test can see when the closed form is deleted.
    QPointer<RecordingView> form = frame.view();
    ASSERT_EQ(form->sheet().NodeID, 103);

    EXPECT_EQ(form->CloseSheet(), 1);
    EXPECT_FALSE(form.isNull()) << "deleted only once its handler has returned";
    TabHostFrame::flushDeletes();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(splitter.GetTabCount(), 3);
    // The previous tab, index 2, becomes current, its record is copied into the frame, and its new
    // view is sent that record.
    EXPECT_EQ(splitter.GetCurrentTab(), 2);
    EXPECT_EQ(frame.CurrentSheet, splitter.GetTabRecord(2));
    EXPECT_EQ(frame.view()->sheet().NodeID, 102);
    EXPECT_EQ(frame.view()->refreshRecords, QList<bool>{true});
}

TEST_F(SplitterTabWndTest, FormThatClosesWhileItIsBuiltLeavesTheNextView)
{
    // A form may give up at once, from inside WM_REFRESHVIEW.
    frame.openNode(101, customers);
    // The frame's current sheet is set first, because a form refreshed without a record takes the
    // frame's CurrentSheet.
    frame.CurrentSheet = {102, "× 坏表单", 0, 0, 0, {}};
    struct SelfClosing : RecordingView {
        using RecordingView::RecordingView;
        // Records the message as usual, then closes its own tab while still inside the refresh
        // that builds it.
        LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
        {
            RecordingView::OnMessage(msg, wParam, lParam);
            if (msg == WM_REFRESHVIEW)
                CloseSheet();
            return 0;
        }
    };
    // A view class whose factory builds the self-closing form, bound to the frame from the
    // creation context.
    const ViewClass selfClosing{"SelfClosing", [](QWidget *parent, const ViewCreateContext &context) -> QWidget * {
                                    return new SelfClosing(PlaceholderView::Role::Form, context.CurrentFrame, parent);
                                }};
    // Added directly with class, title and node id, so no openNode step sets anything else up.
    frame.splitter->AddTab(selfClosing, "× 坏表单", 102);
    // Deletes the self-closing view, which could not be deleted from inside its own handler.
    TabHostFrame::flushDeletes();
    // The failed tab is gone, and tab 1 is current again with a visible, active view holding node
    // 101.
    EXPECT_EQ(frame.splitter->GetTabCount(), 2);
    EXPECT_EQ(frame.splitter->GetCurrentTab(), 1);
    ASSERT_NE(frame.view(), nullptr);
    EXPECT_EQ(frame.view()->sheet().NodeID, 101);
    EXPECT_EQ(frame.GetActiveView(), frame.view());
    EXPECT_TRUE(frame.view()->isVisible());
}

TEST_F(SplitterTabWndTest, DoubleClickOnACrossClosesOneTab)
{
    openThree();
    frame.openNode(104, invoices);
    CSplitterTabWnd &splitter = *frame.splitter;
    const StripLayout layout(splitter);
    click(frame, layout.top(2) + 20);
    ASSERT_EQ(splitter.GetCurrentTab(), 2);

    // Through the window system, so the second press comes as a double click.
    QWindow *window = frame.windowHandle();
    ASSERT_NE(window, nullptr);
    // Window events take frame coordinates, so the strip point is mapped first. top(2)+5 lies in
    // tab 2's cross.
    const QPoint at = splitter.GetTabStrip()->mapTo(&frame, QPoint(layout.top(2) + 5, clickY));
    QTest::mouseDClick(window, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    // Only the order tab is gone, even though the second press lands on the cross of the stock
    // tab, which now sits at index 2. The previous tab 1 becomes current.
    EXPECT_EQ(StripLayout::titlesOf(splitter), QStringList({"导航视图", "× 客户资料", "× 库存明细", "× 发票登记"}));
    EXPECT_EQ(splitter.GetCurrentTab(), 1);
}

TEST_F(SplitterTabWndTest, StripDrawsSlantedTabsWithChineseTitles)
{
    openThree();
    CSplitterTabWnd &splitter = *frame.splitter;
    // Tab 2 is made current so that its fill differs from the other tabs.
    click(frame, StripLayout(splitter).top(2) + 20);
    ASSERT_EQ(splitter.GetCurrentTab(), 2);
    CWndTab *strip = splitter.GetTabStrip();
    const StripLayout layout(splitter);

    // Every character of every title must have a glyph in the strip's font. Otherwise the titles
    // would be drawn with missing-glyph boxes.
    const QFontMetrics metrics(strip->tabFont());
    for (const QString &title : StripLayout::titlesOf(splitter)) {
        for (const QChar ch : title)
            EXPECT_TRUE(metrics.inFont(ch)) << "no glyph for " << QString(ch).toStdString();
    }

    // Converted to RGB32 so pixel() compares plain RGB values. The image is exactly as high as the
    // strip.
    const QImage image = strip->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.height(), stripHeight);
    // The picture is saved only when the directory variable is set and not empty.
    if (const QByteArray dir = qgetenv("VESK_SCREENSHOT_DIR"); !dir.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(dir)).filePath("tab_strip.png"));

    const QRgb black = qRgb(0, 0, 0);
    const QRgb fill = CWndTab::CurrentTabColor;
    const QRgb background = strip->palette().color(QPalette::Button).rgb();
    const auto pixel = [&](int x, int y) { return image.pixel(x, y); };
    // b is row 14, the bottom row, where the base line is drawn.
    const int b = stripHeight - 1;

    // The base line runs the full width but opens under the current tab.
    EXPECT_EQ(pixel(2, b), black);
    EXPECT_EQ(pixel(image.width() - 2, b), black);
    // Tab 2 spans x2 to x2+2*slant+w2 on the base row, with its slanted edges slant pixels wide.
    // That stretch is fill colour, and the line turns black again at its right end.
    const int x2 = layout.left(2), w2 = layout.widths[2];
    EXPECT_EQ(pixel(x2, b), fill);
    EXPECT_EQ(pixel(x2 + slant + w2 / 2, b), fill);
    EXPECT_EQ(pixel(x2 + 2 * slant + w2, b), black);
    // The current tab is filled and outlined; the others show the strip's background.
    EXPECT_EQ(pixel(x2 + slant, b - 1), fill);
    // The top row at the tab's middle is the black outline.
    EXPECT_EQ(pixel(x2 + slant + w2 / 2, 0), black);
    EXPECT_EQ(pixel(layout.left(1) + slant, b - 1), background);
    EXPECT_EQ(pixel(layout.left(1) + slant + layout.widths[1] / 2, 0), black);
    // Left of the first tab there is only the base line.
    EXPECT_EQ(pixel(leftMargin - 2, 5), background);

    // Every title is written inside its tab.
    for (int i = 0; i < splitter.GetTabCount(); ++i) {
        SCOPED_TRACE(i);
        int ink = 0;
        const QColor behind = QColor::fromRgb(i == 2 ? fill : background);
        // The scan keeps 3 pixels inside each tab's top edges and skips the outline rows. A pixel
        // counts as ink when its lightness is more than 60 below the tab's own background, so more
        // than 30 such pixels means the title was drawn there.
        for (int x = layout.top(i) + 3; x < layout.top(i) + layout.widths[i] - 3; ++x) {
            for (int y = 2; y < b - 1; ++y)
                ink += QColor::fromRgb(pixel(x, y)).lightness() < behind.lightness() - 60;
        }
        EXPECT_GT(ink, 30);
    }
}

// Views are looked up by class name after RegisterPlaceholderViews. A form refreshed with lParam 0
// copies the frame's CurrentSheet, while a non-zero lParam points at the record to take.
TEST(PlaceholderViewTest, FormTakesItsRecordOrTheFramesCurrentTab)
{
    RegisterPlaceholderViews();
    const ViewClass form = FindViewClass("CSheetFormView");
    const ViewClass main = FindViewClass("CVeskView");
    ASSERT_FALSE(form.isNull());
    ASSERT_FALSE(main.isNull());

    TabHostFrame frame;
    frame.CurrentSheet = {7, "× 仓库", 1, 1, 0, "a"};
    std::unique_ptr<QWidget> widget(form.CreateObject(nullptr, ViewCreateContext{form, nullptr, &frame}));
    auto *view = dynamic_cast<PlaceholderView *>(widget.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->role(), PlaceholderView::Role::Form);

    // With no record in lParam, the view takes the frame's current sheet.
    platform::SendMessage(view, WM_REFRESHVIEW, 0, 0);
    EXPECT_EQ(view->sheet(), frame.CurrentSheet);
    const SheetTabItem record{8, "× 货品", 0, 0, 1, "b"};
    platform::SendMessage(view, WM_REFRESHVIEW, 0, LPARAM(&record));
    EXPECT_EQ(view->sheet(), record);
    // Both refreshes were counted.
    EXPECT_EQ(view->refreshCount(), 2);

    std::unique_ptr<QWidget> mainWidget(main.CreateObject(nullptr, ViewCreateContext{main, nullptr, &frame}));
    EXPECT_EQ(dynamic_cast<PlaceholderView *>(mainWidget.get())->role(), PlaceholderView::Role::Navigation);

    // A real view class registered under the name takes over; stand-ins never replace it.
    const ViewClass other{"PlaceholderViewTestClass", [](QWidget *parent, const ViewCreateContext &) {
                              return new QWidget(parent);
                          }};
    // Registration succeeds only for a name not yet registered. "CSheetFormView" is already taken,
    // and registering the same new class twice fails the second time.
    EXPECT_TRUE(RegisterViewClassIfAbsent(other));
    EXPECT_FALSE(RegisterViewClassIfAbsent(form));
    EXPECT_FALSE(RegisterViewClassIfAbsent(other));
    // An unknown name yields a null class.
    EXPECT_TRUE(FindViewClass("nothing such").isNull());
}

} // namespace
