// The model's tree edited from the main view: the context menu greyed by the
// node's type, an administrator inserting, renaming and deleting nodes with
// every connector redrawn, users without the right refused, and an added node
// in the menu and opened from its pictures.
#include "vesk_view_fixture.h"

namespace {

TEST_F(VeskViewTest, ContextMenuGreyingByTypeAndParentType)
{
    using B = CStaticBtn;
    const QSet<int> all{B::ID_INSERT_CHILD, B::ID_DELETE_ITEM, B::ID_RENAME, B::ID_DESIGN_PANEL, B::ID_DESIGN_REPORT};
    const struct {
        int type, parent;
        QSet<int> greyed;
    } cases[] = {
        {0, 0, {B::ID_DESIGN_REPORT}},
        {1, 1, {B::ID_DESIGN_REPORT}},
        {0, 2, {B::ID_INSERT_CHILD}},
        {1, 3, {B::ID_INSERT_CHILD, B::ID_RENAME, B::ID_DESIGN_REPORT, B::ID_DESIGN_PANEL}},
        {0, 4, {B::ID_INSERT_CHILD, B::ID_RENAME, B::ID_DESIGN_REPORT, B::ID_DESIGN_PANEL}},
        {0, -1, {}},
        {2, 0, {B::ID_DESIGN_REPORT}},
        {3, 0, {B::ID_INSERT_CHILD, B::ID_DESIGN_REPORT}},
        {4, 0, {B::ID_INSERT_CHILD, B::ID_DESIGN_PANEL}},
        {5, 3, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(B::GreyedCommands(c.type, c.parent), c.greyed) << c.type << " under " << c.parent;

    // The parent's type is asked once, at the first menu.
    node(1, 0, 2, QStringLiteral("面板"));
    node(2, 1, 0, QStringLiteral("目录"));
    createRecordingFrame();
    CStaticBtn *child = button(2);
    const auto enabled = [](QMenu *menu) {
        QSet<int> ids;
        for (QAction *a : menu->actions() + menu->actions().first()->menu()->actions())
            if (a->isEnabled() && a->data().isValid())
                ids << a->data().toInt();
        return ids;
    };
    EXPECT_EQ(enabled(child->BuildContextMenu().get()), all - QSet<int>{B::ID_INSERT_CHILD});
    button(1)->NodeType = 4;
    EXPECT_EQ(child->ParentNodeType, 2);
    EXPECT_EQ(enabled(child->BuildContextMenu().get()), all - QSet<int>{B::ID_INSERT_CHILD});
}

TEST_F(VeskViewTest, AdministratorInsertsRenamesAndDeletesNodes)
{
    node(1, 0, 0, QStringLiteral("销售"));
    node(2, 1, 2, QStringLiteral("客户"));
    node(3, 2, 0, QStringLiteral("明细"));
    exec("insert into UserFuction(ID,NodeName) values(2,'客户')\r\ngo\r\ninsert into TheTrigger(ID) values(3)");
    createRecordingFrame();
    CVeskView *v = view();

    platform::PostMessage(v, WM_INSERTNODE, WPARAM(button(1)), 1);
    QCoreApplication::processEvents();
    CStaticBtn *added = button(4);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->text(), QStringLiteral("新节点"));
    EXPECT_EQ(added->Level, 2);
    EXPECT_TRUE(added->isVisible());
    EXPECT_EQ(ids("select ID from model where ParentID=1 order by ID"), (QList<int>{2, 4}));
    vesk::test::grabToPng(frame.get(), QStringLiteral("vesk-view-inserted"));

    // Rename through the dialog; a quote in the name is kept as typed.
    QTimer::singleShot(0, [] {
        auto *dialog = dynamic_cast<CModifyPar *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        platform::controlById<QLineEdit>(dialog, CModifyPar::IDC_NAME)->setText(QStringLiteral("客户'档案"));
        dialog->accept();
    });
    button(2)->OnRename();
    EXPECT_EQ(button(2)->text(), QStringLiteral("客户'档案"));
    CADORecordset rs(db);
    ASSERT_TRUE(rs.OpenQuery("select NodeName from UserFuction where ID=2"));
    EXPECT_EQ(rs.GetFieldTextAt(0, 0, 0), QStringLiteral("客户'档案"));

    // Delete node 2: its subtree goes, in the diagram and in the database.
    boxes.answerWith(platform::IDYES);
    platform::PostMessage(v, WM_DELETENODE, WPARAM(button(2)), 2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.contains(QStringLiteral("确实要删除当前节点吗?")));
    EXPECT_EQ(button(2), nullptr);
    EXPECT_EQ(button(3), nullptr);
    EXPECT_NE(button(4), nullptr);
    EXPECT_EQ(ids("select ID from model order by ID"), (QList<int>{1, 4}));
    EXPECT_TRUE(ids("select ID from UserFuction").isEmpty());
    EXPECT_TRUE(ids("select ID from TheTrigger").isEmpty());

    // Answering no, or pointing at the root, deletes nothing.
    boxes.answerWith(platform::IDNO);
    platform::SendMessage(v, WM_DELETENODE, WPARAM(button(4)), 4);
    platform::SendMessage(v, WM_DELETENODE, WPARAM(v->NodeButtons()[0].data()), 0);
    EXPECT_NE(button(4), nullptr);
    EXPECT_EQ(ids("select ID from model order by ID"), (QList<int>{1, 4}));
}

// Every button shown below the root hangs on a line: after an insert or a delete
// beside an opened path, the rows of that path keep their connectors.
TEST_F(VeskViewTest, InsertAndDeleteRedrawEveryConnector)
{
    node(1, 0, 0, QStringLiteral("销售"));
    node(2, 1, 1, QStringLiteral("客户"));
    node(3, 2, 2, QStringLiteral("明细"));
    node(5, 0, 0, QStringLiteral("库存"));
    node(6, 0, 0, QStringLiteral("财务"));
    createRecordingFrame();
    CVeskView *v = view();
    const auto unconnected = [v] {
        QStringList missing;
        for (const auto &b : v->NodeButtons()) {
            if (!b || b == v->NodeButtons().value(0) || b->isHidden())
                continue;
            const QPoint stub(b->geometry().center().x(), b->y() - 5);
            bool hangs = false;
            for (const auto &c : v->Connectors())
                hangs = hangs || (c && c->geometry().contains(stub));
            if (!hangs)
                missing << b->text();
        }
        return missing.join(u',');
    };
    QTest::mouseClick(button(1), Qt::LeftButton);
    QTest::mouseClick(button(2), Qt::LeftButton);
    ASSERT_TRUE(button(3)->isVisible());
    EXPECT_EQ(unconnected(), QString());

    platform::SendMessage(v, WM_INSERTNODE, WPARAM(button(5)), 5);
    ASSERT_NE(button(7), nullptr);
    EXPECT_TRUE(button(3)->isVisible());
    EXPECT_EQ(unconnected(), QString()) << "after inserting beside the opened path";
    EXPECT_EQ(v->Connectors().size(), 4); // the root's, node 1's, node 2's, node 5's

    boxes.answerWith(platform::IDYES);
    platform::SendMessage(v, WM_DELETENODE, WPARAM(button(6)), 6);
    ASSERT_EQ(button(6), nullptr);
    EXPECT_EQ(unconnected(), QString()) << "after deleting beside the opened path";
    vesk::test::grabToPng(frame.get(), QStringLiteral("vesk-view-deleted-sibling"));
}

TEST_F(VeskViewTest, NonAdministratorsAreRefusedEveryTreeAction)
{
    admin = 0;
    node(1, 0, 0, QStringLiteral("销售"));
    createRecordingFrame();
    CVeskView *v = view();
    boxes.answerWith(platform::IDYES);
    const QString refusal = QStringLiteral("您没有管理员权限,不能进行该操作!");

    platform::SendMessage(v, WM_INSERTNODE, WPARAM(button(1)), 1);
    platform::SendMessage(v, WM_DELETENODE, WPARAM(button(1)), 1);
    button(1)->OnRename();
    button(1)->OnDesignPanel();
    button(1)->OnDesignReport();
    EXPECT_EQ(boxes.texts(), QStringList(5, refusal));
    EXPECT_EQ(ids("select ID from model"), QList<int>{1});
    EXPECT_EQ(button(1)->text(), QStringLiteral("销售"));
    EXPECT_EQ(button(1)->Designer(), nullptr);
    EXPECT_EQ(v->NodeButtons().size(), 2);

    frame->AdminFlag = 1;
    // Without a report designer the command says it is not available.
    boxes.clear();
    button(1)->OnDesignReport();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("“报表设计”在此版本中尚不可用。")});
    EXPECT_EQ(button(1)->Designer(), nullptr);

    // The registered report designer gets the node and its parent.
    QList<ReportDesignerRequest> reportRequests;
    RegisterReportDesignerOpener([&](const ReportDesignerRequest &request) -> QWidget * {
        reportRequests.append(request);
        auto *window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    button(1)->OnDesignReport();
    RegisterReportDesignerOpener(nullptr);
    ASSERT_EQ(reportRequests.size(), 1);
    EXPECT_EQ(reportRequests[0].NodeID, 1);
    EXPECT_EQ(reportRequests[0].ParentNodeID, 0);
    QPointer<QWidget> report = button(1)->Designer();
    ASSERT_NE(report.data(), nullptr);

    // Without a panel designer the command says it is not available, and the report
    // designer the button opened before is closed first.
    boxes.clear();
    button(1)->OnDesignPanel();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("“窗口设计”在此版本中尚不可用。")});
    EXPECT_EQ(button(1)->Designer(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(report.isNull());

    // The registered designer gets the node, its type, its parent and the parent's type.
    QList<PanelDesignerRequest> requests;
    auto *opened = new QWidget;
    opened->setAttribute(Qt::WA_DeleteOnClose);
    RegisterPanelDesignerOpener([&](const PanelDesignerRequest &request) -> QWidget * {
        requests.append(request);
        return opened;
    });
    button(1)->OnDesignPanel();
    RegisterPanelDesignerOpener(nullptr);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].NodeID, 1);
    EXPECT_EQ(requests[0].NodeType, 0);
    EXPECT_EQ(requests[0].ParentNodeID, 0);
    EXPECT_EQ(requests[0].ParentNodeType, -1);
    EXPECT_EQ(button(1)->Designer(), opened);
    opened->close();
}

// Before, after "插入子项目" under a node that was never pressed, its row showed the
// new child alone and the siblings appeared only when the parent was clicked.
TEST_F(VeskViewTest, AnInsertedNodeShowsWithItsSiblings)
{
    node(1, 0, 0, QStringLiteral("销售"));
    node(2, 1, 2, QStringLiteral("客户"));
    node(3, 1, 2, QStringLiteral("订单"));
    createRecordingFrame();
    ASSERT_FALSE(button(2)->isVisible());
    platform::SendMessage(view(), WM_INSERTNODE, WPARAM(button(1)), 1);
    ASSERT_NE(button(4), nullptr);
    QList<int> lefts;
    for (int id : {2, 3, 4}) {
        EXPECT_TRUE(button(id)->isVisible()) << id;
        lefts << button(id)->x();
        EXPECT_EQ(button(id)->y(), button(4)->y()) << id;
    }
    EXPECT_EQ(lefts, (QList<int>{lefts[0], lefts[0] + 80, lefts[0] + 160}));
    vesk::test::grabToPng(frame.get(), QStringLiteral("vesk-view-inserted-with-siblings"));
}

// A node the administrator adds is theirs at once: in the node list and the menu
// as the next login would list it, a panel from the menu and from a navigation
// picture once its design is saved; a picture whose node the user may not open says
// so instead of doing nothing.
TEST_F(VeskViewTest, AnAddedNodeIsInTheAdministratorsMenuAndOpensFromItsPictures)
{
    SetLoginState(LoginState{7, QStringLiteral("管理员"), QStringLiteral("00"), QStringLiteral("0"), {}});
    node(9, 0, 2, QStringLiteral("无权窗口"));
    createFrame();
    platform::SendMessage(view(), WM_INSERTNODE, WPARAM(view()->NodeButtons().value(0).data()), 0);
    CStaticBtn *folderNode = button(10);
    ASSERT_NE(folderNode, nullptr);
    platform::SendMessage(view(), WM_INSERTNODE, WPARAM(folderNode), 10);
    ASSERT_NE(button(11), nullptr);
    QStringList listed;
    for (const MenuNodeItem &item : frame->NodeList)
        listed << QStringLiteral("%1:%2:%3").arg(item.ID).arg(item.ParentID).arg(item.NodeShow);
    EXPECT_EQ(listed, QStringList({"10:0:1", "11:10:1"}));
    const auto menuTexts = [this] {
        QStringList texts;
        for (QAction *top : frame->menuBar()->actions()) {
            texts << top->text();
            if (QMenu *popup = top->menu())
                for (QAction *inner : popup->actions())
                    texts << QStringLiteral("  ") + inner->text();
        }
        return texts;
    };
    EXPECT_EQ(menuTexts().mid(0, 2), QStringList({"新节点", "  新节点"}));

    // Renamed, and its design saved as a panel that opens as a dialog.
    QTimer::singleShot(0, [] {
        auto *dialog = dynamic_cast<CModifyPar *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        platform::controlById<QLineEdit>(dialog, CModifyPar::IDC_NAME)->setText(QStringLiteral("客户资料"));
        dialog->accept();
    });
    button(11)->OnRename();
    frame->UpdateListedNode(11, 2, 1);
    EXPECT_EQ(menuTexts().mid(0, 2), QStringList({"新节点", "  客户资料"}));
    QAction *command = frame->menuBar()->actions().value(0)->menu()->actions().value(0);
    command->trigger();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0].second.NodeID, 11);
    EXPECT_EQ(dialogs[0].second.ReadOnly, 0);

    // Navigation pictures: the new panel opens; one the user may not open opens
    // nothing and says nothing further.
    QWidget surface;
    auto *allowed = new CTransparentStatic(&surface);
    allowed->TargetNodeText = QStringLiteral("客户资料-11");
    allowed->setGeometry(0, 0, 50, 50);
    auto *refused = new CTransparentStatic(&surface);
    refused->TargetNodeText = QStringLiteral("无权窗口-9");
    refused->setGeometry(60, 0, 50, 50);
    surface.show();
    boxes.clear();
    QTest::mouseClick(allowed, Qt::LeftButton);
    EXPECT_EQ(dialogs.size(), 2);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
    QTest::mouseClick(refused, Qt::LeftButton);
    EXPECT_EQ(dialogs.size(), 2);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));

    // Deleted, the nodes leave the list and the menu.
    boxes.answerWith(platform::IDYES);
    platform::SendMessage(view(), WM_DELETENODE, WPARAM(folderNode), 10);
    EXPECT_TRUE(frame->NodeList.isEmpty());
    EXPECT_FALSE(menuTexts().contains(QStringLiteral("新节点")));
}

} // namespace
