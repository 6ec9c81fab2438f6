// The icon board in a real panel on both engines: one image button per row of a
// fixture table with the icon its state chooses from "Res", its caption, tip and
// values; the refresh on its timer that changes icons and values in place; the
// click messages by their JScript conditions with the row's values escaped; the
// row menu greying an item by ShowCon; the fuzzy filter with the panel's values as
// literals; and the layout, parameter and icon-name rules.
#include "icon_view_fixture.h"

#include <climits>

namespace vesk::test {
namespace {

QString MessageItem(const QString &target, int condition, int type, const QString &parameter,
                    const QString &script = QString())
{
    return QStringLiteral("<ITEM ACCEPT=\"%1\" SENDCON=\"%2\" MESSAGETYPE=\"%3\" MESSAGEPAR=\"%4\">%5</ITEM>")
        .arg(target)
        .arg(condition)
        .arg(type)
        .arg(CXmlDoc::EscapeText(parameter, true), CXmlDoc::EscapeText(script, false));
}

QString MenuItem(const QString &text, const QString &showCondition, const QString &target, int type,
                 const QString &parameter)
{
    return QStringLiteral("<ITEM MENU=\"%1\" ShowCon=\"%2\" ACCEPT=\"%3\" SENDCON=\"0\" MESSAGETYPE=\"%4\" "
                          "MESSAGEPAR=\"%5\"></ITEM>")
        .arg(text, CXmlDoc::EscapeText(showCondition, true), target)
        .arg(type)
        .arg(parameter);
}

// Pixels of the colour in a grab of the widget.
int PixelsOf(QWidget *widget, const QColor &colour)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += QColor(image.pixel(x, y)) == colour ? 1 : 0;
    return count;
}

TEST_P(IconBoardTest, EachRowIsAButtonWithTheIconItsValuesChoose)
{
    auto panel = OpenBoardPanel();
    CIconView *board = Board(panel.get());
    ASSERT_TRUE(board);
    EXPECT_EQ(board->Kind(), CONTROL_ICONBOARD);
    ASSERT_EQ(board->Icons().size(), 3);
    EXPECT_EQ(Captions(*board), (QStringList{QStringLiteral("一号泵"), QStringLiteral("O'Neil 阀"),
                                             QStringLiteral("三号泵")}));

    const CImgButton *first = board->Icons()[0];
    // Every column "name=value", each value as read (the tip shows decimals with
    // the system's two places; the messages and statements take the value whole).
    ASSERT_EQ(first->FieldList.size(), 5);
    EXPECT_EQ(first->FieldList.mid(0, 3), (QStringList{QStringLiteral("ID=1"), QStringLiteral("NAME=一号泵"),
                                                       QStringLiteral("STATE=run")}));
    EXPECT_TRUE(first->FieldList[3].startsWith(QStringLiteral("TEMP=36.5"))) << qPrintable(first->FieldList[3]);
    EXPECT_EQ(first->FieldList[4], QStringLiteral("POS="));
    EXPECT_EQ(first->KeyValue, QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(first->GetFieldValue(QStringLiteral("TEMP")).toDouble(), 36.5);
    EXPECT_EQ(first->GetFieldValue(QStringLiteral("NONE")), QString());
    EXPECT_EQ(first->toolTip(), QStringLiteral("一号泵: 36.50度"));
    EXPECT_EQ(board->Icons()[2]->toolTip(), QStringLiteral("三号泵: 18.25度"));

    // The icons of run, stop and idle, each on its own button.
    const QList<QColor> colours{kRunColour, kStopColour, kIdleColour};
    for (int i = 0; i < 3; ++i) {
        CImgButton *button = board->Icons()[i];
        for (int c = 0; c < 3; ++c) {
            if (c == i)
                EXPECT_GT(PixelsOf(button, colours[c]), 200) << i;
            else
                EXPECT_EQ(PixelsOf(button, colours[c]), 0) << i << " " << c;
        }
    }
    // A row of three from (10, 10), 10 apart.
    EXPECT_EQ(board->Icons()[0]->geometry(), QRect(10, 10, 70, 70));
    EXPECT_EQ(board->Icons()[1]->geometry(), QRect(90, 10, 70, 70));
    EXPECT_EQ(board->Icons()[2]->geometry(), QRect(170, 10, 70, 70));
    grabToPng(panel.get(), QStringLiteral("icon_board_%1").arg(onPostgres() ? u"pg" : u"sqlite"));
}

// The tip is filled once from the designed tip: a value's own "?TEMP" stays.
TEST_P(IconBoardTest, ATipValueIsNeverFilledAgain)
{
    exec(QStringLiteral("update 设备 set NAME='一号泵?TEMP' where ID=1"));
    auto panel = OpenBoardPanel();
    CIconView *board = Board(panel.get());
    ASSERT_TRUE(board && board->Icons().size() == 3);
    EXPECT_EQ(board->Icons()[0]->toolTip(), QStringLiteral("一号泵?TEMP: 36.50度"));
    EXPECT_EQ(board->Icons()[2]->toolTip(), QStringLiteral("三号泵: 18.25度"));
}

TEST_P(IconBoardTest, TheTimerRefreshesIconsTipsAndValuesInPlace)
{
    auto panel = OpenBoardPanel([](CDlgFile &board) { SetDesignI(board, 4, 1); });
    CIconView *board = Board(panel.get());
    ASSERT_TRUE(board);
    ASSERT_EQ(board->Icons().size(), 3);
    EXPECT_EQ(board->timerInterval(CIconView::RefreshTimerId), 1000);
    const QList<CImgButton *> before = board->Icons();
    QList<QRect> places;
    for (CImgButton *button : before)
        places << button->geometry();

    // The second valve runs now; a fourth row comes and the third goes: neither is
    // created nor removed by a refresh.
    exec(QStringLiteral("update 设备 set STATE='run', TEMP=21.125 where ID=2"));
    exec(QStringLiteral("insert into 设备 values(4, '新泵', 'run', 1, '', 1)"));
    exec(QStringLiteral("delete from 设备 where ID=3"));
    ASSERT_TRUE(waitUntil([&] { return before[1]->GetFieldValue(QStringLiteral("STATE")) == u"run"; }));

    EXPECT_EQ(board->Icons(), before);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(before[i]->geometry(), places[i]) << i;
    // SQLite keeps the third decimal the column's type does not hold.
    EXPECT_DOUBLE_EQ(before[1]->GetFieldValue(QStringLiteral("TEMP")).toDouble(), onPostgres() ? 21.13 : 21.125);
    EXPECT_EQ(before[1]->toolTip(), QStringLiteral("O'Neil 阀: 21.13度"));
    EXPECT_GT(PixelsOf(before[1], kRunColour), 200);
    EXPECT_EQ(PixelsOf(before[1], kStopColour), 0);
    EXPECT_EQ(before[2]->GetFieldValue(QStringLiteral("STATE")), QStringLiteral("idle"));
    EXPECT_EQ(board->Canvas()->findChildren<CImgButton *>().size(), 3);
    grabToPng(panel.get(), QStringLiteral("icon_board_refreshed_%1").arg(onPostgres() ? u"pg" : u"sqlite"));

    // Without a refresh period no timer runs; a rebuild re-arms the period.
    board->RefreshSeconds = 0;
    Command(board, CMD_REBUILD_ICONS);
    EXPECT_FALSE(board->hasTimer(CIconView::RefreshTimerId));
    board->RefreshSeconds = 3;
    Command(board, CMD_REBUILD_ICONS);
    EXPECT_EQ(board->timerInterval(CIconView::RefreshTimerId), 3000);
    // The rebuild makes the current rows anew.
    QCoreApplication::processEvents();
    EXPECT_EQ(Captions(*board), (QStringList{QStringLiteral("一号泵"), QStringLiteral("O'Neil 阀"),
                                             QStringLiteral("新泵")}));
}

// A stored period of seconds whose milliseconds pass what a timer takes refreshes
// at the longest period there is, not at a wrapped product of a few milliseconds.
TEST_P(IconBoardTest, ARefreshPeriodTooLongForATimerIsTheLongestOne)
{
    const struct {
        qint32 seconds;
        int interval;
    } cases[] = {{2147483, 2147483000}, {2147484, INT_MAX}, {1 << 30, INT_MAX}, {INT_MAX, INT_MAX}};
    for (const auto &c : cases) {
        auto panel = OpenBoardPanel([&](CDlgFile &board) { SetDesignI(board, 4, c.seconds); });
        CIconView *board = Board(panel.get());
        ASSERT_TRUE(board);
        EXPECT_EQ(board->timerInterval(CIconView::RefreshTimerId), c.interval) << c.seconds;
    }
}

TEST_P(IconBoardTest, AClickSendsTheMessagesWhoseConditionsHoldWithTheRowsValues)
{
    // The first goes to 运行设备 when the row runs, the second to 停止设备 when it
    // does not; the third names the row whatever its state, its value holding a quote.
    const QString clicks = List({
        MessageItem(QStringLiteral("运行设备"), 1, CMD_SET_VALUE, QStringLiteral("?NAME"),
                    QStringLiteral("'?STATE'=='run'")),
        MessageItem(QStringLiteral("停止设备"), 2, CMD_SET_VALUE, QStringLiteral("?NAME"),
                    QStringLiteral("'?STATE'=='run'")),
        MessageItem(QStringLiteral("关键字"), 1, CMD_SET_VALUE, QStringLiteral("?ID-?NOSUCH"),
                    QStringLiteral("\"?NAME\".length > 0")),
    });
    auto panel = OpenBoardPanel([&](CDlgFile &board) { SetDesignS(board, 3, clicks); });
    CIconView *board = Board(panel.get());
    ASSERT_TRUE(board);
    ASSERT_EQ(board->Icons().size(), 3);

    QTest::mouseClick(board->Icons()[0], Qt::LeftButton);
    EXPECT_EQ(Edit(panel.get(), QStringLiteral("运行设备"))->Value(), QStringLiteral("一号泵"));
    EXPECT_EQ(Edit(panel.get(), QStringLiteral("停止设备"))->Value(), QString());
    EXPECT_EQ(Edit(panel.get(), QStringLiteral("关键字"))->Value(), QStringLiteral("1-"));

    // The stopped valve's name holds a quote: its script literal stays one string.
    QTest::mouseClick(board->Icons()[1], Qt::LeftButton);
    EXPECT_EQ(Edit(panel.get(), QStringLiteral("运行设备"))->Value(), QStringLiteral("一号泵"));
    EXPECT_EQ(Edit(panel.get(), QStringLiteral("停止设备"))->Value(), QStringLiteral("O'Neil 阀"));
    EXPECT_EQ(Edit(panel.get(), QStringLiteral("关键字"))->Value(), QStringLiteral("2-"));
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
}

// A row's value put into a set-value document stays one field's value, wherever the
// document begins; the same value goes into an open-window list whole.
TEST_P(IconBoardTest, ARowsValueGoesIntoADocumentEscapedAndIntoAListWhole)
{
    exec(QStringLiteral("update 设备 set NAME='A&B <C>;x=1' where ID=1"));
    exec(QStringLiteral("update 设备 set NAME='x</ITEM><ITEM KEY=\"停止设备\">0' where ID=2"));
    const QString clicks = List({MessageItem(
        QStringLiteral("Dlg0"), 0, CMD_SET_VALUE,
        QStringLiteral("\r\n<Contents><ITEM KEY=\"运行设备\">?NAME</ITEM><ITEM KEY=\"关键字\">?ID</ITEM></Contents>"))});
    auto panel = OpenBoardPanel([&](CDlgFile &board) { SetDesignS(board, 3, clicks); });
    CIconView *board = Board(panel.get());
    ASSERT_TRUE(board && board->Icons().size() == 3);
    for (int i : {0, 1}) {
        Edit(panel.get(), QStringLiteral("停止设备"))->SetValue(QStringLiteral("原值"));
        QTest::mouseClick(board->Icons()[i], Qt::LeftButton);
        EXPECT_EQ(Edit(panel.get(), QStringLiteral("运行设备"))->Value(), board->Icons()[i]->GetFieldValue("NAME"));
        EXPECT_EQ(Edit(panel.get(), QStringLiteral("关键字"))->Value(), QString::number(i + 1));
        EXPECT_EQ(Edit(panel.get(), QStringLiteral("停止设备"))->Value(), QStringLiteral("原值"));
    }
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
}

TEST_P(IconBoardTest, TheListStopsAtAFailedMessageAnUnknownModeOrAnUnfilledCondition)
{
    struct Case {
        const char *name;
        QString list;
        QString expectedRun; // 运行设备 after a click on the first row
        QString expectedStop;
        QString box;
    };
    const QList<Case> cases = {
        {"second SENDCON 5 ends the list",
         List({MessageItem(QStringLiteral("运行设备"), 0, CMD_SET_VALUE, QStringLiteral("A")),
               MessageItem(QStringLiteral("停止设备"), 5, CMD_SET_VALUE, QStringLiteral("B"), QStringLiteral("1")),
               MessageItem(QStringLiteral("关键字"), 0, CMD_SET_VALUE, QStringLiteral("C"))}),
         QStringLiteral("A"), QString(), QString()},
        {"a target no control has answers 0, and the user is told",
         List({MessageItem(QStringLiteral("无此控件"), 0, CMD_SET_VALUE, QStringLiteral("A")),
               MessageItem(QStringLiteral("停止设备"), 0, CMD_SET_VALUE, QStringLiteral("B"))}),
         QString(), QString(), QStringLiteral("消息没有送达:本窗口中没有名为\"无此控件\"的控件")},
        {"a value that cannot stand bare stops with the message",
         List({MessageItem(QStringLiteral("运行设备"), 1, CMD_SET_VALUE, QStringLiteral("A"),
                           QStringLiteral("?STATE == 1")),
               MessageItem(QStringLiteral("停止设备"), 0, CMD_SET_VALUE, QStringLiteral("B"))}),
         QString(), QString(), QStringLiteral("参数不全,JS命令无法执行.\r\nJS语句:\r\n?STATE == 1")},
        {"a refresh of the board is carried out though it answers 0: the list goes on",
         List({MessageItem(QStringLiteral("设备图"), 0, CMD_RELOAD, QString()),
               MessageItem(QStringLiteral("停止设备"), 0, CMD_SET_VALUE, QStringLiteral("B"))}),
         QString(), QStringLiteral("B"), QString()},
        {"a false condition goes on to the next",
         List({MessageItem(QStringLiteral("运行设备"), 1, CMD_SET_VALUE, QStringLiteral("A"), QStringLiteral("?ID > 5")),
               MessageItem(QStringLiteral("停止设备"), 0, CMD_SET_VALUE, QStringLiteral("?ID"))}),
         QString(), QStringLiteral("1"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        auto panel = OpenBoardPanel([&](CDlgFile &board) { SetDesignS(board, 3, c.list); });
        CIconView *board = Board(panel.get());
        ASSERT_TRUE(board && !board->Icons().isEmpty());
        QTest::mouseClick(board->Icons()[0], Qt::LeftButton);
        EXPECT_EQ(Edit(panel.get(), QStringLiteral("运行设备"))->Value(), c.expectedRun);
        EXPECT_EQ(Edit(panel.get(), QStringLiteral("停止设备"))->Value(), c.expectedStop);
        EXPECT_EQ(Edit(panel.get(), QStringLiteral("关键字"))->Value(), QString());
        EXPECT_EQ(boxes.texts(), c.box.isEmpty() ? QStringList() : QStringList{c.box});
    }
}

TEST_P(IconBoardTest, ArrangedButtonsFollowTheMouseAndSendNothing)
{
    const QString clicks = List({MessageItem(QStringLiteral("运行设备"), 0, CMD_SET_VALUE, QStringLiteral("?NAME"))});
    auto panel = OpenBoardPanel([&](CDlgFile &board) { SetDesignS(board, 3, clicks); });
    CIconView *board = Board(panel.get());
    ASSERT_TRUE(board && board->Icons().size() == 3);
    CImgButton *button = board->Icons()[0];
    button->Arrange = 1;
    const QPoint start = button->pos();
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(25, 12), button->mapToGlobal(QPointF(25, 12)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &move);
    EXPECT_EQ(button->pos(), start + QPoint(20, 7));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Edit(panel.get(), QStringLiteral("运行设备"))->Value(), QString());

    // Back in normal mode the click sends its message.
    button->Arrange = 0;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(Edit(panel.get(), QStringLiteral("运行设备"))->Value(), QStringLiteral("一号泵"));
}

TEST_P(IconBoardTest, TheRowMenuGreysAnItemWhoseShowConIsFalseAndRunsTheChosenOne)
{
    const QString menu = List({
        MenuItem(QStringLiteral("启动"), QStringLiteral("'?STATE'!='run'"), QStringLiteral("运行设备"),
                 CMD_SET_VALUE, QStringLiteral("启动-?ID")),
        MenuItem(QStringLiteral("停止"), QStringLiteral("'?STATE'=='run'"), QStringLiteral("停止设备"),
                 CMD_SET_VALUE, QStringLiteral("停止-?ID")),
        MenuItem(QStringLiteral("查看"), QString(), QStringLiteral("关键字"), CMD_SET_VALUE, QStringLiteral("?NAME")),
    });
    auto panel = OpenBoardPanel([&](CDlgFile &board) { SetDesignS(board, 4, menu); });
    CIconView *board = Board(panel.get());
    ASSERT_TRUE(board && board->Icons().size() == 3);

    // On the running pump: "启动" is shown greyed; a click on it chooses nothing, a
    // click on "停止" runs its message.
    QStringList shown;
    QList<bool> enabled;
    QTimer::singleShot(50, [&] {
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_TRUE(popup);
        for (QAction *action : popup->actions()) {
            shown << action->text();
            enabled << action->isEnabled();
        }
        grabToPng(popup, QStringLiteral("icon_board_menu"));
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(popup->actions()[0]).center());
        if (QApplication::activePopupWidget() == popup)
            QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(popup->actions()[1]).center());
    });
    QTest::mousePress(board->Icons()[0], Qt::RightButton);
    QTest::mouseRelease(board->Icons()[0], Qt::RightButton);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("启动"), QStringLiteral("停止"), QStringLiteral("查看")}));
    EXPECT_EQ(enabled, (QList<bool>{false, true, true}));
    EXPECT_EQ(Edit(panel.get(), QStringLiteral("运行设备"))->Value(), QString());
    EXPECT_EQ(Edit(panel.get(), QStringLiteral("停止设备"))->Value(), QStringLiteral("停止-1"));

    // On the stopped valve it is the other way round.
    QTimer::singleShot(50, [&] {
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_TRUE(popup);
        EXPECT_TRUE(popup->actions()[0]->isEnabled());
        EXPECT_FALSE(popup->actions()[1]->isEnabled());
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(popup->actions()[0]).center());
    });
    QTest::mousePress(board->Icons()[1], Qt::RightButton);
    EXPECT_EQ(Edit(panel.get(), QStringLiteral("运行设备"))->Value(), QStringLiteral("启动-2"));
}

TEST_P(IconBoardTest, TheFuzzyFilterTakesThePanelsValuesAsLiterals)
{
    auto panel = OpenBoardPanel();
    CIconView *board = Board(panel.get());
    ASSERT_TRUE(board && board->Icons().size() == 3);
    CEditCh *keyword = Edit(panel.get(), QStringLiteral("关键字"));
    const QString condition = QStringLiteral("NAME like '%?关键字%'");

    keyword->SetValue(QStringLiteral("泵"));
    EXPECT_EQ(Command(board, CMD_FUZZY_FILTER, condition), 1);
    EXPECT_EQ(Captions(*board), (QStringList{QStringLiteral("一号泵"), QStringLiteral("三号泵")}));
    // The condition served one request: the next rebuild shows every row again.
    Command(board, CMD_REBUILD_ICONS);
    EXPECT_EQ(board->Icons().size(), 3);

    // A quote in the value stays inside the literal.
    keyword->SetValue(QStringLiteral("O'Neil"));
    EXPECT_EQ(Command(board, CMD_FUZZY_FILTER, condition), 1);
    EXPECT_EQ(Captions(*board), QStringList{QStringLiteral("O'Neil 阀")});
    keyword->SetValue(QStringLiteral("x' or '1'='1"));
    EXPECT_EQ(Command(board, CMD_FUZZY_FILTER, condition), 1);
    EXPECT_TRUE(board->Icons().isEmpty());
    // A "?" in the value is the user's own: the row it names is found.
    exec(QStringLiteral("update 设备 set NAME='谁?泵' where ID=3"));
    keyword->SetValue(QStringLiteral("谁?"));
    EXPECT_EQ(Command(board, CMD_FUZZY_FILTER, condition), 1);
    EXPECT_EQ(Captions(*board), QStringList{QStringLiteral("谁?泵")});
    keyword->SetValue(QStringLiteral("?关键字"));
    EXPECT_EQ(Command(board, CMD_FUZZY_FILTER, condition), 1);
    EXPECT_TRUE(board->Icons().isEmpty());
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));

    // An empty value is refused and the board stays as it is.
    Command(board, CMD_REBUILD_ICONS);
    keyword->SetValue(QString());
    EXPECT_EQ(Command(board, CMD_FUZZY_FILTER, condition), 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("模糊查询不能为空")});
    EXPECT_EQ(board->Icons().size(), 3);

    // Outside quotes only a number may stand.
    boxes.clear();
    keyword->SetValue(QStringLiteral("1 or 1=1"));
    EXPECT_EQ(Command(board, CMD_FUZZY_FILTER, QStringLiteral("ID=?关键字")), 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("参数查找不全,初始化退出")});
    EXPECT_EQ(board->Icons().size(), 3);
    keyword->SetValue(QStringLiteral("2"));
    EXPECT_EQ(Command(board, CMD_FUZZY_FILTER, QStringLiteral("ID=?关键字")), 1);
    EXPECT_EQ(Captions(*board), QStringList{QStringLiteral("O'Neil 阀")});
    grabToPng(panel.get(), QStringLiteral("icon_board_filtered_%1").arg(onPostgres() ? u"pg" : u"sqlite"));
}

TEST_P(IconBoardTest, ParametersComeFromTheFixedListOrStopTheRequest)
{
    // The fixed list fills the kind; the other parameter is left and stops it.
    auto panel = OpenBoardPanel([](CDlgFile &board) {
        SetDesignS(board, 1, QStringLiteral("select ID,NAME,STATE from 设备 where KIND=?KIND order by ID"));
        SetDesignS(board, 13, QStringLiteral("KIND=1"));
    });
    CIconView *board = Board(panel.get());
    ASSERT_TRUE(board);
    EXPECT_EQ(Captions(*board), (QStringList{QStringLiteral("一号泵"), QStringLiteral("O'Neil 阀")}));
    EXPECT_EQ(boxes.count(), 0);

    board->ParamList = QStringLiteral("OTHER=1");
    Command(board, CMD_REBUILD_ICONS);
    EXPECT_TRUE(board->Icons().isEmpty());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("参数查找不全,初始化退出")});
    // The refresh finds the same gap.
    Command(board, CMD_RELOAD);
    EXPECT_EQ(boxes.count(), 2);

    // A parameter document handed in fills the query as literals.
    boxes.clear();
    board->ParamDocument = QStringLiteral("<Contents><ITEM KEY=\"KIND\">2</ITEM></Contents>");
    Command(board, CMD_REBUILD_ICONS);
    EXPECT_EQ(Captions(*board), QStringList{QStringLiteral("三号泵")});
    board->ParamDocument = QStringLiteral("<Contents><ITEM KEY=\"KIND\">2 or 1=1</ITEM></Contents>");
    Command(board, CMD_REBUILD_ICONS);
    EXPECT_TRUE(board->Icons().isEmpty());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("参数查找不全,初始化退出")});

    // A "?" that no name follows is the query's own text, beside a parameter or
    // without one.
    boxes.clear();
    board->SourceSql = QStringLiteral("select ID,NAME,STATE from 设备 where NAME<>'?' and KIND=?KIND order by ID");
    board->ParamDocument = QStringLiteral("<Contents><ITEM KEY=\"KIND\">2</ITEM></Contents>");
    Command(board, CMD_REBUILD_ICONS);
    EXPECT_EQ(Captions(*board), QStringList{QStringLiteral("三号泵")});
    board->SourceSql = QStringLiteral("select ID,NAME,STATE from 设备 where NAME<>'?' and KIND=1 order by ID");
    board->ParamDocument.clear();
    board->ParamList.clear();
    Command(board, CMD_REBUILD_ICONS);
    EXPECT_EQ(Captions(*board), (QStringList{QStringLiteral("一号泵"), QStringLiteral("O'Neil 阀")}));
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
}

TEST_P(IconBoardTest, IconNamesStayInsideRes)
{
    // A state that names a path: the icon beside "Res" is not loaded.
    WriteIcon(QStringLiteral("secret.ico"), kIdleColour);
    exec(QStringLiteral("update 设备 set STATE='../secret' where ID=1"));
    exec(QStringLiteral("update 设备 set STATE='..\\secret' where ID=2"));
    auto panel = OpenBoardPanel();
    CIconView *board = Board(panel.get());
    ASSERT_TRUE(board && board->Icons().size() == 3);
    EXPECT_EQ(PixelsOf(board->Icons()[0], kIdleColour), 0);
    EXPECT_EQ(PixelsOf(board->Icons()[1], kIdleColour), 0);
    EXPECT_GT(PixelsOf(board->Icons()[2], kIdleColour), 200);
    EXPECT_EQ(CIconView::ResFilePath(QStringLiteral("../secret.ico")), QString());
    EXPECT_EQ(CIconView::ResFilePath(QStringLiteral("..")), QString());
    EXPECT_EQ(CIconView::ResFilePath(QStringLiteral("a/b.ico")), QString());
    EXPECT_EQ(CIconView::ResFilePath(QStringLiteral("run.ico")), folder.file(QStringLiteral("Res/run.ico")));
}

TEST_P(IconBoardTest, SizesSpacingAndStoredPositionsPlaceTheButtons)
{
    exec(QStringLiteral("insert into 设备 values(4, '四', 'run', 0, '', 1)"));
    exec(QStringLiteral("insert into 设备 values(5, '五', 'run', 0, '', 1)"));
    exec(QStringLiteral("insert into 设备 values(6, '六', 'run', 0, '', 1)"));
    exec(QStringLiteral("insert into 设备 values(7, '七', 'run', 0, '15', 1)"));
    exec(QStringLiteral("insert into 设备 values(8, '八', 'run', 0, '120|200', 1)"));
    // SpaceX 10, SpaceY 20: across a row 20 apart, a wrapped row 10 below and 10 in.
    auto panel = OpenBoardPanel([](CDlgFile &board) {
        SetDesignI(board, 8, 20);
        SetDesignS(board, 8, QStringLiteral("48*48"));
    });
    CIconView *board = Board(panel.get());
    ASSERT_TRUE(board);
    ASSERT_EQ(board->Icons().size(), 8);
    const QList<QPoint> expected = {{10, 20},  {100, 20}, {190, 20}, // 280 + 70 >= 300: wrap
                                    {10, 100}, {90, 100}, {180, 100}, {0, 15}, {120, 200}};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(board->Icons()[i]->pos(), expected[i]) << i;
    // The seventh row wrapped again (to y 180) before its stored place moved it: the
    // field ends at that row's y + SpaceY.
    EXPECT_EQ(board->NextTop, 180 + 20);
    // 48-pixel icons.
    EXPECT_GT(PixelsOf(board->Icons()[0], kRunColour), 48 * 48 / 2);
    grabToPng(panel.get(), QStringLiteral("icon_board_layout_%1").arg(onPostgres() ? u"pg" : u"sqlite"));

    // Any other size gives 16-pixel icons.
    EXPECT_EQ(CIconView::IconSide(QStringLiteral("64*64")), 16);
    board->IconSize = QStringLiteral("64*64");
    Command(board, CMD_REBUILD_ICONS);
    ASSERT_EQ(board->Icons().size(), 8);
    const int small = PixelsOf(board->Icons()[0], kRunColour);
    EXPECT_GT(small, 0);
    EXPECT_LT(small, 16 * 16);
}

TEST(IconButtonPositionTest, AStoredPositionIsReadAsItsLeadingNumbers)
{
    const struct {
        const char *text;
        QPoint at;
    } cases[] = {
        {"", {5, 6}}, // no position: the rectangle's own place
        {"15", {0, 15}},
        {"120|200", {120, 200}},
        {"10|20|30", {10, 20}},
        {"15px|7", {15, 7}},
        {" -4| +9", {-4, 9}},
        {"x|y", {0, 0}},
    };
    QWidget parent;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        auto *button = new CImgButton(nullptr, &parent);
        button->PositionText = QString::fromUtf8(c.text);
        ASSERT_TRUE(button->CreateRuntimeWindow(QRect(5, 6, 40, 30), &parent));
        EXPECT_EQ(button->pos(), c.at);
    }
}

TEST_P(IconBoardTest, TheFirstRepliesColumnsStayAndAnExpiredLoginIsTold)
{
    auto panel = OpenBoardPanel();
    CIconView *board = Board(panel.get());
    ASSERT_TRUE(board && board->Icons().size() == 3);
    // Later replies with other columns are read by the first ones.
    board->SourceSql = QStringLiteral("select ID,NAME,KIND from 设备 order by ID");
    Command(board, CMD_REBUILD_ICONS);
    ASSERT_EQ(board->Icons().size(), 3);
    EXPECT_EQ(board->Icons()[0]->FieldList, (QStringList{QStringLiteral("ID=1"), QStringLiteral("NAME=一号泵")}));
    EXPECT_EQ(board->Columns.size(), 5);

    CGetData expired;
    expired.Status = 2;
    platform::SendMessage(board, WM_SOCKETRET, CIconView::ReplyNewIcons, LPARAM(&expired));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("登陆身份过期,请重新登陆!")});
    EXPECT_EQ(board->Icons().size(), 3);
    // Codes 10 to 13 and a code that is not the board's.
    EXPECT_EQ(Command(board, CMD_HIDE), 1);
    EXPECT_FALSE(board->isVisible());
    EXPECT_EQ(Command(board, CMD_SHOW), 1);
    EXPECT_EQ(Command(board, CMD_DISABLE), 1);
    EXPECT_FALSE(board->isEnabled());
    EXPECT_EQ(Command(board, CMD_SET_VALUE, QStringLiteral("x")), 0);
    // Without the grid's dialog there is no advanced filter.
    EXPECT_EQ(Command(board, CMD_ADVANCED_FILTER), 0);
}

TEST_P(IconBoardTest, AParameterPanelAsksForTheValuesOrClosesThePanelWhenCancelled)
{
    constexpr int kParameterNode = 402;
    auto parameters = PanelDesign(QSize(200, 100), QStringLiteral("选择类别"));
    AddControl(*parameters, 3, {10, 10, 120, 22}, QStringLiteral("KIND"));
    StorePanel(db, ModelNodeRow{kParameterNode, 0, QStringLiteral("选择类别"), 3, 1}, parameters.get());
    const auto design = [](CDlgFile &board) {
        SetDesignS(board, 1, QStringLiteral("select ID,NAME,STATE from 设备 where KIND=?KIND order by ID"));
        SetDesignS(board, 12, QStringLiteral("选择类别-402"));
    };
    {
        // The user chooses kind 2 and confirms; a value that is no number cannot
        // stand bare and leaves the query unsent.
        ModalPanels user([](CMyLog &panel) {
            panel.ValuesDocument = QStringLiteral("<Contents><KIND>2</KIND></Contents>");
            panel.EndDialog(platform::IDOK);
        });
        auto panel = OpenBoardPanel(design);
        EXPECT_EQ(user.nodes, QList<int>{kParameterNode});
        EXPECT_EQ(Captions(*Board(panel.get())), QStringList{QStringLiteral("三号泵")});
    }
    {
        ModalPanels user([](CMyLog &panel) {
            panel.ValuesDocument = QStringLiteral("<Contents><KIND>2 or 1=1</KIND></Contents>");
            panel.EndDialog(platform::IDOK);
        });
        auto panel = OpenBoardPanel(design);
        EXPECT_TRUE(Board(panel.get())->Icons().isEmpty());
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("参数查找不全,初始化退出")});
    }
    {
        // Cancelled: the board asks its panel to close.
        ModalPanels user([](CMyLog &panel) { panel.EndDialog(platform::IDCANCEL); });
        auto panel = OpenBoardPanel(design);
        EXPECT_EQ(user.nodes, QList<int>{kParameterNode});
        ASSERT_TRUE(waitUntil([&] { return !panel->isVisible(); }));
        EXPECT_TRUE(Board(panel.get())->Icons().isEmpty());
    }
}

TEST_P(IconBoardTest, TheBackgroundPictureFromResFillsTheBoard)
{
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(QColor(250, 220, 0));
    ASSERT_TRUE(picture.save(folder.file(QStringLiteral("Res/back.png"))));
    auto panel = OpenBoardPanel([](CDlgFile &board) { SetDesignS(board, 5, QStringLiteral("back.png")); });
    CIconView *board = Board(panel.get());
    ASSERT_TRUE(board && board->Background().HasPicture());
    const QImage shown = board->grab().toImage();
    // Stretched over the client area, below and between the icons.
    EXPECT_EQ(QColor(shown.pixel(150, 200)), QColor(250, 220, 0));
    EXPECT_EQ(QColor(shown.pixel(290, 20)), QColor(250, 220, 0));
    // The icons are drawn over it as if the board showed through.
    CImgButton *button = board->Icons()[0];
    EXPECT_EQ(QColor(button->grab().toImage().pixel(1, 1)), QColor(250, 220, 0));
    grabToPng(panel.get(), QStringLiteral("icon_board_background_%1").arg(onPostgres() ? u"pg" : u"sqlite"));

    // A picture that is not there leaves the board's own colour.
    auto plain = OpenBoardPanel([](CDlgFile &board) { SetDesignS(board, 5, QStringLiteral("none.png")); });
    EXPECT_EQ(QColor(Board(plain.get())->grab().toImage().pixel(150, 200)), QColor(239, 216, 219));
}

// A refresh gives every icon a row of its own: by its key where the key singles
// out one icon, otherwise the n-th row of a key to the n-th icon of that key, so
// that an empty or shared key column moves no row onto another's icon.
TEST_P(IconBoardTest, ARefreshGivesEachIconItsOwnRow)
{
    const struct {
        const char *name;
        const char *keyColumn;
    } cases[] = {
        {"the pump and the valve share kind 1", "KIND"},
        {"no key column: every key is empty", ""},
        {"a key column the query lacks", "NOSUCH"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("update 设备 set TEMP=18.25 where ID=3"));
        exec(QStringLiteral("update 设备 set TEMP=20 where ID=2"));
        exec(QStringLiteral("update 设备 set TEMP=36.5 where ID=1"));
        auto panel = OpenBoardPanel([&](CDlgFile &board) {
            SetDesignS(board, 1, QStringLiteral("select ID,NAME,STATE,TEMP,KIND from 设备 order by ID"));
            SetDesignS(board, 11, QString::fromUtf8(c.keyColumn));
        });
        CIconView *board = Board(panel.get());
        ASSERT_TRUE(board && board->Icons().size() == 3);
        exec(QStringLiteral("update 设备 set TEMP=TEMP+1, STATE='stop'"));
        EXPECT_EQ(Command(board, CMD_RELOAD), 0);
        const QStringList names{QStringLiteral("一号泵"), QStringLiteral("O'Neil 阀"), QStringLiteral("三号泵")};
        const QStringList temperatures{QStringLiteral("37.50"), QStringLiteral("21.00"), QStringLiteral("19.25")};
        for (int i = 0; i < 3; ++i) {
            const CImgButton *icon = board->Icons()[i];
            EXPECT_EQ(icon->text(), names[i]) << i; // the caption is not refreshed
            EXPECT_EQ(icon->GetFieldValue(QStringLiteral("NAME")), names[i]) << i;
            EXPECT_DOUBLE_EQ(icon->GetFieldValue(QStringLiteral("TEMP")).toDouble(), temperatures[i].toDouble()) << i;
            EXPECT_EQ(icon->toolTip(), names[i] + QStringLiteral(": ") + temperatures[i] + QStringLiteral("度")) << i;
            EXPECT_GT(PixelsOf(board->Icons()[i], kStopColour), 200) << i;
        }
    }
    // A row whose key no icon bears takes no other row's icon, and a shared key's
    // row goes to its own place.
    auto panel = OpenBoardPanel([](CDlgFile &board) {
        SetDesignS(board, 1, QStringLiteral("select ID,NAME,STATE,TEMP,KIND from 设备 order by ID"));
        SetDesignS(board, 11, QStringLiteral("KIND"));
    });
    CIconView *board = Board(panel.get());
    ASSERT_TRUE(board && board->Icons().size() == 3);
    const QString pumpTemperature = board->Icons()[0]->GetFieldValue(QStringLiteral("TEMP"));
    exec(QStringLiteral("update 设备 set KIND=5, TEMP=99, NAME='改名' where ID=1"));
    exec(QStringLiteral("update 设备 set TEMP=50"));
    EXPECT_EQ(Command(board, CMD_RELOAD), 0);
    EXPECT_EQ(board->Icons()[0]->GetFieldValue(QStringLiteral("NAME")), QStringLiteral("一号泵"));
    EXPECT_EQ(board->Icons()[0]->GetFieldValue(QStringLiteral("TEMP")), pumpTemperature);
    EXPECT_EQ(board->Icons()[1]->GetFieldValue(QStringLiteral("NAME")), QStringLiteral("O'Neil 阀"));
    EXPECT_DOUBLE_EQ(board->Icons()[1]->GetFieldValue(QStringLiteral("TEMP")).toDouble(), 50.0);
    EXPECT_DOUBLE_EQ(board->Icons()[2]->GetFieldValue(QStringLiteral("TEMP")).toDouble(), 50.0);
}

VESK_DATABASE_TEST_SUITE(IconBoardTest);

} // namespace
} // namespace vesk::test
