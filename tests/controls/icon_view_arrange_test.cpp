// The icon board's arrangement mode: its menus, icons dragged and their places
// saved, kept after reopening and cleared, failed writes told, the background
// picture replaced.
#include "icon_view_fixture.h"

namespace vesk::test {
namespace {

// A user whose group may design, for the arrangement menus.
class DesignerSession {
public:
    explicit DesignerSession(int mayDesign)
    {
        SessionInfo session;
        session.Token = 7;
        session.UserName = QStringLiteral("管理员");
        session.GroupLevel = QStringLiteral("00");
        session.ParentLevel = QStringLiteral("0");
        session.MayDesign = mayDesign;
        SetCurrentSession(session);
    }
    ~DesignerSession() { SetCurrentSession(SessionInfo{}); }
};

// Chooses the action of the given text on the next pop-up menu, noting the texts it offered.
class MenuUser {
public:
    explicit MenuUser(const QString &choice)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, choice] {
            auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!popup)
                return;
            timer_.stop();
            for (QAction *action : popup->actions())
                offered << action->text();
            for (QAction *action : popup->actions())
                if (action->text() == choice)
                    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(action).center());
            if (QApplication::activePopupWidget() == popup)
                popup->close();
        });
        timer_.start(10);
    }
    QStringList offered;

private:
    QTimer timer_;
};

// A right click on the board's background, answered by choosing `choice`; the menu's texts.
QStringList RightClickBoard(CIconView *board, const QString &choice)
{
    MenuUser user(choice);
    QTest::mouseClick(board->Canvas(), Qt::RightButton, {}, QPoint(150, 200));
    return user.offered;
}

void DragButton(CImgButton *button, const QPoint &by)
{
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    const QPointF to = QPointF(5, 5) + by;
    QMouseEvent move(QEvent::MouseMove, to, button->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &move);
    QTest::mouseRelease(button, Qt::LeftButton, {}, to.toPoint());
}

QStringList StoredPositions()
{
    CSendData request;
    request.Command = RequestCommand::Query;
    request.SqlText = QStringLiteral("select POS from 设备 order by ID");
    CGetData reply;
    QStringList values;
    if (SubmitRequest(reply, request) == 1 && reply.Status == 1)
        ReadFirstColumnValues(reply.ResultXml, &values);
    return values;
}

TEST_P(IconBoardTest, ADraggedIconKeepsItsPlaceAfterReopeningAndAClearForgetsIt)
{
    DesignerSession designer(1);
    const auto design = [](CDlgFile &board) { SetDesignE(board, 0, 1); };
    auto panel = OpenBoardPanel(design);
    CIconView *board = Board(panel.get());
    ASSERT_TRUE(board && board->Icons().size() == 3);

    EXPECT_EQ(RightClickBoard(board, QStringLiteral("设计排列方案")), QStringList{QStringLiteral("设计排列方案")});
    ASSERT_TRUE(board->Arranging());
    for (const CImgButton *button : board->Icons())
        EXPECT_EQ(button->Arrange, 1);
    // The icon follows the mouse by exactly its movement.
    DragButton(board->Icons()[0], QPoint(37, 121));
    EXPECT_EQ(board->Icons()[0]->pos(), QPoint(47, 131));
    // Through the tracker: a press on the field where an icon stands.
    QTest::mousePress(board->Canvas(), Qt::LeftButton, {}, QPoint(100, 20));
    QMouseEvent move(QEvent::MouseMove, QPointF(130, 95), board->Canvas()->mapToGlobal(QPointF(130, 95)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(board->Canvas(), &move);
    QTest::mouseRelease(board->Canvas(), Qt::LeftButton, {}, QPoint(130, 95));
    EXPECT_EQ(board->Icons()[1]->geometry(), QRect(120, 85, 70, 70));

    // Every icon's place goes into the form save, also the one not moved; the
    // numeric keys stand bare.
    const QStringList golden = {
        QStringLiteral("<CONTENTS>"),
        QStringLiteral("<ITEM LIST=\"设备\" ID=\"0\" CTRLNAME=\"设备图\" SELFAUTOFIELD=\"\" AUTOFIELDREGULATION=\"\">"),
        QStringLiteral("<ROW STATUS=\"1\" KEYFIELD=\"ID\" KEYVAL=\"1\">"),
        QStringLiteral("<ITEM KEY=\"POS\">47|131</ITEM>"),
        QStringLiteral("</ROW>"),
        QStringLiteral("<ROW STATUS=\"1\" KEYFIELD=\"ID\" KEYVAL=\"2\">"),
        QStringLiteral("<ITEM KEY=\"POS\">120|85</ITEM>"),
        QStringLiteral("</ROW>"),
        QStringLiteral("<ROW STATUS=\"1\" KEYFIELD=\"ID\" KEYVAL=\"3\">"),
        QStringLiteral("<ITEM KEY=\"POS\">170|10</ITEM>"),
        QStringLiteral("</ROW>"),
        QStringLiteral("</ITEM>"),
        QStringLiteral("</CONTENTS>"),
        QString(),
    };
    QString keyColumn;
    EXPECT_TRUE(board->ArrangementKeyColumn(&keyColumn));
    EXPECT_EQ(keyColumn, QStringLiteral("ID"));
    EXPECT_EQ(board->ArrangementDocument(QStringLiteral("ID")), golden.join(QStringLiteral("\r\n")))
        << qPrintable(board->ArrangementDocument(QStringLiteral("ID")).toUtf8().toPercentEncoding("<>=\" /|"));
    EXPECT_EQ(RightClickBoard(board, QStringLiteral("保存方案")),
              (QStringList{QStringLiteral("保存方案"), QStringLiteral("清空方案"), QStringLiteral("更换背景"),
                           QStringLiteral("退出设计")}));
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_FALSE(board->Arranging());
    EXPECT_EQ(board->Icons()[0]->Arrange, 0);
    EXPECT_EQ(StoredPositions(), (QStringList{QStringLiteral("47|131"), QStringLiteral("120|85"), QStringLiteral("170|10")}));

    // Reopened, the icons stand where they were left.
    panel.reset();
    panel = OpenBoardPanel(design);
    board = Board(panel.get());
    ASSERT_TRUE(board && board->Icons().size() == 3);
    EXPECT_EQ(board->Icons()[0]->pos(), QPoint(47, 131));
    EXPECT_EQ(board->Icons()[1]->pos(), QPoint(120, 85));
    EXPECT_EQ(board->Icons()[2]->pos(), QPoint(170, 10));
    grabToPng(panel.get(), QStringLiteral("icon_board_arranged_%1").arg(onPostgres() ? u"pg" : u"sqlite"));

    // Cleared: the column is emptied, the icons stay until the next rebuild.
    RightClickBoard(board, QStringLiteral("设计排列方案"));
    RightClickBoard(board, QStringLiteral("清空方案"));
    EXPECT_FALSE(board->Arranging());
    EXPECT_EQ(StoredPositions(), (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(board->Icons()[0]->pos(), QPoint(47, 131));
    Command(board, CMD_REBUILD_ICONS);
    ASSERT_EQ(board->Icons().size(), 3);
    EXPECT_EQ(board->Icons()[0]->pos(), QPoint(10, 10));

    // Leaving without saving keeps nothing.
    RightClickBoard(board, QStringLiteral("设计排列方案"));
    DragButton(board->Icons()[2], QPoint(0, 100));
    RightClickBoard(board, QStringLiteral("退出设计"));
    EXPECT_FALSE(board->Arranging());
    EXPECT_EQ(board->Icons()[2]->Arrange, 0);
    EXPECT_EQ(StoredPositions(), (QStringList{QString(), QString(), QString()}));
}

TEST_P(IconBoardTest, TheMenusNeedTheDesignFlagAPositionColumnAndTheDesignRight)
{
    const struct {
        const char *name;
        int designEnabled;
        bool positionColumn;
        int mayDesign;
        QStringList menu;
    } cases[] = {
        {"all three", 1, true, 1, {QStringLiteral("设计排列方案")}},
        {"no design flag", 0, true, 1, {}},
        {"no position column", 1, false, 1, {}},
        {"no design right", 1, true, 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DesignerSession designer(c.mayDesign);
        auto panel = OpenBoardPanel([&](CDlgFile &board) {
            SetDesignE(board, 0, c.designEnabled);
            if (!c.positionColumn)
                SetDesignS(board, 9, QString());
        });
        CIconView *board = Board(panel.get());
        ASSERT_TRUE(board);
        EXPECT_EQ(RightClickBoard(board, QString()), c.menu);
        EXPECT_FALSE(board->Arranging());
        // Without a position column there is no arranging and no save.
        if (!c.positionColumn) {
            board->EnterArrangement();
            EXPECT_FALSE(board->Arranging());
            board->SaveArrangement();
            EXPECT_EQ(StoredPositions(), (QStringList{QString(), QString(), QString()}));
        }
    }
}

TEST_P(IconBoardTest, WritesTheDatabaseRefusesAreToldAndTextKeysAreLiterals)
{
    DesignerSession designer(1);
    // Rows without the table's own key: they are written by the key column.
    auto panel = OpenBoardPanel([](CDlgFile &board) {
        SetDesignE(board, 0, 1);
        SetDesignS(board, 1, QStringLiteral("select NAME,STATE,TEMP,POS from 设备 where Filter() order by ID"));
        SetDesignS(board, 11, QStringLiteral("NAME"));
    });
    CIconView *board = Board(panel.get());
    ASSERT_TRUE(board && board->Icons().size() == 3);
    // Keys of a text column are quoted: the valve's quote stays inside its literal.
    board->EnterArrangement();
    DragButton(board->Icons()[1], QPoint(10, 100));
    QString keyColumn;
    ASSERT_TRUE(board->ArrangementKeyColumn(&keyColumn));
    ASSERT_EQ(keyColumn, QStringLiteral("NAME"));
    EXPECT_TRUE(board->ArrangementDocument(QStringLiteral("NAME"))
                    .contains(QStringLiteral("KEYVAL=\"&apos;O&apos;&apos;Neil 阀&apos;\"")))
        << qPrintable(board->ArrangementDocument(QStringLiteral("NAME")));
    board->SaveArrangement();
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(StoredPositions(), (QStringList{QStringLiteral("10|10"), QStringLiteral("100|110"), QStringLiteral("170|10")}));

    // A table that is not there: both writes fail, and say so.
    board->PositionTable = QStringLiteral("无此表");
    board->EnterArrangement();
    board->SaveArrangement();
    ASSERT_EQ(boxes.count(), 1) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("排列方案保存失败"))) << qPrintable(boxes.texts()[0]);
    board->ClearArrangement();
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.texts()[1].startsWith(QStringLiteral("排列方案清空失败"))) << qPrintable(boxes.texts()[1]);
    EXPECT_EQ(StoredPositions(), (QStringList{QStringLiteral("10|10"), QStringLiteral("100|110"), QStringLiteral("170|10")}));
}

// Each icon's place goes to its own row: by the table's own key when the key
// column is one several rows share; where nothing tells the rows apart,
// nothing is written and the user is told.
TEST_P(IconBoardTest, ASavedArrangementWritesEachIconToItsOwnRow)
{
    DesignerSession designer(1);
    auto panel = OpenBoardPanel([](CDlgFile &board) {
        SetDesignE(board, 0, 1);
        SetDesignS(board, 1, QStringLiteral("select ID,NAME,STATE,KIND,POS from 设备 order by ID"));
        SetDesignS(board, 11, QStringLiteral("KIND")); // the pump and the valve share kind 1
    });
    CIconView *board = Board(panel.get());
    ASSERT_TRUE(board && board->Icons().size() == 3);
    RightClickBoard(board, QStringLiteral("设计排列方案"));
    DragButton(board->Icons()[0], QPoint(0, 100));
    DragButton(board->Icons()[1], QPoint(0, 150));
    RightClickBoard(board, QStringLiteral("保存方案"));
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_FALSE(board->Arranging());
    EXPECT_EQ(StoredPositions(), (QStringList{QStringLiteral("10|110"), QStringLiteral("90|160"), QStringLiteral("170|10")}));

    // Reopened, each icon stands at its own place.
    panel.reset();
    panel = OpenBoardPanel([](CDlgFile &board) {
        SetDesignE(board, 0, 1);
        SetDesignS(board, 1, QStringLiteral("select NAME,STATE,KIND,POS from 设备 order by ID"));
        SetDesignS(board, 11, QStringLiteral("KIND"));
    });
    board = Board(panel.get());
    ASSERT_TRUE(board && board->Icons().size() == 3);
    EXPECT_EQ(board->Icons()[0]->pos(), QPoint(10, 110));
    EXPECT_EQ(board->Icons()[1]->pos(), QPoint(90, 160));

    // These rows lack the table's key: the shared kind cannot tell the pump's
    // row from the valve's. Nothing is written, arranging goes on.
    RightClickBoard(board, QStringLiteral("设计排列方案"));
    DragButton(board->Icons()[1], QPoint(50, 0));
    RightClickBoard(board, QStringLiteral("保存方案"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts()[0], QStringLiteral("排列方案无法保存:有图标的KIND相同,无法各自写入自己的行"));
    EXPECT_TRUE(board->Arranging());
    EXPECT_EQ(StoredPositions(), (QStringList{QStringLiteral("10|110"), QStringLiteral("90|160"), QStringLiteral("170|10")}));
}

// A board joining each device to its row of places: the devices' key is no
// key of the places, so each icon's place goes to the row the designer's key
// column names, never to the place whose id equals the device's.
TEST_P(IconBoardTest, AJoinedBoardWritesByItsKeyColumn)
{
    exec(QStringLiteral("create table 位置(ID int primary key, DEVICE int, POS varchar(20))"));
    exec(QStringLiteral("insert into 位置 values(1, 2, '')"));
    exec(QStringLiteral("insert into 位置 values(2, 3, '')"));
    exec(QStringLiteral("insert into 位置 values(3, 1, '')"));
    DesignerSession designer(1);
    auto panel = OpenBoardPanel([](CDlgFile &board) {
        SetDesignE(board, 0, 1);
        SetDesignS(board, 1,
                   QStringLiteral("select d.ID,d.NAME,d.STATE,d.TEMP,p.DEVICE,p.POS from 设备 d join 位置 p on p.DEVICE=d.ID "
                                  "where Filter() order by d.ID"));
        SetDesignS(board, 10, QStringLiteral("位置"));
        SetDesignS(board, 11, QStringLiteral("DEVICE"));
    });
    CIconView *board = Board(panel.get());
    ASSERT_TRUE(board && board->Icons().size() == 3);
    QString keyColumn;
    ASSERT_TRUE(board->ArrangementKeyColumn(&keyColumn));
    EXPECT_EQ(keyColumn, QStringLiteral("DEVICE"));
    RightClickBoard(board, QStringLiteral("设计排列方案"));
    DragButton(board->Icons()[0], QPoint(0, 100));
    RightClickBoard(board, QStringLiteral("保存方案"));
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
    CSendData request;
    request.Command = RequestCommand::Query;
    request.SqlText = QStringLiteral("select POS from 位置 order by DEVICE");
    CGetData reply;
    QStringList places;
    ASSERT_EQ(SubmitRequest(reply, request), 1);
    ReadFirstColumnValues(reply.ResultXml, &places);
    EXPECT_EQ(places, (QStringList{QStringLiteral("10|110"), QStringLiteral("90|10"), QStringLiteral("170|10")}));
}

TEST_P(IconBoardTest, ANewBackgroundReplacesTheBoardsPictureFile)
{
    const auto picture = [&](const QString &relative, const QColor &colour) {
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(folder.file(relative), "PNG"));
        return folder.file(relative);
    };
    picture(QStringLiteral("Res/back.png"), QColor(250, 220, 0));
    const QString chosen = picture(QStringLiteral("new.jpg.png"), QColor(0, 120, 255));
    QString answer = chosen;
    QString filter;
    const auto previous = platform::setFileDialogHandler([&](const platform::FileDialogRequest &request) {
        filter = request.filter;
        return answer;
    });
    DesignerSession designer(1);
    auto panel = OpenBoardPanel([](CDlgFile &board) {
        SetDesignE(board, 0, 1);
        SetDesignS(board, 5, QStringLiteral("back.png"));
    });
    CIconView *board = Board(panel.get());
    ASSERT_TRUE(board);
    EXPECT_EQ(QColor(board->grab().toImage().pixel(150, 200)), QColor(250, 220, 0));

    RightClickBoard(board, QStringLiteral("设计排列方案"));
    RightClickBoard(board, QStringLiteral("更换背景"));
    EXPECT_EQ(filter, QStringLiteral("jpg Files (*.jpg)|*.jpg|BMP Files (*.bmp)|*.bmp|All Files (*.*)|*.*||"));
    EXPECT_EQ(QColor(board->grab().toImage().pixel(150, 200)), QColor(0, 120, 255));
    // The icons show the new picture through them.
    EXPECT_EQ(QColor(board->Icons()[0]->grab().toImage().pixel(1, 1)), QColor(0, 120, 255));
    QFile copied(folder.file(QStringLiteral("Res/back.png")));
    QFile source(chosen);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), source.readAll());
    EXPECT_TRUE(board->Arranging()) << "the background does not end arranging";
    grabToPng(panel.get(), QStringLiteral("icon_board_new_background_%1").arg(onPostgres() ? u"pg" : u"sqlite"));

    // A chosen file that cannot be read, or a board without a background file:
    // the old picture stays.
    answer = folder.file(QStringLiteral("missing.jpg"));
    board->ChangeBackground();
    EXPECT_EQ(QColor(board->grab().toImage().pixel(150, 200)), QColor(0, 120, 255));
    answer = chosen;
    board->BackgroundImage.clear();
    board->ChangeBackground();
    EXPECT_EQ(QColor(board->grab().toImage().pixel(150, 200)), QColor(0, 120, 255));
    EXPECT_EQ(QDir(folder.file(QStringLiteral("Res"))).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 4)
        << "the three icons and the background; no half copies";
    platform::setFileDialogHandler(previous);
}

} // namespace
} // namespace vesk::test
