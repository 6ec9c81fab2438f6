// The tab control on its own: its layout, the cut captions, selecting pages at
// once or by sliding (each control on its own steps), clicks, the tag tips, its
// commands and the removal of pages with the rules of their grids.
#include "tab_test_support.h"

#include "support/grab_png.h"

#include "controls/cool_tab_ctrl.h"
#include "controls/tab_ctrl_template.h"
#include "controls/title_tip_wnd.h"
#include "platform/font_faces.h"
#include "platform/window_message.h"
#include "support/event_wait.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>

namespace vesk::test {
namespace {

class CoolTabCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::installFaceSubstitutions();
        parent.resize(420, 300);
    }

    // A tab control at (10, 10), 360 x 240 in the parent, with pages of these captions.
    CCoolTabCtrl *MakeTabs(const QStringList &captions, QSize size = QSize(360, 240))
    {
        auto *tabs = new CCoolTabCtrl(&parent);
        EXPECT_TRUE(tabs->Create(false, QRect(QPoint(10, 10), size), &parent, 1));
        for (const QString &caption : captions)
            EXPECT_NE(tabs->AddPage(caption, QString()), nullptr);
        tabs->RecalcLayout();
        tabs->SetActivePage(0);
        return tabs;
    }

    RecordingParent parent;
};

TEST_F(CoolTabCtrlTest, CreateSetsTabsOnTopAndTheTabFont)
{
    CCoolTabCtrl tabs(&parent);
    EXPECT_EQ(tabs.LayoutFlags, CCoolTabCtrl::TabsAtBottom); // as constructed
    EXPECT_EQ(tabs.GetActivePage(), -1);
    ASSERT_TRUE(tabs.Create(false, QRect(0, 0, 200, 100), &parent, 5));
    EXPECT_EQ(tabs.LayoutFlags, CCoolTabCtrl::TabsOnTop);
    EXPECT_EQ(tabs.font().pixelSize(), 12);
    ASSERT_NE(tabs.TitleTip(), nullptr);
    EXPECT_FALSE(tabs.TitleTip()->isVisible());
    // With no pages there is nothing to lay out.
    EXPECT_FALSE(tabs.RecalcLayout());
    EXPECT_EQ(tabs.GetPageWindow(0), nullptr);
    EXPECT_EQ(tabs.GetPageCaption(0), QString());
}

TEST_F(CoolTabCtrlTest, TabsTakeTheirCaptionsWidthAndPagesTheAreaInsideTheFrame)
{
    CCoolTabCtrl *tabs = MakeTabs({QStringLiteral("基本"), QStringLiteral("联系方式"), QStringLiteral("明细")});
    const QFontMetrics metrics(tabs->font());
    int x = 2;
    for (int i = 0; i < 3; ++i) {
        const auto *tab = tabs->Tab(i);
        ASSERT_NE(tab, nullptr);
        const int width = metrics.horizontalAdvance(tab->Caption) + 9 + 18;
        EXPECT_EQ(tab->Rect.left(), x) << i;
        EXPECT_EQ(tab->Rect.top(), 0) << i;
        EXPECT_EQ(tab->Rect.height(), CCoolTabCtrl::StripHeight) << i;
        EXPECT_EQ(tab->Rect.width(), width - 1) << i;
        x += width;
        // Every page sits in the page area deflated by the border style plus 1.
        EXPECT_EQ(tabs->GetPageWindow(i)->geometry(), QRect(4, 25, 360 - 8, 240 - 23 - 2 - 4)) << i;
    }

    // Equal widths share the strip (360 - 2 - 6 pixels).
    tabs->LayoutFlags |= CCoolTabCtrl::EqualWidth;
    tabs->RecalcLayout();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tabs->Tab(i)->Rect.left(), 2 + i * (352 / 3)) << i;

    // Tabs at the bottom: the strip lies at the foot, the pages above it.
    tabs->LayoutFlags = CCoolTabCtrl::TabsAtBottom;
    tabs->RecalcLayout();
    EXPECT_EQ(tabs->Tab(0)->Rect.left(), 6);
    EXPECT_EQ(tabs->Tab(0)->Rect.top(), 240 - 1 - 22);
    EXPECT_EQ(tabs->GetPageWindow(0)->geometry(), QRect(4, 4, 352, 240 - 23 - 2 - 4));
}

TEST_F(CoolTabCtrlTest, TabsTooWideForTheStripShareIt)
{
    const QString long1 = QStringLiteral("客户基本资料与信用额度");
    const QString long2 = QStringLiteral("联系人与地址");
    CCoolTabCtrl *tabs = MakeTabs({long1, QStringLiteral("备注"), long2}, QSize(240, 160));
    const int share = (240 - 8) / 3;
    const QFontMetrics metrics(tabs->font());
    const int shortWidth = metrics.horizontalAdvance(QStringLiteral("备注")) + 27;
    // The first is wider than the last one was: a share; the second is not wider
    // than the share: its own width; the third is wider than that: a share. Each starts
    // one pixel after the end of the one before.
    EXPECT_EQ(tabs->Tab(0)->Rect, QRect(2, 0, share, 23));
    EXPECT_EQ(tabs->Tab(1)->Rect, QRect(2 + share + 1, 0, shortWidth, 23));
    EXPECT_EQ(tabs->Tab(2)->Rect, QRect(2 + share + 1 + shortWidth + 1, 0, share, 23));
}

TEST_F(CoolTabCtrlTest, LongCaptionsAreCutTwoCharactersAtATimeAndEndWithDots)
{
    CCoolTabCtrl *tabs = MakeTabs({QStringLiteral("一")});
    const QFontMetrics metrics(tabs->font());
    const QString thirty = QStringLiteral("甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉戌亥金木水火土日月星");
    ASSERT_EQ(thirty.size(), 30);
    const struct {
        int width;
        QString expected;
    } cases[] = {
        // Fits: unchanged.
        {metrics.horizontalAdvance(thirty), thirty},
        // Two characters too wide: one cut of two, two more, and the dots.
        {metrics.horizontalAdvance(thirty.left(28)), thirty.left(26) + QStringLiteral("...")},
        // Far too narrow: at most ten cuts (20 characters), two more, the dots.
        {40, thirty.left(8) + QStringLiteral("...")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tabs->CutCaption(thirty, c.width), c.expected) << c.width;
}

TEST_F(CoolTabCtrlTest, SelectingShowsThePageAtOnceAndAMissingIndexHidesTheCurrentOne)
{
    CCoolTabCtrl *tabs = MakeTabs({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")});
    parent.show();
    EXPECT_EQ(tabs->GetActivePage(), 0);
    EXPECT_TRUE(tabs->GetPageWindow(0)->isVisible());
    EXPECT_FALSE(tabs->GetPageWindow(1)->isVisible());

    tabs->SetActivePage(2);
    EXPECT_EQ(tabs->GetActivePage(), 2);
    EXPECT_FALSE(tabs->GetPageWindow(0)->isVisible());
    EXPECT_TRUE(tabs->GetPageWindow(2)->isVisible());
    EXPECT_EQ(tabs->GetPageWindow(2)->geometry(), tabs->PageRect());
    EXPECT_FALSE(tabs->hasTimer(CCoolTabCtrl::SlideTimerId));

    // A page that does not exist: the current page is hidden, no page is shown
    // and the active index stays.
    for (int index : {3, 7, -1}) {
        tabs->SetActivePage(index);
        EXPECT_EQ(tabs->GetActivePage(), 2) << index;
        for (int page = 0; page < 3; ++page)
            EXPECT_FALSE(tabs->GetPageWindow(page)->isVisible()) << index << " " << page;
    }
    // Another page is selected and shown as always.
    tabs->SetActivePage(1);
    EXPECT_EQ(tabs->GetActivePage(), 1);
    EXPECT_TRUE(tabs->GetPageWindow(1)->isVisible());
}

TEST_F(CoolTabCtrlTest, TwoControlsSlideAtTheSameTimeEachOnItsOwnSteps)
{
    CCoolTabCtrl *left = MakeTabs({QStringLiteral("一"), QStringLiteral("二")}, QSize(300, 200));
    CCoolTabCtrl *right = MakeTabs({QStringLiteral("三"), QStringLiteral("四")}, QSize(160, 120));
    right->move(10, 220);
    parent.resize(420, 400);
    parent.show();
    left->LayoutFlags |= CCoolTabCtrl::SlidePages;
    right->LayoutFlags |= CCoolTabCtrl::SlidePages;
    left->SetActivePage(1);
    right->SetActivePage(1);
    EXPECT_EQ(left->timerInterval(CCoolTabCtrl::SlideTimerId), CCoolTabCtrl::SlideInterval);
    EXPECT_TRUE(right->hasTimer(CCoolTabCtrl::SlideTimerId));

    // The first step shows each page with its right edge 10 pixels into its control.
    QTRY_VERIFY_WITH_TIMEOUT(left->GetPageWindow(1)->isVisible() && right->GetPageWindow(1)->isVisible(),
                             vesk::test::kPatienceMs);
    for (CCoolTabCtrl *tabs : {left, right}) {
        const QRect page = tabs->GetPageWindow(1)->geometry();
        if (page != tabs->PageRect()) {
            EXPECT_LE(page.left() + page.width(), tabs->PageRect().width() + 1);
            EXPECT_EQ(page.top(), tabs->PageRect().top());
            EXPECT_EQ(page.size(), tabs->PageRect().size());
        }
    }
    // Both end where their pages belong, and their timers stop.
    QTRY_VERIFY_WITH_TIMEOUT(!left->hasTimer(CCoolTabCtrl::SlideTimerId)
                                 && !right->hasTimer(CCoolTabCtrl::SlideTimerId),
                             vesk::test::kPatienceMs);
    EXPECT_EQ(left->GetPageWindow(1)->geometry(), left->PageRect());
    EXPECT_EQ(right->GetPageWindow(1)->geometry(), right->PageRect());
    EXPECT_EQ(left->EraseBackground, 1);
    EXPECT_EQ(right->EraseBackground, 1);
    EXPECT_FALSE(left->GetPageWindow(0)->isVisible());
}

TEST_F(CoolTabCtrlTest, AClickSelectsTheVisibleTabUnderItAndTellsItsPage)
{
    auto *tabs = new CCoolTabCtrl(&parent);
    ASSERT_TRUE(tabs->Create(false, QRect(10, 10, 360, 240), &parent, 1));
    RecordingParent first, hiddenTab, third;
    tabs->AddTabItem(&first, QStringLiteral("一"), 1);
    tabs->AddTabItem(&hiddenTab, QStringLiteral("不显示"), 0);
    tabs->AddTabItem(&third, QStringLiteral("三"), 1);
    tabs->RecalcLayout();
    tabs->SetActivePage(0);
    parent.show();

    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->Tab(2)->Rect.center());
    EXPECT_EQ(tabs->GetActivePage(), 2);
    ASSERT_EQ(third.commands.size(), 1);
    EXPECT_EQ(third.commands[0].code, CMD_PAGE_SELECTED);
    EXPECT_FALSE(third.commands[0].sendToWnd);

    // A tab that is not shown takes no click.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->Tab(1)->Rect.center());
    EXPECT_EQ(tabs->GetActivePage(), 2);
    EXPECT_TRUE(hiddenTab.commands.isEmpty());
    // Nor does the strip beside the tabs.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(350, 10));
    EXPECT_EQ(tabs->GetActivePage(), 2);
    EXPECT_TRUE(first.commands.isEmpty());
}

TEST_F(CoolTabCtrlTest, ATabsTagShowsAsATipOverIt)
{
    CCoolTabCtrl *tabs = MakeTabs({QStringLiteral("一"), QStringLiteral("二")});
    tabs->SetPageTag(QStringLiteral("二"), QStringLiteral("联系人、电话与地址"));
    EXPECT_EQ(tabs->GetPageTag(1), QStringLiteral("联系人、电话与地址"));
    auto *focus = new QLineEdit(&parent);
    focus->move(10, 260);
    parent.show();
    QApplication::setActiveWindow(&parent);
    focus->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == focus, vesk::test::kPatienceMs);

    QTest::mouseMove(tabs, tabs->Tab(1)->Rect.center());
    TitleTipWnd *tip = tabs->TitleTip();
    QTRY_VERIFY_WITH_TIMEOUT(tip->isVisible(), vesk::test::kPatienceMs);
    EXPECT_EQ(tip->Text(), QStringLiteral("  联系人、电话与地址  "));
    EXPECT_EQ(tip->geometry().top(), tabs->mapToGlobal(tabs->Tab(1)->Rect.topLeft()).y());
    grabToPng(tip, QStringLiteral("tab-ctrl-tag-tip"));

    // A tab without a tag hides it.
    tip->Hide();
    QTest::mouseMove(tabs, tabs->Tab(0)->Rect.center());
    QCoreApplication::processEvents();
    EXPECT_FALSE(tip->isVisible());
}

TEST_F(CoolTabCtrlTest, CommandsOfThePagesGoUpToThePanel)
{
    CCoolTabCtrl *tabs = MakeTabs({QStringLiteral("一"), QStringLiteral("二")});
    QWidget *page = tabs->GetPageWindow(1);
    parent.answer = [](int code, ControlCommandRecord &record) -> LRESULT {
        record.value = QStringLiteral("答%1").arg(code);
        return 7;
    };

    // 49: whether the record's page is the active one.
    for (const auto &[asking, expected] : {std::pair{tabs->GetPageWindow(0), "1"}, {page, "0"}, {nullptr, "0"}}) {
        ControlCommandRecord record;
        record.param = asking;
        EXPECT_EQ(SendDataChange(tabs, CMD_IS_ACTIVE_PAGE, &record), 1);
        EXPECT_EQ(record.value, QString::fromUtf8(expected));
    }
    // 32 goes to the panel with the same record; the tab control answers 0.
    ControlCommandRecord assist;
    assist.target = QStringLiteral("金额");
    EXPECT_EQ(SendDataChange(tabs, CMD_INPUT_ASSIST, &assist), 0);
    EXPECT_EQ(assist.value, QStringLiteral("答32"));
    // WM_SENDTOWND unchanged, with the panel's answer.
    ControlCommandRecord named;
    named.target = QStringLiteral("别处");
    EXPECT_EQ(SendToWnd(tabs, CMD_GET_VALUE, &named), 7);
    // 45 is posted on without a record.
    EXPECT_EQ(platform::SendMessage(tabs, WM_DATACHANGE, CMD_CLOSE, 0), 1);
    EXPECT_EQ(parent.commands.size(), 2);
    QCoreApplication::processEvents();
    ASSERT_EQ(parent.commands.size(), 3);
    EXPECT_EQ(parent.commands[0].code, CMD_INPUT_ASSIST);
    EXPECT_FALSE(parent.commands[0].sendToWnd);
    EXPECT_TRUE(parent.commands[1].sendToWnd);
    EXPECT_EQ(parent.commands[1].target, QStringLiteral("别处"));
    EXPECT_EQ(parent.commands[2].code, CMD_CLOSE);
    // Hide, show, disable, enable; other codes are not its own.
    EXPECT_EQ(Command(tabs, CMD_DISABLE), 1);
    EXPECT_FALSE(tabs->isEnabled());
    EXPECT_EQ(Command(tabs, CMD_ENABLE), 1);
    EXPECT_EQ(Command(tabs, CMD_SET_VALUE, QStringLiteral("x")), 0);
    EXPECT_EQ(Command(tabs, CMD_RELOAD), 0);
}

TEST_F(CoolTabCtrlTest, PagesAreRenamedTaggedAndMovedLeft)
{
    CCoolTabCtrl *tabs = MakeTabs({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")});
    QWidget *second = tabs->GetPageWindow(1);
    EXPECT_FALSE(tabs->MovePageLeft(0));
    EXPECT_FALSE(tabs->MovePageLeft(-1));
    EXPECT_FALSE(tabs->MovePageLeft(3));
    EXPECT_EQ(tabs->GetPageCaption(0), QStringLiteral("一"));

    EXPECT_TRUE(tabs->MovePageLeft(1));
    EXPECT_EQ(tabs->GetPageCaption(0), QStringLiteral("二"));
    EXPECT_EQ(tabs->GetPageWindow(0), second);
    // The selection stays with its page.
    EXPECT_EQ(tabs->GetActivePage(), 1);
    EXPECT_EQ(tabs->GetPageCaption(1), QStringLiteral("一"));

    tabs->RenamePage(QStringLiteral("三"), QStringLiteral("第三页"));
    EXPECT_EQ(tabs->GetPageCaption(2), QStringLiteral("第三页"));
    tabs->SetPageTag(QStringLiteral("第三页"), QStringLiteral("说明"));
    EXPECT_EQ(tabs->GetPageTag(2), QStringLiteral("说明"));
    EXPECT_EQ(tabs->GetPageTag(5), QString());
}

TEST_F(CoolTabCtrlTest, RemovedPagesTakeTheirControls)
{
    CCoolTabCtrl *tabs = MakeTabs({QStringLiteral("一"), QStringLiteral("二")});
    auto *first = dynamic_cast<CTabCtrlTemplate *>(tabs->GetPageWindow(0));
    auto *second = dynamic_cast<CTabCtrlTemplate *>(tabs->GetPageWindow(1));
    ASSERT_TRUE(first && second);
    first->PanelNodeID = 41;
    second->PanelNodeID = 41;
    QPointer<ProbeControl> grid = new ProbeControl(first, CONTROL_GRID, QStringLiteral("明细'表"));
    QPointer<ProbeControl> edit = new ProbeControl(first, CONTROL_EDIT, QStringLiteral("备注"));
    QPointer<ProbeControl> otherGrid = new ProbeControl(second, CONTROL_GRID, QStringLiteral("付款"));
    first->PageControls.Add(KeyValueItem{QStringLiteral("明细'表"), grid.data(), QString()});
    first->PageControls.Add(KeyValueItem{QStringLiteral("备注"), edit.data(), QString()});
    second->PageControls.Add(KeyValueItem{QStringLiteral("付款"), otherGrid.data(), QString()});
    QPointer<QWidget> firstPage = first;

    tabs->DeletePage(QStringLiteral("一"));
    EXPECT_TRUE(firstPage.isNull());
    EXPECT_TRUE(grid.isNull());
    EXPECT_TRUE(edit.isNull());
    EXPECT_EQ(tabs->GetPageCount(), 1);
    EXPECT_EQ(tabs->GetPageCaption(0), QStringLiteral("二"));

    tabs->DeleteAllPages();
    EXPECT_EQ(tabs->GetPageCount(), 0);
    EXPECT_EQ(tabs->GetActivePage(), -1);
    EXPECT_TRUE(otherGrid.isNull());
}

TEST_F(CoolTabCtrlTest, LooksLikeATabStripOverAFramedPage)
{
    CCoolTabCtrl *tabs = MakeTabs({QStringLiteral("基本资料"), QStringLiteral("联系方式"),
                                   QStringLiteral("一个有三十个字的很长很长的标签页标题用来看看它被截短的样子")},
                                  QSize(300, 160));
    tabs->SetActivePage(1);
    parent.show();
    const QImage image = tabs->grab().toImage();
    grabToPng(tabs, QStringLiteral("tab-ctrl-top"));
    // The selected tab is filled to the strip's foot; the page area has its white
    // top-left frame.
    const QRect selected = tabs->Tab(1)->Rect;
    EXPECT_EQ(image.pixelColor(selected.left(), selected.center().y()), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(tabs->PageArea().left(), tabs->PageArea().center().y()), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(tabs->PageArea().right(), tabs->PageArea().center().y()), QColor(Qt::black));

    tabs->LayoutFlags = CCoolTabCtrl::TabsAtBottom;
    tabs->BorderStyle = 2;
    tabs->RecalcLayout();
    grabToPng(tabs, QStringLiteral("tab-ctrl-bottom"));
}

} // namespace
} // namespace vesk::test
