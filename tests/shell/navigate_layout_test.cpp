// The navigation designer's layout on the frame's SQLite database: aligning,
// sizing and spacing entries, page buttons and the pages shown, the tracker and
// its cursors, deleting, the label and button properties, and saving.
#include "navigate_designer_fixture.h"

#include "shell/frame_dialogs.h"
#include "shell/icon_button.h"
#include "shell/navigate_dlg.h"
#include "shell/navigate_icons.h"
#include "shell/navigate_property.h"
#include "shell/navigate_set.h"
#include "shell/node_cursors.h"
#include "shell/static_ch.h"
#include "shell/trans_frm.h"
#include "shell/trans_view.h"
#include "shell/transparent_static.h"
#include "shell/vesk_view.h"

#include "core/dlg_file.h"
#include "core/get_data.h"
#include "core/object_encoding.h"
#include "core/protocol_test_server.h"
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/result_rows.h"
#include "core/send_data.h"
#include "core/server_addresses.h"
#include "core/icon_file.h"
#include "core/registered_messages.h"
#include "platform/font_dialog.h"
#include "platform/window_message.h"

#include <QBuffer>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <array>
#include <climits>

using namespace vesk::test;

namespace {

// The designer on the frame's SQLite database, for what does not depend on the
// engine.
class NavigateLayoutTest : public FrameCommandTest {
protected:
    // Stops after a fatal failure in the base fixture's setup, so no frame is built on a broken
    // base. Then it builds and shows the frame, starts the view, and lets pending events run so
    // every test starts with the surface laid out.
    void SetUp() override
    {
        FrameCommandTest::SetUp();
        if (HasFatalFailure())
            return;
        frameWindow = std::make_unique<CTransFrm>();
        // 900 by 600 leaves room beside the surface, which TrackerMovesWidgetsAndSizesTheSurface
        // uses for its press outside it.
        frameWindow->resize(900, 600);
        frameWindow->show();
        view = frameWindow->GetView();
        view->OnInitialUpdate();
        view->LoadRemote(-1);
        QCoreApplication::processEvents();
    }
    // The frame and all its widgets are destroyed before the base fixture tears down, so the view
    // never outlives what that fixture set up.
    void TearDown() override
    {
        frameWindow.reset();
        FrameCommandTest::TearDown();
    }

    // Places a widget with the given tool at the rect's top-left corner, then forces its geometry
    // to the whole rect, so each test knows every coordinate exactly. The cast yields null when
    // the tool makes a different kind of widget from T.
    template <class T> T *Add(int tool, QRect rect)
    {
        auto *widget = dynamic_cast<T *>(view->PlaceWidget(rect.topLeft(), tool));
        EXPECT_NE(widget, nullptr);
        widget->setGeometry(rect);
        return widget;
    }

    // Presses go to the overlay, not the widget. ViewRect maps the widget into overlay
    // coordinates, and the Ctrl modifier adds the widget to the multiple selection.
    void CtrlClick(QWidget *widget)
    {
        QTest::mouseClick(view->Overlay(), Qt::LeftButton, Qt::ControlModifier, view->ViewRect(widget).center());
    }

    std::unique_ptr<CTransFrm> frameWindow;
    CTransView *view = nullptr;
};

// The last entry clicked is the reference and never moves. With a at (10,20,40,20) and b at
// (200,100,80,50), aligning right puts a's right edge on b's edge at 280, so a.x = 240. Aligning
// to the bottom puts a's bottom at 150, so a.y = 130.
TEST_F(NavigateLayoutTest, AlignAndSizeMoveEveryEntryButTheLastClicked)
{
    const struct {
        int command;
        QRect moved;
    } cases[] = {
        {ID_NAV_ALIGN_LEFT, QRect(200, 20, 40, 20)},
        {ID_NAV_ALIGN_RIGHT, QRect(240, 20, 40, 20)},
        {ID_NAV_ALIGN_TOP, QRect(10, 100, 40, 20)},
        {ID_NAV_ALIGN_BOTTOM, QRect(10, 130, 40, 20)},
        {ID_NAV_SAME_WIDTH, QRect(10, 20, 80, 20)},
        {ID_NAV_SAME_HEIGHT, QRect(10, 20, 40, 50)},
        {ID_NAV_SAME_SIZE, QRect(10, 20, 80, 50)},
    };
    // Each case starts from an empty surface. Its two labels are deleted again at the end of the
    // case, with the confirmation answered yes.
    for (const auto &c : cases) {
        auto *a = Add<shell::CStaticCh>(CTransView::LabelTool, {10, 20, 40, 20});
        auto *b = Add<shell::CStaticCh>(CTransView::LabelTool, {200, 100, 80, 50});
        CtrlClick(a);
        CtrlClick(b);
        ASSERT_EQ(view->MultiSelection().size(), 2);
        view->OnCommand(c.command);
        EXPECT_EQ(a->geometry(), c.moved) << c.command;
        EXPECT_EQ(b->geometry(), QRect(200, 100, 80, 50)) << c.command;
        // A command that moves entries also clears the multiple selection. The checks at the end
        // of the test show that one which changes nothing leaves it in place.
        EXPECT_TRUE(view->MultiSelection().isEmpty());
        boxes.answerWith(platform::IDYES);
        view->OnDeleteAll();
        EXPECT_TRUE(view->Widgets().isEmpty());
    }
    // One entry aligns nothing, two do not space.
    auto *a = Add<shell::CStaticCh>(CTransView::LabelTool, {10, 20, 40, 20});
    auto *b = Add<shell::CStaticCh>(CTransView::LabelTool, {100, 90, 40, 20});
    CtrlClick(a);
    view->OnCommand(ID_NAV_ALIGN_LEFT);
    CtrlClick(b);
    view->OnCommand(ID_NAV_SPACE_ACROSS);
    EXPECT_EQ(a->geometry(), QRect(10, 20, 40, 20));
    EXPECT_EQ(b->geometry(), QRect(100, 90, 40, 20));
    EXPECT_EQ(view->MultiSelection().size(), 2);
    // Ctrl and a press on the bare surface select the surface and drop the rest.
    QTest::mouseClick(view->Overlay(), Qt::LeftButton, Qt::ControlModifier, QPoint(400, 300));
    EXPECT_EQ(view->Selection(), view->Canvas());
    EXPECT_TRUE(view->MultiSelection().isEmpty());
}

// The entries are spaced by position, not by click order. Top spans 10–30 and bottom starts at
// 200, which leaves 170 pixels. Minus middle's height of 20 that is 150, split into two gaps of
// 75, so middle.y = 30 + 75 = 105.
TEST_F(NavigateLayoutTest, SpacingDownSharesTheGap)
{
    // Middle is placed last and clicked last, yet it is not treated as fixed.
    auto *top = Add<shell::CStaticCh>(CTransView::LabelTool, {30, 10, 40, 20});
    auto *bottom = Add<shell::CStaticCh>(CTransView::LabelTool, {30, 200, 40, 20});
    auto *middle = Add<shell::CStaticCh>(CTransView::LabelTool, {30, 50, 40, 20});
    CtrlClick(top);
    CtrlClick(bottom);
    CtrlClick(middle);
    view->OnCommand(ID_NAV_SPACE_DOWN);
    EXPECT_EQ(top->y(), 10);
    EXPECT_EQ(middle->y(), 105);
    EXPECT_EQ(bottom->y(), 200);
}

TEST_F(NavigateLayoutTest, PageButtonsSwitchThePageShown)
{
    auto *one = Add<CIconButton>(CTransView::PageButtonTool, {300, 10, 100, 30});
    auto *two = Add<CIconButton>(CTransView::PageButtonTool, {300, 50, 100, 30});
    auto *onFirst = Add<shell::CStaticCh>(CTransView::LabelTool, {10, 10, 60, 20});
    onFirst->Page = 1;
    auto *onSecond = Add<CTransparentStatic>(CTransView::PictureTool, {10, 40, 80, 80});
    onSecond->Page = 2;
    auto *everywhere = Add<shell::CStaticCh>(CTransView::LabelTool, {10, 130, 60, 20});
    everywhere->Page = -1;
    // A plain click on a page button in the designer makes that button's page current. Entries on
    // page -1 and the page buttons themselves stay shown.
    QTest::mouseClick(view->Overlay(), Qt::LeftButton, Qt::NoModifier, view->ViewRect(two).center());
    EXPECT_EQ(view->CurrentPage, 2);
    EXPECT_FALSE(onFirst->isVisible());
    EXPECT_TRUE(onSecond->isVisible());
    EXPECT_TRUE(everywhere->isVisible());
    EXPECT_TRUE(one->isVisible());
    // A label placed now belongs to page 0 and goes at the next page change.
    auto *fresh = Add<shell::CStaticCh>(CTransView::LabelTool, {150, 150, 30, 20});
    EXPECT_EQ(fresh->Page, 0);
    EXPECT_TRUE(fresh->isVisible());
    view->ApplyPage();
    EXPECT_FALSE(fresh->isVisible());
    grabToPng(frameWindow.get(), QStringLiteral("navigate_designer_page2"));

    // The surface answers a page button's notice by the same rule.
    platform::SendMessage(view->Canvas()->hwnd(), WM_REFRESHTRANSPARENTWINDOW, WPARAM(one), 1);
    EXPECT_TRUE(onFirst->isVisible());
    EXPECT_FALSE(onSecond->isVisible());
    EXPECT_TRUE(everywhere->isVisible());
    // Closing the surface only hides it.
    view->Canvas()->close();
    EXPECT_FALSE(view->Canvas()->isVisible());
    EXPECT_EQ(view->Widgets().size(), 6);
}

// A page button placed later takes the next number of the designer's count, which
// only grows: a deleted button's number is not given again, so what was left on
// its page does not turn up on the new button's.
TEST_F(NavigateLayoutTest, ANewPageButtonTakesTheNextNumberEvenAfterADelete)
{
    // Numbers start at 1 and HighestPageIndex follows the highest given.
    auto *one = Add<CIconButton>(CTransView::PageButtonTool, {300, 10, 100, 30});
    auto *two = Add<CIconButton>(CTransView::PageButtonTool, {300, 50, 100, 30});
    ASSERT_EQ(one->RefreshParam, 1);
    ASSERT_EQ(two->RefreshParam, 2);
    EXPECT_EQ(view->HighestPageIndex, 2);
    // The yes answer set here also serves the later deletions, since it is not set again before
    // them.
    boxes.answerWith(platform::IDYES);
    QTest::mouseClick(view->Overlay(), Qt::LeftButton, Qt::NoModifier, view->ViewRect(two).center());
    ASSERT_EQ(view->Selection(), two);
    view->OnDeleteCurrent();
    ASSERT_EQ(view->Widgets().size(), 1);
    // After deleting button 2 the next number is still 3, so nothing left on page 2 appears on the
    // new button's page.
    EXPECT_EQ(Add<CIconButton>(CTransView::PageButtonTool, {300, 90, 100, 30})->RefreshParam, 3);

    QTest::mouseClick(view->Overlay(), Qt::LeftButton, Qt::NoModifier, view->ViewRect(one).center());
    ASSERT_EQ(view->Selection(), one);
    view->OnDeleteCurrent();
    EXPECT_EQ(Add<CIconButton>(CTransView::PageButtonTool, {300, 130, 100, 30})->RefreshParam, 4);

    view->OnDeleteAll();
    EXPECT_TRUE(view->Widgets().isEmpty());
    // Even after every widget is deleted, the count goes on from 4 to 5 instead of starting over.
    EXPECT_EQ(Add<CIconButton>(CTransView::PageButtonTool, {300, 10, 100, 30})->RefreshParam, 5);
}

// The designer's own page switch shows every page below 0 on every page; the
// canvas, asked by a page button's message, only page -1.
TEST_F(NavigateLayoutTest, TheDesignerShowsEveryPageBelowZeroTheCanvasOnlyMinusOne)
{
    // Four pages are in play. Page -1 and page -2 are both below zero, while page 2 is an ordinary
    // page.
    auto *everywhere = Add<shell::CStaticCh>(CTransView::LabelTool, {10, 10, 60, 20});
    everywhere->Page = -1;
    auto *minusTwo = Add<CTransparentStatic>(CTransView::PictureTool, {10, 40, 80, 80});
    minusTwo->Page = -2;
    auto *pageTwo = Add<shell::CStaticCh>(CTransView::LabelTool, {10, 130, 60, 20});
    pageTwo->Page = 2;
    // The loop includes -2 as a current page, and page 2 stays hidden while it is current.
    for (const int page : {1, 2, -2}) {
        view->CurrentPage = page;
        view->ApplyPage();
        EXPECT_TRUE(everywhere->isVisible()) << page;
        EXPECT_TRUE(minusTwo->isVisible()) << page;
        EXPECT_EQ(pageTwo->isVisible(), page == 2) << page;
    }
    // The wParam here names no button (it is 0). With that, only page -1 survives; page -2 and
    // page 2 are both hidden.
    platform::SendMessage(view->Canvas()->hwnd(), WM_REFRESHTRANSPARENTWINDOW, 0, 1);
    EXPECT_TRUE(everywhere->isVisible());
    EXPECT_FALSE(minusTwo->isVisible());
    EXPECT_FALSE(pageTwo->isVisible());
}

TEST_F(NavigateLayoutTest, TrackerMovesWidgetsAndSizesTheSurface)
{
    auto *label = Add<shell::CStaticCh>(CTransView::LabelTool, {40, 40, 60, 20});
    // A plain click selects the label and fits the tracker rectangle to its geometry.
    QTest::mouseClick(view->Overlay(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    ASSERT_EQ(view->Selection(), label);
    EXPECT_EQ(view->Tracker().m_rect, QRect(40, 40, 60, 20));
    // The drag moves the label by the pointer's offset, (30,10), so its top-left goes from (40,40)
    // to (70,50) and its size does not change.
    QTest::mousePress(view->Overlay(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseMove(view->Overlay(), QPoint(80, 60));
    QTest::mouseRelease(view->Overlay(), Qt::LeftButton, Qt::NoModifier, QPoint(80, 60));
    EXPECT_EQ(label->geometry(), QRect(70, 50, 60, 20));
    // The bottom-right handle sizes a widget from that corner.
    const QPoint corner = view->ViewRect(label).bottomRight() + QPoint(4, 4);
    QTest::mousePress(view->Overlay(), Qt::LeftButton, Qt::NoModifier, corner);
    QTest::mouseRelease(view->Overlay(), Qt::LeftButton, Qt::NoModifier, corner + QPoint(20, 10));
    EXPECT_EQ(label->geometry(), QRect(70, 50, 80, 30));

    // A press on the empty surface selects it; its corner handle sizes it.
    QTest::mouseClick(view->Overlay(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    ASSERT_EQ(view->Selection(), view->Canvas());
    const QRect surface = view->Canvas()->geometry();
    const QPoint handle = surface.bottomRight() + QPoint(4, 4);
    // Dragging the surface's handle grows only its size; the top-left stays where it was.
    QTest::mousePress(view->Overlay(), Qt::LeftButton, Qt::NoModifier, handle);
    QTest::mouseRelease(view->Overlay(), Qt::LeftButton, Qt::NoModifier, handle + QPoint(100, 40));
    EXPECT_EQ(view->Canvas()->geometry(), QRect(surface.topLeft(), surface.size() + QSize(100, 40)));

    // A press beside the surface changes nothing; selecting there clears the
    // selection.
    const QPoint beside = view->Canvas()->geometry().bottomRight() + QPoint(30, 30);
    // A click outside the surface keeps the surface selected. Calling SelectAt directly at that
    // point clears the selection and leaves the tracker rectangle null.
    QTest::mouseClick(view->Overlay(), Qt::LeftButton, Qt::NoModifier, beside);
    EXPECT_EQ(view->Selection(), view->Canvas());
    view->SelectAt(beside);
    EXPECT_EQ(view->Selection(), nullptr);
    EXPECT_TRUE(view->Tracker().m_rect.isNull());
}

TEST_F(NavigateLayoutTest, DeletingAsksFirst)
{
    auto *a = Add<shell::CStaticCh>(CTransView::LabelTool, {10, 10, 60, 20});
    Add<shell::CStaticCh>(CTransView::LabelTool, {10, 60, 60, 20});
    QPointer<QWidget> gone = a;
    CtrlClick(a);
    // Answering no keeps both labels. The question asks, in Chinese, whether to really delete the
    // current control.
    boxes.answerWith(platform::IDNO);
    view->OnDeleteCurrent();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("您真的要删除当前控件吗"));
    EXPECT_EQ(view->Widgets().size(), 2);
    boxes.answerWith(platform::IDYES);
    view->OnDeleteCurrent();
    // The QPointer becomes null once the widget is destroyed, which shows the widget is deleted
    // and not just hidden.
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(view->Widgets().size(), 1);
    EXPECT_TRUE(view->MultiSelection().isEmpty());
    EXPECT_EQ(view->Selection(), nullptr);
    // With nothing selected, nothing is asked: the count of message boxes stays at 2.
    view->OnDeleteCurrent();
    EXPECT_EQ(boxes.count(), 2);
    // Deleting everything asks its own question. The yes answer given earlier is still in force,
    // so every widget goes.
    view->OnDeleteAll();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("您真的要删除所有控件吗"));
    EXPECT_TRUE(view->Widgets().isEmpty());
}

TEST_F(NavigateLayoutTest, LabelAndButtonProperties)
{
    // Pages 1 to 4: "客户页" begins like "客户", and two pages share "其他".
    CIconButton *button = nullptr;
    // The buttons get pages 1 to 4 in order. The last one is kept for the button checks further
    // down.
    for (const char *caption : {"客户页", "客户", "其他", "其他"}) {
        button = Add<CIconButton>(CTransView::PageButtonTool, {300, 10, 100, 30});
        button->setText(QString::fromUtf8(caption));
    }
    auto *label = Add<shell::CStaticCh>(CTransView::LabelTool, {10, 10, 60, 20});
    // The label's page is shown by its whole name (of two of that name, its own)
    // and OK keeps it; a page that is gone stays the label's.
    const struct {
        const char *pageName;
        int storedPage;
        int shownEntry;
        int page;
    } cases[] = {{"", 0, 0, -1}, {"客户", 2, 2, 2}, {"其他", 4, 4, 4}, {"其他", 3, 3, 3}, {"已删", 7, -1, 7}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.storedPage);
        label->PageName = QString::fromUtf8(c.pageName);
        label->Page = c.storedPage;
        CNavigateStaticProperty dialog(label, view);
        auto *pages = Control<QComboBox>(&dialog, CNavigateStaticProperty::IDC_PAGE);
        // Entry 0 plus one entry per page button. Each entry's data is the button's page number.
        ASSERT_EQ(pages->count(), 5);
        EXPECT_EQ(pages->itemData(4).toInt(), 4);
        EXPECT_EQ(pages->currentIndex(), c.shownEntry);
        Control<QLineEdit>(&dialog, NavigatePropertyDialog::IDC_TEXT)->setText(QStringLiteral("说明"));
        // Boxes are cleared so the check after OK counts only the messages the OK itself raised.
        boxes.clear();
        ClickOk(&dialog);
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(label->text(), QStringLiteral("说明"));
        EXPECT_EQ(label->Page, c.page);
        // The stored page name is left as it was in every case, including the one whose page has
        // no button.
        EXPECT_EQ(label->PageName, QString::fromUtf8(c.pageName));
    }
    // Another page chosen is taken.
    {
        CNavigateStaticProperty dialog(label, view);
        // Entry 1 is button 1's page, so OK stores page 1 and that button's caption as the page
        // name.
        Control<QComboBox>(&dialog, CNavigateStaticProperty::IDC_PAGE)->setCurrentIndex(1);
        ClickOk(&dialog);
    }
    EXPECT_EQ(label->Page, 1);
    EXPECT_EQ(label->PageName, QStringLiteral("客户页"));

    // The real font dialog: cancelled, it changes nothing.
    {
        // The watch closes the real font dialog unanswered, which counts as a cancel.
        ModalWatch fontDialog([](QWidget *modal) {
            grabToPng(modal, QStringLiteral("navigate_font_dialog"));
            modal->close();
        });
        CNavigateStaticProperty dialog(label, view);
        Control<QPushButton>(&dialog, NavigatePropertyDialog::IDC_FONT)->click();
        EXPECT_EQ(fontDialog.shown.size(), 1);
    }
    // The height is still -12, the value it had before the cancelled font dialog.
    EXPECT_EQ(label->Font.LogFont.lfHeight, -12);

    // The font button changes the widget at once, whatever OK or Cancel follows.
    const auto previous = platform::setFontDialogHandler([](const QFont &, const QColor &, QFont *font, QColor *color) {
        *font = QFont(QStringLiteral("黑体"));
        font->setPixelSize(20);
        font->setItalic(true);
        *color = QColor(200, 0, 0);
        return true;
    });
    {
        CNavigateStaticProperty dialog(label, view);
        Control<QPushButton>(&dialog, NavigatePropertyDialog::IDC_FONT)->click();
        // Rejecting the property dialog does not undo the font, which the font button applied
        // immediately.
        dialog.reject();
    }
    EXPECT_EQ(label->Font.LogFont.lfHeight, -20);
    EXPECT_EQ(label->Font.LogFont.lfItalic, 1);
    // 200 is what rgb(200,0,0) gives when red is packed in the lowest byte.
    EXPECT_EQ(label->Font.TextColor, 200u);

    // A flat button opens flat and stays flat; the rest are taken on OK.
    button->Flat = 1;
    {
        CNavigateBtnProperty dialog(button, view);
        EXPECT_EQ(
            Control<QComboBox>(&dialog, CNavigateBtnProperty::IDC_APPEARANCE)->currentText(), QStringLiteral("平铺"));
        Control<QPushButton>(&dialog, NavigatePropertyDialog::IDC_FONT)->click();
        Control<QComboBox>(&dialog, CNavigateBtnProperty::IDC_ALIGNMENT)->setCurrentIndex(2);
        Control<QLineEdit>(&dialog, CNavigateBtnProperty::IDC_DESCRIPTION)->setText(QStringLiteral("客户的页面"));
        grabToPng(&dialog, QStringLiteral("navigate_button_property"));
        ClickOk(&dialog);
    }
    // The earlier handler is put back so later code gets the font dialog it had before.
    platform::setFontDialogHandler(previous);
    EXPECT_EQ(button->Flat, 1);
    EXPECT_EQ(button->Align, 2);
    EXPECT_EQ(button->Tooltip, QStringLiteral("客户的页面"));
    EXPECT_EQ(button->Font.LogFont.lfItalic, 1);
    EXPECT_EQ(button->Font.TextColor, 200u);

    // What the dialogs set is what a save keeps.
    CDlgFile root;
    // The five records follow widget order: the four buttons, then the label. The last button's
    // record holds its flat setting in Int6, its alignment in Int7, and its description as
    // Caption. The label's record holds its page name as Caption, not its text.
    view->BuildRecords(root);
    ASSERT_EQ(root.Children.GetSize(), 5);
    EXPECT_EQ(root.Child(3)->ControlKind, 12);
    EXPECT_EQ(root.Child(3)->Int6, 1);
    EXPECT_EQ(root.Child(3)->Int7, 2);
    EXPECT_EQ(root.Child(3)->Caption, QStringLiteral("客户的页面"));
    EXPECT_FALSE(root.Child(3)->Data1.isEmpty());
    EXPECT_EQ(root.Child(4)->ControlKind, 1);
    EXPECT_EQ(root.Child(4)->Page, 1);
    EXPECT_EQ(root.Child(4)->Caption, QStringLiteral("客户页"));
    EXPECT_EQ(root.Child(4)->Font.LogFont.lfHeight, -20);
    EXPECT_EQ(root.Child(4)->Font.TextColor, 200u);
}

// Every new page button is captioned "导航索引". A label or picture given the
// page of one of them keeps that page on OK after its button was renamed,
// although another button still has the caption it stored.
TEST_F(NavigateLayoutTest, LabelAndPictureKeepTheirPageWhenItsButtonIsRenamed)
{
    // Both new buttons have the same caption but different page numbers. This makes any match by
    // name ambiguous, while a match by number is not.
    auto *renamed = Add<CIconButton>(CTransView::PageButtonTool, {300, 10, 100, 30});
    auto *other = Add<CIconButton>(CTransView::PageButtonTool, {300, 50, 100, 30});
    ASSERT_EQ(renamed->text(), QStringLiteral("导航索引"));
    ASSERT_EQ(other->text(), renamed->text());
    ASSERT_NE(other->RefreshParam, renamed->RefreshParam);
    auto *label = Add<shell::CStaticCh>(CTransView::LabelTool, {10, 10, 60, 20});
    auto *picture = Add<CTransparentStatic>(CTransView::PictureTool, {10, 40, 60, 60});
    label->Page = picture->Page = renamed->RefreshParam;
    label->PageName = picture->PageName = renamed->text();
    // After the rename, the stored page name "导航索引" still matches the other button. The dialogs
    // must show the entry for the page number instead.
    renamed->setText(QStringLiteral("销售"));
    {
        CNavigateStaticProperty dialog(label, view);
        EXPECT_EQ(Control<QComboBox>(&dialog, CNavigateStaticProperty::IDC_PAGE)->currentText(), QStringLiteral("销售"));
        ClickOk(&dialog);
    }
    // OK keeps the page number and takes the renamed button's current caption as the page name.
    EXPECT_EQ(label->Page, renamed->RefreshParam);
    EXPECT_EQ(label->PageName, QStringLiteral("销售"));
    {
        CNavigateTransProperty dialog(picture, view);
        EXPECT_EQ(Control<QComboBox>(&dialog, CNavigateTransProperty::IDC_PAGE)->currentText(), QStringLiteral("销售"));
        ClickOk(&dialog);
    }
    EXPECT_EQ(picture->Page, renamed->RefreshParam);
    EXPECT_EQ(picture->PageName, QStringLiteral("销售"));
}

TEST_F(NavigateLayoutTest, PictureTipsAreWrappedAndNeverEmpty)
{
    // An empty tip stays empty and a short tip comes back unchanged.
    EXPECT_TRUE(TipText(QString()).isEmpty());
    EXPECT_EQ(TipText(QStringLiteral("打开")), QStringLiteral("打开"));
    // A long tip comes back wrapped in a 200-wide table, with its own markup escaped so it shows
    // as text.
    const QString longTip = QStringLiteral("一个很长的提示<b>文字</b>") + QString(40, QChar(u'长'));
    const QString wrapped = TipText(longTip);
    EXPECT_TRUE(wrapped.startsWith(QStringLiteral("<table width=\"200\">"))) << qPrintable(wrapped);
    EXPECT_TRUE(wrapped.contains(QStringLiteral("&lt;b&gt;")));
    CTransparentStatic picture;
    // A picture given an empty tip ends up with no tooltip at all.
    picture.SetTooltipText(QString());
    EXPECT_TRUE(picture.toolTip().isEmpty());
}

TEST_F(NavigateLayoutTest, EveryUserListsThePanels)
{
    RegisterNavigateSet();
    // The user is made a non-admin.
    frame->AdminFlag = 0;
    boxes.clear();
    int lists = 0;
    // Counts each navigation set list opened as a modal window and closes every modal window, so
    // Trigger returns.
    ModalWatch watch([&lists](QWidget *window) {
        lists += dynamic_cast<CNavigateSet *>(window) ? 1 : 0;
        window->close();
    });
    ASSERT_TRUE(Trigger(ID_NAVIGATE_SET));
    // Replaces the registration with null once the trigger is done.
    RegisterFrameDialog(ID_NAVIGATE_SET, nullptr);
    EXPECT_EQ(lists, 1);
    // No message box appears, so the list opens for the non-admin user without any refusal.
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'\n'));
}

TEST_F(NavigateLayoutTest, AFailedSaveSaysSoAndAMissingPanelStartsEmpty)
{
    // A key that names no panel leaves an empty surface of the default size.
    view->LoadLocal(999);
    EXPECT_EQ(view->Canvas()->size(), QSize(CNavigateDlg::DefaultWidth, CNavigateDlg::DefaultHeight));
    EXPECT_TRUE(view->Widgets().isEmpty());
    EXPECT_EQ(view->PanelKey, -1);

    Add<shell::CStaticCh>(CTransView::LabelTool, {10, 10, 60, 20});
    // With the table gone, writing the panel must fail.
    Exec(QStringLiteral("drop table Navigate"));
    // Accepts the name dialog that the save opens for a panel that has no key yet.
    ModalWatch name([](QWidget *modal) { ClickOk(modal); });
    EXPECT_FALSE(view->OnSave());
    EXPECT_TRUE(boxes.contains(QStringLiteral("保存新数据失败")));
    // A failed save leaves the panel without a key and keeps the widgets placed so far.
    EXPECT_EQ(view->PanelKey, -1);
    EXPECT_EQ(view->Widgets().size(), 1);
}

// A stored panel may claim any coordinates: its entries are built at what a
// widget can take, and a save writes those back.
TEST_F(NavigateLayoutTest, CoordinatesBeyondAnyWidgetAreCut)
{
    // QWIDGETSIZE_MAX is the largest position or size a Qt widget accepts.
    constexpr int M = QWIDGETSIZE_MAX;
    CDlgFile root;
    // Each array gives the control kind, left, top, width and height. INT_MAX is cut to M, and
    // INT_MIN to -M.
    const QList<std::array<qint32, 5>> entries = {
        {1, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {9, INT_MIN, INT_MIN, 40, 30},
        {12, INT_MAX, 10, 80, 24},
    };
    for (const auto &entry : entries) {
        auto record = std::make_unique<CDlgFile>();
        record->ControlKind = entry[0];
        record->Left = entry[1];
        record->Top = entry[2];
        record->Width = entry[3];
        record->Height = entry[4];
        // Page -1 keeps every entry shown whatever page is current.
        record->Page = -1;
        root.AddChild(std::move(record));
    }
    view->BuildWidgets(root);
    ASSERT_EQ(view->Widgets().size(), 3);
    // Widgets are built in the order of the records.
    EXPECT_EQ(view->Widgets()[0]->geometry(), QRect(M, M, M, M));
    EXPECT_EQ(view->Widgets()[1]->pos(), QPoint(-M, -M));
    EXPECT_EQ(view->Widgets()[2]->pos(), QPoint(M, 10));

    CDlgFile saved;
    // The save writes the cut values, not what the records first claimed.
    view->BuildRecords(saved);
    ASSERT_EQ(saved.Children.GetSize(), 3);
    EXPECT_EQ(QRect(saved.Child(0)->Left, saved.Child(0)->Top, saved.Child(0)->Width, saved.Child(0)->Height),
              QRect(M, M, M, M));
    EXPECT_EQ(saved.Child(1)->Left, -M);
    EXPECT_EQ(saved.Child(2)->Left, M);
}

TEST_F(NavigateLayoutTest, CursorsFollowTheTrackerHandles)
{
    auto *label = Add<shell::CStaticCh>(CTransView::LabelTool, {40, 40, 60, 20});
    QTest::mouseClick(view->Overlay(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    ASSERT_EQ(view->Selection(), label);
    // Moves the pointer, then returns the overlay's cursor image if the overlay has a cursor set.
    // Otherwise it returns a null image.
    const auto cursorAt = [this](QPoint at) {
        QTest::mouseMove(view->Overlay(), at);
        return view->Overlay()->testAttribute(Qt::WA_SetCursor) ? view->Overlay()->cursor().pixmap().toImage()
                                                                : QImage();
    };
    // Images are compared because two cursors built from the same pixmap are not compared by
    // shape.
    const auto shape = [](int id) { return LoadCursorResource(id)->pixmap().toImage(); };
    const QRect r = view->ViewRect(label);
    EXPECT_EQ(cursorAt(r.center()), shape(IDC_DRAG_VIEW));
    // Just outside the top-left corner is the diagonal sizing cursor; just outside the top-right
    // corner is the other diagonal.
    EXPECT_EQ(cursorAt(r.topLeft() - QPoint(3, 3)), shape(IDC_SIZE_NWSE));
    EXPECT_EQ(cursorAt(QPoint(r.right() + 4, r.top() - 3)), shape(IDC_SIZE_NESW));
    EXPECT_EQ(cursorAt(QPoint(r.left() - 3, r.center().y())), shape(IDC_SIZE_WE));
    // Away from the label and its handles, the overlay has no cursor of its own set.
    EXPECT_TRUE(cursorAt(QPoint(300, 300)).isNull());
}

} // namespace
