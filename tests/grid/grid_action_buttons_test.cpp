// The action images of a grid's operation column and its Enter and Delete keys, on
// both engines and through the application server: each image is drawn in the band
// a click looks for, the pointer over one shows its tip, a click runs its
// verification, its statement with the row's values, its tip and its messages in
// this order, and the keys activate or delete the focus row.
#include "grid_binding_fixture.h"
#include "network_order_fixture.h"

#include "support/grab_png.h"
#include "support/event_wait.h"

#include <QMouseEvent>
#include <QTest>

namespace vesk::test {
namespace {

constexpr int kActionNode = 152;

// A message of an operation: target, send condition, command and parameter text.
QString Message(const QString &target, int when, int code, const QString &text)
{
    return QStringLiteral("<ITEM ACCEPT=\"%1\" SENDCON=\"%2\" MESSAGETYPE=\"%3\">%4</ITEM>")
        .arg(target)
        .arg(when)
        .arg(code)
        .arg(text.toHtmlEscaped());
}

// Four operations: "发货" checks the row, raises its quantity by its key and tells
// three edits; "改名" names a column the grid does not have; "通知" has no
// statement; the fourth shows no image and its statement fails.
QString Operations()
{
    const QString shipVerify =
        QStringLiteral("<Contents><ITEM NAME=\"数量\" TIME=\"9\" TIPTYPE=\"1\" TIPCONDITION=\"1\" TIPCONTENTS=\"数量太多\" "
                       "ENGINE=\"0\">?数量 &gt; 100</ITEM>"
                       "<ITEM NAME=\"在库\" TIME=\"9\" TIPTYPE=\"1\" TIPCONDITION=\"3\" TIPCONTENTS=\"已不在库\" "
                       "ENGINE=\"1\">select ID from 订单明细 where ID=?ID</ITEM></Contents>");
    const QString messages = QStringLiteral("<Contents>") + Message(QStringLiteral("日志"), 0, 22, QStringLiteral("?品名"))
                             + Message(QStringLiteral("成功"), 1, 22, QStringLiteral("?品名 已发"))
                             + Message(QStringLiteral("失败"), 2, 22, QStringLiteral("未发 ?品名"))
                             + QStringLiteral("</Contents>");
    const auto item = [](const QString &image, const QString &tip, const QString &sql, const QString &verify,
                         const QString &message) {
        return QStringLiteral("<ITEM><IMAGENUM>%1</IMAGENUM><IMAGETIP>%2</IMAGETIP><SQL>%3</SQL>"
                              "<SUCCESSTIP>已发货</SUCCESSTIP><FAILEDTIP>发货失败</FAILEDTIP>"
                              "<VERIFY>%4</VERIFY><MESSAGE>%5</MESSAGE></ITEM>")
            .arg(image, tip, sql.toHtmlEscaped(), verify.toHtmlEscaped(), message.toHtmlEscaped());
    };
    return QStringLiteral("<Contents>")
           + item(QStringLiteral("0"), QStringLiteral("发货"), QStringLiteral("update 订单明细 set 数量=数量+1 where ID=?ID"),
                  shipVerify, messages)
           + item(QStringLiteral("1"), QStringLiteral("改名"),
                  QStringLiteral("update 订单明细 set 品名='?品名' where ID=?无此列"), QString(), messages)
           + item(QStringLiteral("2"), QStringLiteral("通知"), QString(), QString(), messages)
           + item(QStringLiteral("9"), QStringLiteral("无图"), QStringLiteral("update 无此表 set 甲=1"), QString(), messages)
           + QStringLiteral("</Contents>");
}

std::unique_ptr<CDlgFile> ActionPanel()
{
    auto root = PanelDesign(QSize(640, 400), QStringLiteral("发货"), QStringLiteral("发货面板"), 2);
    CDlgFile &grid = AddControl(*root, 8, {10, 10, 620, 300}, QStringLiteral("明细"));
    grid.String(2) = QStringLiteral("select * from 订单明细 where 订单=?订单号");
    grid.String(3) = QStringLiteral("订单明细");
    grid.String(4) = QStringLiteral("ID");
    grid.String(31) = QStringLiteral("查看-141"); // the panel Enter opens
    grid.String(32) = Operations();
    grid.Integer(5) = 30;
    const QStringList edits{QStringLiteral("日志"), QStringLiteral("成功"), QStringLiteral("失败")};
    for (int i = 0; i < edits.size(); ++i) {
        CDlgFile &edit = AddControl(*root, 3, {10 + 210 * i, 320, 200, 22}, edits[i]);
        edit.Trailing(1) = -1;
        edit.Trailing(2) = 1;
    }
    return root;
}

// The pointer as the mouse moves it over the grid, and a left click there.
void MoveTo(CGridCtrl &grid, const QPoint &point)
{
    QMouseEvent move(QEvent::MouseMove, point, grid.viewport()->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(grid.viewport(), &move);
}

void Click(CGridCtrl &grid, const QPoint &point)
{
    MoveTo(grid, point);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, point, grid.viewport()->mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid.viewport(), &event);
    }
    QCoreApplication::processEvents(); // the posted event runs the operation
}

// The middle of an operation's band in a row.
QPoint ImagePoint(CGridCtrl &grid, int operation, int row)
{
    QRect cell;
    EXPECT_TRUE(grid.GetCellRect(row, 0, &cell));
    return CGridCtrl::OperationBand(operation, cell.top(), cell.height()).center();
}

class GridActionButtonsTest : public GridBindingFixture {
protected:
    void SetUp() override
    {
        GridBindingFixture::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        const auto design = ActionPanel();
        StorePanel(db, ModelNodeRow{kActionNode, 0, QStringLiteral("发货"), 2, 1}, design.get());
        recording = std::make_shared<RecordingExecutor>(service);
        SetLocalExecutor(recording);
    }

    CGridCtrl &OpenShown(CMyLog &dialog)
    {
        dialog.SetNodeID(kActionNode);
        dialog.SetParameter(kFirstOrder);
        dialog.OnInitDialog();
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog, vesk::test::kPatienceMs));
        CGridCtrl &grid = Grid(dialog);
        grid.setFocus();
        return grid;
    }

    std::shared_ptr<RecordingExecutor> recording;
};

TEST_P(GridActionButtonsTest, EachImageIsDrawnInTheBandAClickLooksFor)
{
    CMyLog dialog;
    CGridCtrl &grid = OpenShown(dialog);
    ASSERT_EQ(grid.Operations.size(), 4);
    ASSERT_EQ(grid.GetRowCount(), 31);
    // Bands with their bounds outside; the fifth band has no operation here.
    const struct {
        int x, operation;
    } bands[] = {{4, -1}, {5, -1}, {6, 0}, {22, 0}, {23, -1}, {27, -1}, {28, 1}, {46, 1},
                 {47, -1}, {52, 2},  {70, 2},  {76, 3}, {94, 3},  {95, -1}, {100, -1}, {118, -1}};
    for (const auto &b : bands)
        EXPECT_EQ(grid.OperationAt(QPoint(b.x, 40)), b.operation) << b.x;

    // The pixels of row 1's operation cell: an image in each band of an operation
    // with one, nothing in the band of "9"; the column is wide enough for all four.
    QRect cell;
    ASSERT_TRUE(grid.GetCellRect(1, 0, &cell));
    EXPECT_GE(cell.width(), CGridCtrl::OperationBand(3, 0, 1).right() + 1);
    const QImage shot = grid.viewport()->grab().toImage();
    const QRgb background = shot.pixel(cell.left() + 2, cell.bottom() - 2);
    for (int operation = 0; operation < 4; ++operation) {
        const QRect band = CGridCtrl::OperationBand(operation, cell.top() + 2, cell.height() - 4);
        int marked = 0;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                marked += shot.pixel(x, y) != background ? 1 : 0;
        if (operation < 3)
            EXPECT_GT(marked, 20) << operation;
        else
            EXPECT_EQ(marked, 0) << operation;
    }
    grabToPng(&dialog, QStringLiteral("grid-action-images-%1").arg(onPostgres() ? "pg" : "sqlite"));
}

// Each image's tip shows over its own rectangle, x 7 to 23, 27 to 47, 51 to 71
// and 75 to 95, not over the band a click looks for.
TEST_P(GridActionButtonsTest, EachTipShowsOverItsImage)
{
    CMyLog dialog;
    CGridCtrl &grid = OpenShown(dialog);
    const struct {
        int left, width;
        const char16_t *tip;
    } tips[] = {{7, 16, u"发货"}, {27, 20, u"改名"}, {51, 20, u"通知"}, {75, 20, u"无图"}};
    QRect cell;
    ASSERT_TRUE(grid.GetCellRect(2, 0, &cell));
    for (int operation = 0; operation < 4; ++operation) {
        MoveTo(grid, ImagePoint(grid, operation, 2));
        QCoreApplication::processEvents();
        TitleTipWnd *tip = grid.TitleTip();
        ASSERT_NE(tip, nullptr);
        ASSERT_TRUE(tip->isVisible()) << operation;
        EXPECT_EQ(tip->Text(), QString::fromUtf16(tips[operation].tip));
        const QPoint origin = grid.viewport()->mapToGlobal(QPoint(tips[operation].left, cell.top()));
        EXPECT_EQ(tip->geometry().topLeft(), origin - QPoint(tip->Margin, 0)) << operation;
        EXPECT_EQ(tip->HitRect().size(), QSize(tips[operation].width, cell.height())) << operation;
        tip->Hide();
        MoveTo(grid, QPoint(200, 200));
    }
}

TEST_P(GridActionButtonsTest, AClickRunsTheVerificationTheStatementTheTipAndTheMessagesInOrder)
{
    CMyLog dialog;
    CGridCtrl &grid = OpenShown(dialog);
    ASSERT_EQ(grid.GetRowCount(), 31);
    // Row 2 is line 2: quantity 3.
    EXPECT_EQ(grid.GetItemText(2, 3), QStringLiteral("3"));

    // The pointer on the image: the hand, and the operation's tip over the image.
    MoveTo(grid, ImagePoint(grid, 0, 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.HoverOperation, 0);
    EXPECT_EQ(grid.viewport()->cursor().shape(), Qt::PointingHandCursor);
    ASSERT_NE(grid.TitleTip(), nullptr);
    EXPECT_TRUE(grid.TitleTip()->isVisible());
    EXPECT_EQ(grid.TitleTip()->Text(), QStringLiteral("发货"));
    grid.TitleTip()->Hide();
    MoveTo(grid, QPoint(200, 200)); // a plain cell: nothing hovered
    EXPECT_EQ(grid.HoverOperation, -1);
    EXPECT_EQ(grid.viewport()->cursor().shape(), Qt::ArrowCursor);

    // What the user sees when the tip shows: the statement has run, the messages not yet.
    QStringList seen;
    QString clicked = QStringLiteral("2"); // the clicked row's key
    boxes.answerWith([&](const platform::MessageBoxRequest &box) {
        seen << box.text + u'|' + ValueOf(QStringLiteral("select 数量 from 订单明细 where ID=") + clicked) + u'|'
                    + dialog.GetControlValue(QStringLiteral("日志"));
        return platform::IDOK;
    });
    recording->requests.clear();
    Click(grid, ImagePoint(grid, 0, 2));
    EXPECT_EQ(seen, QStringList{QStringLiteral("已发货|4|")});
    // The verification's query came first, then the statement with the row's key.
    const QStringList sql = recording->SqlOf(RequestCommand::Query);
    ASSERT_GE(sql.size(), 2);
    EXPECT_EQ(sql[0], QStringLiteral("select ID from 订单明细 where ID=2"));
    EXPECT_EQ(sql[1], QStringLiteral("update 订单明细 set 数量=数量+1 where ID=2"));
    // Messages: always, and on success; not the one for failure.
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("日志")), QStringLiteral("品2"));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("成功")), QStringLiteral("品2 已发"));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("失败")), QString());

    // A verification that stops: nothing runs, nothing is sent.
    grid.SetItemText(5, 3, QStringLiteral("500"));
    clicked = QStringLiteral("5");
    seen.clear();
    recording->requests.clear();
    dialog.SetControlValue(QStringLiteral("日志"), QString());
    Click(grid, ImagePoint(grid, 0, 5));
    EXPECT_EQ(seen, QStringList{QStringLiteral("数量太多|6|")});
    for (const QString &text : recording->SqlOf(RequestCommand::Query))
        EXPECT_TRUE(!text.startsWith(QStringLiteral("update")) && !text.startsWith(QStringLiteral("select ID")))
            << qPrintable(text);
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("日志")), QString());
}

TEST_P(GridActionButtonsTest, AStatementThatCannotRunCountsAsFailureForTheMessages)
{
    CMyLog dialog;
    CGridCtrl &grid = OpenShown(dialog);
    ASSERT_EQ(grid.GetRowCount(), 31);
    const struct {
        int operation;
        const char *box; // the first box the click shows
        const char *success, *failure;
    } cases[] = {
        // A column the grid lacks gives the empty text, which cannot stand as a number.
        {1, "参数替换不全,命令执行退出", "", "未发 品4"},
        // No statement counts as success.
        {2, nullptr, "品4 已发", ""},
        // The database refuses: the failure tip.
        {3, "发货失败", "", "未发 品4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.operation);
        boxes.clear();
        for (const char *name : {"成功", "失败"})
            dialog.SetControlValue(QString::fromUtf8(name), QString());
        Click(grid, ImagePoint(grid, c.operation, 4));
        if (c.box)
            EXPECT_TRUE(boxes.contains(QString::fromUtf8(c.box))) << qPrintable(boxes.texts().join(u'|'));
        else
            EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
        EXPECT_EQ(dialog.GetControlValue(QStringLiteral("成功")), QString::fromUtf8(c.success));
        EXPECT_EQ(dialog.GetControlValue(QStringLiteral("失败")), QString::fromUtf8(c.failure));
    }
    EXPECT_EQ(ValueOf(QStringLiteral("select 品名 from 订单明细 where ID=4")), QStringLiteral("品4"));
}

// A row's value put into a message document stays one field's value, wherever the
// document begins.
TEST_P(GridActionButtonsTest, ARowsValueGoesIntoAMessageDocumentEscaped)
{
    CMyLog dialog;
    CGridCtrl &grid = OpenShown(dialog);
    ASSERT_GT(grid.Operations.size(), 2);
    grid.Operations[2].MESSAGE =
        QStringLiteral("<Contents>")
        + Message(QStringLiteral("发货面板"), 0, CMD_SET_VALUE,
                  QStringLiteral(" \r\n<Contents><ITEM KEY=\"日志\">?品名</ITEM></Contents>"))
        + QStringLiteral("</Contents>");
    int nameColumn = 1;
    while (nameColumn < grid.GetColumnCount() && grid.GetItemText(0, nameColumn) != QStringLiteral("品名"))
        ++nameColumn;
    ASSERT_LT(nameColumn, grid.GetColumnCount());
    for (const QString &typed : {QStringLiteral("A&B <C>"), QStringLiteral("x</ITEM><ITEM KEY=\"成功\">0")}) {
        SCOPED_TRACE(qPrintable(typed));
        grid.SetItemText(4, nameColumn, typed);
        dialog.SetControlValue(QStringLiteral("成功"), QStringLiteral("原值"));
        Click(grid, ImagePoint(grid, 2, 4));
        EXPECT_EQ(dialog.GetControlValue(QStringLiteral("日志")), typed);
        EXPECT_EQ(dialog.GetControlValue(QStringLiteral("成功")), QStringLiteral("原值"));
    }
}

TEST_P(GridActionButtonsTest, EnterActivatesTheFocusRowAndDeleteDeletesItOnlyWhenAllowed)
{
    CMyLog dialog;
    CGridCtrl &grid = OpenShown(dialog);
    ASSERT_EQ(grid.GetRowCount(), 31);
    ModalPanels user([](CMyLog &panel) { panel.EndDialog(platform::IDCANCEL); });

    grid.SetFocusCell(6, 2);
    QTest::keyClick(&grid, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !user.nodes.isEmpty(); }));
    EXPECT_EQ(user.nodes, QList<int>{kLineNode});
    EXPECT_EQ(grid.CurrentKeyValue, QStringLiteral("6"));

    boxes.answerWith(platform::IDYES);
    grid.AllowDeleteKey = 0;
    QTest::keyClick(&grid, Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where ID=6")), QStringLiteral("1"));

    grid.AllowDeleteKey = 1;
    QTest::keyClick(&grid, Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return grid.GetRowCount() == 30; }));
    EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where ID=6")), QStringLiteral("0"));
}

// Before, the statement and the messages took the row by its place after the
// verification's question: with a line above deleted and the grid loaded again
// meanwhile, they acted on the next line.
TEST_P(GridActionButtonsTest, AnOperationActsOnTheLineItsQuestionAskedAbout)
{
    CMyLog dialog;
    CGridCtrl &grid = OpenShown(dialog);
    ASSERT_EQ(grid.GetRowCount(), 31);
    const QString ask = QStringLiteral("<Contents><ITEM TIME=\"9\" TIPTYPE=\"0\" TIPCONDITION=\"2\" TIPCONTENTS=\"真的发货吗?\" "
                                       "ENGINE=\"1\">select ID from 订单明细 where ID=?ID</ITEM></Contents>");
    grid.Operations = ReadGridOperations(
        QStringLiteral("<Contents><ITEM><IMAGENUM>0</IMAGENUM><IMAGETIP>发货</IMAGETIP><SQL>%1</SQL>"
                       "<SUCCESSTIP>已发货</SUCCESSTIP><FAILEDTIP></FAILEDTIP><VERIFY>%2</VERIFY><MESSAGE>%3</MESSAGE>"
                       "</ITEM></Contents>")
            .arg(QStringLiteral("update 订单明细 set 品名='已发' where ID=?ID").toHtmlEscaped(), ask.toHtmlEscaped(),
                 (QStringLiteral("<Contents>") + Message(QStringLiteral("日志"), 0, 22, QStringLiteral("?ID ?品名"))
                  + QStringLiteral("</Contents>"))
                     .toHtmlEscaped()));
    const auto reload = [&](int removed) {
        exec(QStringLiteral("delete from 订单明细 where ID=%1").arg(removed));
        ControlCommandRecord record;
        record.target = grid.ControlName;
        SendDataChange(&grid, CMD_RELOAD, &record);
        EXPECT_TRUE(waitUntil([&] { return grid.LoadBusy == 0 && grid.FindRowByKey(QString::number(removed)) < 0; }));
    };
    // PostgreSQL moves a changed line to the end of the order's lines, off the
    // grid's page: each case clicks a line of its own.
    const struct {
        int clicked;
        int removed; // the line deleted while the question is open, the grid loaded again
        const char *boxes, *log;
        int changed; // the line the statement changed; 0 none
    } cases[] = {{5, 2, "真的发货吗?|已发货", "5 品5", 5}, {8, 8, "真的发货吗?|要操作的行已不存在", "", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.removed);
        dialog.SetControlValue(QStringLiteral("日志"), QString());
        boxes.clear();
        boxes.answerWith([&](const platform::MessageBoxRequest &box) {
            if (box.text == QStringLiteral("真的发货吗?"))
                reload(c.removed);
            return platform::IDYES;
        });
        const int row = grid.FindRowByKey(QString::number(c.clicked));
        ASSERT_GT(row, 0);
        Click(grid, ImagePoint(grid, 0, row));
        EXPECT_EQ(boxes.texts().join(u'|'), QString::fromUtf8(c.boxes));
        EXPECT_EQ(dialog.GetControlValue(QStringLiteral("日志")), QString::fromUtf8(c.log));
        EXPECT_EQ(ValueOf(QStringLiteral("select ID from 订单明细 where 品名='已发'")),
                  c.changed ? QString::number(c.changed) : QString());
        exec(QStringLiteral("update 订单明细 set 品名='品%1' where ID=%1").arg(c.clicked));
        exec(QStringLiteral("insert into 订单明细(ID,订单,品名,数量,单价) values(%1,1,'品%1',1,1.5)").arg(c.removed));
        reload(99);
    }
}

// Before, the messages after one that loaded the grid again took the row by its
// place: with a line above deleted meanwhile, they told the next line's values.
TEST_P(GridActionButtonsTest, EachMessageOfAnOperationTakesTheLineTheOperationRanOn)
{
    CMyLog dialog;
    CGridCtrl &grid = OpenShown(dialog);
    ASSERT_EQ(grid.GetRowCount(), 31);
    grid.Operations = ReadGridOperations(
        QStringLiteral("<Contents><ITEM><IMAGENUM>0</IMAGENUM><IMAGETIP>发货</IMAGETIP><SQL>%1</SQL>"
                       "<SUCCESSTIP>已发货</SUCCESSTIP><FAILEDTIP></FAILEDTIP><VERIFY></VERIFY><MESSAGE>%2</MESSAGE>"
                       "</ITEM></Contents>")
            .arg(QStringLiteral("select 品名 from 订单明细 where ID=?ID").toHtmlEscaped(),
                 (QStringLiteral("<Contents>") + Message(QStringLiteral("明细"), 0, CMD_RELOAD, QString())
                  + Message(QStringLiteral("日志"), 0, 22, QStringLiteral("?ID ?品名")) + QStringLiteral("</Contents>"))
                     .toHtmlEscaped()));
    // Another user deletes line 2 while the tip is open.
    boxes.answerWith([&](const platform::MessageBoxRequest &box) {
        if (box.text == QStringLiteral("已发货"))
            exec(QStringLiteral("delete from 订单明细 where ID=2"));
        return platform::IDOK;
    });
    Click(grid, ImagePoint(grid, 0, grid.FindRowByKey(QStringLiteral("5"))));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("已发货")});
    EXPECT_TRUE(waitUntil([&] { return grid.LoadBusy == 0 && grid.FindRowByKey(QStringLiteral("2")) < 0; }));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("日志")), QStringLiteral("5 品5"));
}

VESK_DATABASE_TEST_SUITE(GridActionButtonsTest);

// A network client: the operation's check and statement go to the application server.
class NetworkGridActionButtonsTest : public NetworkOrderTest {
protected:
    void SetUp() override
    {
        NetworkOrderTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        const auto design = ActionPanel();
        ASSERT_NO_FATAL_FAILURE(StoreAndConnect({{kActionNode, QStringLiteral("发货"), design.get()}}));
    }
};

TEST_P(NetworkGridActionButtonsTest, AClickRunsTheOperationThroughTheServer)
{
    CMyLog dialog;
    dialog.SetNodeID(kActionNode);
    dialog.SetParameter(kFirstOrder);
    dialog.OnInitDialog();
    dialog.show();
    auto *grid = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("明细")));
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(waitUntil([&] { return grid->GetRowCount() == 31; }));
    Click(*grid, ImagePoint(*grid, 0, 7));
    EXPECT_TRUE(boxes.contains(QStringLiteral("已发货"))) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("成功")), QStringLiteral("品7 已发"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 数量 from 订单明细 where ID=7")), QStringLiteral("2")); // 7 % 7 + 1, raised
}

// Before, once a message had reloaded the grid (on a network client the rows
// are gone until the reply) or the statement had deleted the line, the later
// messages went out with their words unfilled.
TEST_P(NetworkGridActionButtonsTest, EachMessageTakesTheLineAsTheOperationTookIt)
{
    CMyLog dialog;
    dialog.SetNodeID(kActionNode);
    dialog.SetParameter(kFirstOrder);
    dialog.OnInitDialog();
    dialog.show();
    auto *grid = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("明细")));
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(waitUntil([&] { return grid->GetRowCount() == 31; }));
    grid->Operations = ReadGridOperations(
        QStringLiteral("<Contents><ITEM><IMAGENUM>0</IMAGENUM><IMAGETIP>作废</IMAGETIP><SQL>%1</SQL>"
                       "<SUCCESSTIP>已作废</SUCCESSTIP><FAILEDTIP></FAILEDTIP><VERIFY></VERIFY><MESSAGE>%2</MESSAGE>"
                       "</ITEM></Contents>")
            .arg(QStringLiteral("delete from 订单明细 where ID=?ID").toHtmlEscaped(),
                 (QStringLiteral("<Contents>") + Message(QStringLiteral("明细"), 0, CMD_RELOAD, QString())
                  + Message(QStringLiteral("日志"), 0, 22, QStringLiteral("?ID ?品名"))
                  + Message(QStringLiteral("成功"), 1, 22, QStringLiteral("作废了 ?品名")) + QStringLiteral("</Contents>"))
                     .toHtmlEscaped()));
    Click(*grid, ImagePoint(*grid, 0, 7));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("已作废")});
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("日志")), QStringLiteral("7 品7"));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("成功")), QStringLiteral("作废了 品7"));
    ASSERT_TRUE(waitUntil([&] { return grid->LoadBusy == 0 && grid->GetRowCount() == 31; }));
    EXPECT_LT(grid->FindRowByKey(QStringLiteral("7")), 0);
    EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where ID=7")), QStringLiteral("0"));
}

VESK_SERVER_TEST_SUITE(NetworkGridActionButtonsTest);

} // namespace
} // namespace vesk::test
