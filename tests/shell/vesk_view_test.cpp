// The main view as the user meets it: the login on the first update, the
// diagram of the model's nodes with its rows and sizes, the navigation panel's
// pages and pictures, the shipped pictures and the background.
#include "vesk_view_fixture.h"

namespace {

TEST_F(VeskViewTest, FirstUpdateLogsInShowsTheDiagramAndUpgradesTheSchema)
{
    createRecordingFrame();
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(view()->GetMode(), CVeskView::MainMode);
    EXPECT_FALSE(frame->ToolbarImages().isEmpty());
    EXPECT_EQ(ApplicationCaption(), QStringLiteral("新管理系统"));
    // The upgrade ran: its version column is there.
    EXPECT_TRUE(db.Execute("select DatabaseVersion from System")) << qPrintable(db.GetLastErrorText());
    EXPECT_TRUE(quitCodes.isEmpty());
}

TEST_F(VeskViewTest, CancelledLoginEndsTheProgram)
{
    loginAnswer = platform::IDCANCEL;
    createRecordingFrame();
    EXPECT_EQ(quitCodes, QList<int>{0});
    EXPECT_TRUE(view()->NodeButtons().isEmpty());
}

TEST_F(VeskViewTest, EmptyModelIsTheRootAloneRightOfTheMiddle)
{
    createRecordingFrame();
    ASSERT_EQ(view()->NodeButtons().size(), 1);
    const CStaticBtn *root = view()->NodeButtons()[0];
    EXPECT_EQ(root->NodeType, -1);
    EXPECT_EQ(root->text(), QStringLiteral("新管理系统"));
    EXPECT_EQ(root->width(), QFontMetrics(root->Font.ToQFont()).horizontalAdvance(root->text()) + 10);
    EXPECT_EQ(root->height(), 60);
    EXPECT_EQ(root->x(), (view()->viewport()->width() - root->width()) / 2 + 100);
    EXPECT_EQ(root->y(), 100);
    EXPECT_TRUE(view()->Connectors().isEmpty());
}

TEST_F(VeskViewTest, RowsAndHeightsFollowTheLayoutNumbers)
{
    node(1, 0, 0, QStringLiteral("销售"));
    node(2, 0, 2, QStringLiteral("库存"));
    node(3, 0, 4, QStringLiteral("报表"));
    node(11, 1, 2, QStringLiteral("客户"));
    node(12, 1, 2, QStringLiteral("一二三四五六七八九十一二三四五六七")); // 17 characters
    node(13, 1, 5, QStringLiteral("合同"));
    createRecordingFrame();
    CVeskView *v = view();
    const CStaticBtn *root = v->NodeButtons()[0];
    const int h = QFontMetrics(button(1)->Font.ToQFont()).height();
    // Top row: three 60 px buttons 80 px apart, centred under the root, 20 px below it.
    const int left = root->x() + (root->width() - (3 * 80 - 20)) / 2;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const CStaticBtn *b = button(k + 1);
        EXPECT_EQ(b->geometry(), QRect(left + k * 80, root->y() + 60 + 20, 60, h + 40));
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(b->Level, 1);
    }
    // Under node 1 (60 wide): three buttons start 80 px left of it; a 17-character
    // name makes every sibling at least three lines plus 40 px high, and as high as
    // its wide characters take where they wrap sooner.
    const int tallest = button(12)->height();
    EXPECT_GE(tallest, 3 * h + 40);
    for (int k = 0; k < 3; ++k) {
        const CStaticBtn *b = button(11 + k);
        EXPECT_EQ(b->geometry(), QRect(button(1)->x() - 80 + k * 80, button(1)->geometry().bottom() + 1 + 20, 60, tallest));
        EXPECT_FALSE(b->isVisible());
        EXPECT_EQ(b->Level, 2);
    }
    // Three children under a node 150 px wide start 35 px left of it.
    CStaticBtn *wide = button(1);
    wide->setGeometry(200, 300, 150, 60);
    v->LayoutChildren(wide);
    EXPECT_EQ(button(11)->x(), 200 - 35);
    EXPECT_EQ(button(11)->y(), 380);

    // The root's connector: one stub per child, the stub under the root and the bar.
    v->ShowMainMode();
    ASSERT_EQ(v->Connectors().size(), 1);
    const CTransStatic *layer = v->Connectors()[0];
    const CStaticBtn *b1 = button(1), *b3 = button(3);
    const int minX = qMin(b1->x() + 30, v->NodeButtons()[0]->x() + v->NodeButtons()[0]->width() / 2);
    EXPECT_EQ(layer->geometry().left(), minX - 1);
    EXPECT_EQ(layer->geometry().right() + 1, b3->x() + 30 + 1);
    EXPECT_EQ(layer->geometry().top(), v->NodeButtons()[0]->geometry().bottom() + 1);
    EXPECT_EQ(layer->height(), 20);
    EXPECT_EQ(layer->Segments.size(), 5);
    EXPECT_EQ(layer->Segments[0], QLine(b1->x() + 30 - (minX - 1), 10, b1->x() + 30 - (minX - 1), 20));
}

TEST_F(VeskViewTest, PressingANodeShowsItsChildrenAndOpensItsPanelAsADialog)
{
    node(1, 0, 0, QStringLiteral("销售"));
    node(2, 0, 2, QStringLiteral("库存"));
    node(11, 1, 2, QStringLiteral("客户"));
    node(12, 1, 1, QStringLiteral("合同"));
    node(21, 12, 5, QStringLiteral("审批"));
    node(22, 12, 3, QStringLiteral("明细"));
    createRecordingFrame();
    CVeskView *v = view();
    // The user's list names node 11 (a tab node, shown) and node 22 hidden; node 2 not.
    frame->NodeList = {vesk::test::Node(11, 1, 2, QStringLiteral("客户"), 0, 1, 0, 1, 0),
                       vesk::test::Node(22, 12, 2, QStringLiteral("明细"), 0, 0, 1, 0, 1)};

    QTest::mouseClick(button(1), Qt::LeftButton);
    EXPECT_TRUE(button(11)->isVisible());
    EXPECT_TRUE(button(12)->isVisible());
    EXPECT_FALSE(button(21)->isVisible());
    EXPECT_EQ(v->Connectors().size(), 2);
    EXPECT_TRUE(dialogs.isEmpty()); // a folder opens nothing

    QTest::mouseClick(button(12), Qt::LeftButton);
    EXPECT_TRUE(button(21)->isVisible());
    EXPECT_EQ(v->Connectors().size(), 3); // the root's, node 1's and node 12's
    vesk::test::grabToPng(frame.get(), QStringLiteral("vesk-view-diagram"));

    // Always a dialog over the view, never through the frame's visibility test: a
    // tab node with its rights from the list, a hidden node as well, a node of type 5
    // without restrictions, a node the list does not name read-only without adding
    // or deleting.
    for (int id : {21, 22, 11, 2})
        QTest::mouseClick(button(id), Qt::LeftButton);
    EXPECT_TRUE(recording().opened.isEmpty());
    ASSERT_EQ(dialogs.size(), 4);
    const struct {
        int node, readOnly, noAdd, noDelete;
    } expected[] = {{21, 0, 0, 0}, {22, 1, 0, 1}, {11, 0, 1, 0}, {2, 1, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dialogs[i].first, v);
        const PanelDialogRequest &r = dialogs[i].second;
        EXPECT_EQ((QList<int>{r.NodeID, r.ReadOnly, r.NoAdd, r.NoDelete}),
                  (QList<int>{expected[i].node, expected[i].readOnly, expected[i].noAdd, expected[i].noDelete}));
        EXPECT_TRUE(r.Parameter.isEmpty());
    }
    // Pressing a top node hides the deeper rows again.
    EXPECT_FALSE(button(11)->isVisible());
    EXPECT_FALSE(button(21)->isVisible());
}

TEST_F(VeskViewTest, NavigationPanelShowsItsPageAndAPictureOpensItsNode)
{
    storeStandardPanel();
    node(12, 0, 2, QStringLiteral("客户资料"));
    createRecordingFrame();
    frame->GroupNavigateName = QStringLiteral("总导航");
    ASSERT_TRUE(frame->OnCommand(CVeskView::ID_SWITCH_VIEW));
    // The frame offered the command to its node list first.
    EXPECT_EQ(recording().opened.value(0).second, int(CVeskView::ID_SWITCH_VIEW));
    recording().opened.clear();
    CVeskView *v = view();
    ASSERT_EQ(v->GetMode(), CVeskView::NavigationMode);
    ASSERT_EQ(v->NavigationWidgets().size(), 6);
    EXPECT_TRUE(v->NodeButtons().isEmpty());
    EXPECT_EQ(frame->NavigatePage, 1);
    EXPECT_EQ(v->GetPage(), 1);

    const auto labels = widgetsOf<shell::CStaticCh>();
    const auto pictures = widgetsOf<CTransparentStatic>();
    const auto buttons = widgetsOf<CIconButton>();
    ASSERT_EQ(labels.size(), 2);
    ASSERT_EQ(pictures.size(), 2);
    ASSERT_EQ(buttons.size(), 2);
    // Centred: (client - design) / 2.
    const QSize client = v->viewport()->size();
    EXPECT_EQ(labels[0]->pos(), QPoint((client.width() - 600) / 2 + 20, (client.height() - 300) / 2 + 10));
    EXPECT_EQ(labels[0]->text(), QStringLiteral("欢迎使用"));
    EXPECT_EQ(pictures[0]->TargetNodeText, QStringLiteral("客户资料-12"));
    EXPECT_EQ(pictures[0]->toolTip(), QStringLiteral("打开客户资料"));
    EXPECT_EQ(buttons[0]->RefreshParam, 1);
    EXPECT_EQ(buttons[0]->Flat, 0);
    EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("第一页"));
    EXPECT_EQ(platform::controlId(buttons[0]), 12);

    const auto visible = [&] {
        return QList<bool>{labels[0]->isVisible(), labels[1]->isVisible(), pictures[0]->isVisible(),
                           pictures[1]->isVisible(), buttons[0]->isVisible(), buttons[1]->isVisible()};
    };
    EXPECT_EQ(visible(), (QList<bool>{true, true, true, false, true, true}));
    vesk::test::grabToPng(frame.get(), QStringLiteral("vesk-view-navigation-page1"));

    // The second page button switches: page -1 stays, page 1 goes.
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(v->GetPage(), 2);
    EXPECT_EQ(frame->NavigatePage, 2);
    EXPECT_EQ(visible(), (QList<bool>{true, false, false, true, true, true}));

    QTest::mouseClick(pictures[1], Qt::LeftButton);
    ASSERT_EQ(recording().opened.size(), 1);
    EXPECT_EQ(recording().opened[0].first, pictures[1]);
    EXPECT_EQ(recording().opened[0].second, 13);

    // Showing tab 0 again always brings the main mode back.
    platform::SendMessage(v, WM_REFRESHVIEW, 0, 0);
    EXPECT_EQ(v->GetMode(), CVeskView::MainMode);
    EXPECT_TRUE(v->NavigationWidgets().isEmpty());
    EXPECT_EQ(v->NodeButtons().size(), 2);
}

// Bytes that are no panel design: the user is told once, not left with an
// empty view on every return to it.
TEST_F(VeskViewTest, ADamagedNavigationPanelIsSaidOnce)
{
    {
        CADORecordset rs(db);
        VESK_DB_ASSERT(rs, OpenQuery("select * from Navigate where 1=2"));
        VESK_DB_ASSERT(rs, AddNew());
        VESK_DB_ASSERT(rs, SetFieldString("NavigateName", "坏导航"));
        VESK_DB_ASSERT(rs, SetFieldBytes("Navigate", "broken", 6));
        VESK_DB_ASSERT(rs, Update());
    }
    createRecordingFrame();
    frame->GroupNavigateName = QStringLiteral("坏导航");
    ASSERT_TRUE(frame->OnCommand(CVeskView::ID_SWITCH_VIEW));
    ASSERT_EQ(view()->GetMode(), CVeskView::NavigationMode);
    EXPECT_TRUE(view()->NavigationWidgets().isEmpty());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("导航面板的设计数据已损坏,无法打开!")});
    view()->ShowNavigationMode();
    EXPECT_EQ(boxes.texts().size(), 1);
}

TEST_F(VeskViewTest, WideNavigationPanelStartsAtTheLeftAndScrolls)
{
    CDlgFile design;
    design.Width = 3000;
    design.Height = 200;
    design.AddChild(Widget(1, {2800, 20, 150, 30}, -1, QStringLiteral("最右")));
    storeNavigate(design);
    createRecordingFrame();
    view()->ShowNavigationMode();
    const auto labels = widgetsOf<shell::CStaticCh>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->x(), 2800);
    EXPECT_EQ(view()->ScrollSize(), QSize(2950 + 30, qMax(100, (view()->viewport()->height() - 200) / 2 + 50) + 30));
    EXPECT_EQ(view()->BackgroundRect().width(), 2980);
}

// The main view shows every page below 0 on every page, -1 and -2 alike, and
// any other page only on its own.
TEST_F(VeskViewTest, TheMainViewShowsEveryPageBelowZeroOnEveryPage)
{
    CDlgFile design;
    design.Width = 400;
    design.Height = 200;
    design.Page = 1;
    design.AddChild(Widget(1, {10, 10, 100, 20}, -1, QStringLiteral("每页")));
    design.AddChild(Widget(1, {10, 40, 100, 20}, -2, QStringLiteral("负二")));
    design.AddChild(Widget(9, {10, 70, 80, 80}, 1, QStringLiteral("第一页")));
    storeNavigate(design);
    createRecordingFrame();
    view()->ShowNavigationMode();
    const auto labels = widgetsOf<shell::CStaticCh>();
    const auto pictures = widgetsOf<CTransparentStatic>();
    ASSERT_EQ(labels.size(), 2);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(view()->GetPage(), 1);
    EXPECT_TRUE(labels[0]->isVisible());
    EXPECT_TRUE(labels[1]->isVisible());
    EXPECT_TRUE(pictures[0]->isVisible());
    platform::SendMessage(view(), WM_REFRESHTRANSPARENTWINDOW, 0, 2);
    EXPECT_TRUE(labels[0]->isVisible());
    EXPECT_TRUE(labels[1]->isVisible());
    EXPECT_FALSE(pictures[0]->isVisible());
}

TEST_F(VeskViewTest, PictureTargetsAndPageRules)
{
    const struct {
        const char *target;
        int node;
    } cases[] = {{"客户-12", 12}, {"客户", 0}, {"", 0}, {"a-b-7", 7}, {"x-7-8", 8}, {"x- 9", 9}};
    for (const auto &c : cases)
        EXPECT_EQ(CTransparentStatic::NodeIdOfTarget(QString::fromUtf8(c.target)), c.node) << c.target;

    QWidget surface;
    auto *everyPage = new shell::CStaticCh(&surface);
    everyPage->Page = -1;
    auto *pageFive = new CTransparentStatic(&surface);
    pageFive->Page = 5;
    auto *pageButton = new CIconButton(&surface);
    surface.show();
    for (int page : {1, 5}) {
        for (QWidget *w : surface.findChildren<QWidget *>())
            ShowPageChild(w, page);
        EXPECT_TRUE(everyPage->isVisible());
        EXPECT_EQ(pageFive->isVisible(), page == 5);
        EXPECT_TRUE(pageButton->isVisible());
    }
    EXPECT_EQ(GetNavigateControlTypeCode(everyPage), 1);
    EXPECT_EQ(GetNavigateControlTypeCode(pageFive), 9);
    EXPECT_EQ(GetNavigateControlTypeCode(pageButton), 12);
    EXPECT_EQ(GetNavigateControlTypeCode(&surface), -1);
    EXPECT_EQ(GetNavigateControlTypeCode(nullptr), -1);
}

// The pictures the program loads from "Res" are shipped: the root button shows the
// program icon, the view its background, and every window the program icon.
TEST_F(VeskViewTest, ShippedPicturesGiveRootIconBackgroundAndWindowIcons)
{
    const QDir shipped(QStringLiteral(VESK_SOURCE_DIR "/resources/Res"));
    QDir(folder.path()).mkpath(QStringLiteral("Res"));
    for (const char *name : {"Splash.jpg", "MainIcon.ico", "background.jpg"}) {
        SCOPED_TRACE(name);
        const QString file = shipped.filePath(QString::fromLatin1(name));
        EXPECT_FALSE(QImage(file).isNull()) << "not shipped: " << qPrintable(file);
        QFile::copy(file, folder.file(QStringLiteral("Res/") + QString::fromLatin1(name)));
    }
    node(1, 0, 0, QStringLiteral("销售"));
    node(2, 0, 2, QStringLiteral("库存"));
    InstallProgramIcon();
    createRecordingFrame();
    CVeskView *v = view();
    ASSERT_FALSE(v->NodeButtons().isEmpty());
    EXPECT_FALSE(v->NodeButtons()[0]->NormalIcon.isNull()) << "root button without icon";
    EXPECT_TRUE(v->HasBackground());
    EXPECT_FALSE(frame->windowIcon().isNull());
    QDialog dialog;
    EXPECT_FALSE(dialog.windowIcon().isNull()) << "dialogs without icon";
    vesk::test::grabToPng(frame.get(), QStringLiteral("vesk-view-shipped-pictures"));
    QApplication::setWindowIcon(QIcon());
}

TEST_F(VeskViewTest, TwentyCtrlReleasesAskForTheDesignConversion)
{
    createRecordingFrame();
    CVeskView *v = view();
    v->OnKeyDown(Qt::Key_Control);
    for (int i = 0; i < 19; ++i)
        v->OnLButtonUp({});
    QCoreApplication::processEvents();
    EXPECT_TRUE(recording().opened.isEmpty());
    v->OnKeyUp(Qt::Key_Control);
    v->OnKeyDown(Qt::Key_Control);
    v->OnLButtonUp({});
    QCoreApplication::processEvents();
    EXPECT_TRUE(recording().opened.isEmpty());
    for (int i = 0; i < 19; ++i)
        v->OnLButtonUp({});
    QCoreApplication::processEvents();
    // The frame offers every command to its node list first.
    ASSERT_EQ(recording().opened.size(), 1);
    EXPECT_EQ(recording().opened[0].second, CVeskView::ID_DESIGN_CONVERSION);

    // Dragging moves the diagram.
    const QPoint before = v->NodeButtons()[0]->pos();
    v->OnLButtonDown({10, 10});
    v->OnMouseMove({40, 25});
    v->OnLButtonUp({40, 25});
    EXPECT_EQ(v->NodeButtons()[0]->pos(), before + QPoint(30, 15));
}

TEST_F(VeskViewTest, BackgroundPictureCommandShowsTheChosenPicture)
{
    createRecordingFrame();
    EXPECT_FALSE(view()->HasBackground());
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(0x20, 0x80, 0x40));
    const QString chosen = folder.file(QStringLiteral("绿色.jpg"));
    ASSERT_TRUE(picture.save(chosen, "JPG"));
    const auto previous = platform::setFileDialogHandler([&](const platform::FileDialogRequest &) { return chosen; });
    QAction *command = nullptr;
    for (QAction *action : frame->ToolBar()->actions())
        if (action->data().toInt() == ID_BACKGROUND_PICTURE)
            command = action;
    ASSERT_NE(command, nullptr);
    command->trigger();
    platform::setFileDialogHandler(previous);
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("Res/background.jpg"))));
    ASSERT_TRUE(view()->HasBackground());
    const QImage shown = view()->Canvas()->grab().toImage();
    const QColor middle = shown.pixelColor(view()->BackgroundRect().center());
    EXPECT_NEAR(middle.green(), 0x80, 12);
    EXPECT_NEAR(middle.red(), 0x20, 12);
}

// Names wrap inside the button; the button is as tall as the lines they take.
TEST_F(VeskViewTest, ANodeNameIsShownWholeInItsButton)
{
    node(1, 0, 0, QStringLiteral("客户资料管理及往来账目"));
    node(2, 0, 0, QStringLiteral("订单"));
    createRecordingFrame();
    for (int id : {1, 2}) {
        CStaticBtn *b = button(id);
        const QFontMetrics metrics(b->Font.ToQFont());
        const QRect needed = metrics.boundingRect(QRect(0, 0, b->width() - 4, 10000),
                                                  Qt::AlignHCenter | Qt::TextWordWrap | Qt::TextWrapAnywhere, b->text());
        // The name is drawn from 40 pixels down to one pixel below the bottom.
        EXPECT_GE(b->height() - 40 + 1, needed.height()) << qPrintable(b->text());
    }
    vesk::test::grabToPng(frame.get(), QStringLiteral("vesk-view-long-name"));
}

} // namespace
