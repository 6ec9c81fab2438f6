// A row edited in the grid's edit window stores what its user changed and
// nothing else, on both engines, row by row and saved all at once: a timestamp
// the grid shows as a date (which a date-and-time field shows at midnight and a
// time field without its day), and a number with more decimals than the program
// shows (which a number field rounds), stay as stored when the user changes
// another field; a value the user types is stored as typed; and a second user
// who changes yet another field of the row is neither refused nor undoes the
// first user's change.
#include "grid_binding_fixture.h"
#include "network_order_fixture.h"

#include "controls/date_time_ctrl_ch.h"

#include <QDateTimeEdit>
#include <QLineEdit>

namespace vesk::test {
namespace {

constexpr int kCardPanelNode = 150;
constexpr int kCardWindowNode = 151;

// The grid of the cards: 单价 shown with three decimals, 建档 and 时刻 as dates.
std::unique_ptr<CDlgFile> CardPanel(bool uniteSave)
{
    auto root = PanelDesign(QSize(640, 360), QStringLiteral("档案"), QStringLiteral("档案面板"), 2);
    CDlgFile &grid = AddControl(*root, 8, {10, 10, 620, 300}, QStringLiteral("档案表"));
    grid.String(2) = QStringLiteral("select * from 档案 order by ID");
    grid.String(3) = QStringLiteral("档案");
    grid.String(4) = QStringLiteral("ID");
    grid.String(10) = QStringLiteral("档案窗-%1").arg(kCardWindowNode);
    grid.String(26) = QStringLiteral("更新失败");
    grid.String(25) = QStringLiteral("更新成功");
    grid.String(27) = QStringLiteral("<Contents><ITEM PRECISION=\"3\">单价</ITEM></Contents>");
    grid.Trailing(6) = uniteSave ? 1 : 0;
    return root;
}

// The edit window: plain fields for the texts, a date-and-time field for 建档, a
// time field for 时刻 and a number field for 单价.
std::unique_ptr<CDlgFile> CardWindow()
{
    auto root = PanelDesign(QSize(360, 260), QStringLiteral("档案窗"), QStringLiteral("档案窗"), 1);
    AddControl(*root, 3, {90, 10, 220, 22}, QStringLiteral("品名"));
    AddControl(*root, 3, {90, 40, 220, 22}, QStringLiteral("电话"));
    CDlgFile &created = AddControl(*root, 7, {90, 70, 220, 22}, QStringLiteral("建档"));
    created.Integer(6) = CDateTimeCtrlCh::FormatDateTime;
    CDlgFile &time = AddControl(*root, 7, {90, 100, 220, 22}, QStringLiteral("时刻"));
    time.Integer(6) = CDateTimeCtrlCh::FormatTime;
    CDlgFile &price = AddControl(*root, 3, {90, 130, 220, 22}, QStringLiteral("单价"));
    price.Integer(6) = 1; // numbers only
    AddCommandButton(*root, {130, 200, 80, 28}, QStringLiteral("确定"), CMD_OK);
    return root;
}

class GridEditWindowTest : public GridBindingFixture {
protected:
    void SetUp() override
    {
        GridBindingFixture::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(UseSoftPrecision(2));
        exec(pick("create table 档案(ID integer primary key,品名 varchar(50),电话 varchar(30),建档 datetime,"
                  "时刻 datetime,单价 numeric(12,3))",
                  "create table 档案(ID integer primary key,品名 varchar(50),电话 varchar(30),建档 timestamp,"
                  "时刻 timestamp,单价 numeric(12,3))"));
        exec(QStringLiteral("insert into 档案 values(1,'品1','010-1','2025-11-02 10:00:00','2025-11-02 08:30:15',1.555)"));
        exec(QStringLiteral("insert into 档案 values(2,'品2','010-2','2025-10-01 09:15:00','2025-10-01 17:45:20',2.125)"));
    }

    void StoreCardPanels(bool uniteSave)
    {
        exec(QStringLiteral("delete from model where ID in (%1,%2)").arg(kCardPanelNode).arg(kCardWindowNode));
        const auto panel = CardPanel(uniteSave);
        StorePanel(db, ModelNodeRow{kCardPanelNode, 0, QStringLiteral("档案"), 2, 1}, panel.get());
        const auto window = CardWindow();
        StorePanel(db, ModelNodeRow{kCardWindowNode, 0, QStringLiteral("档案窗"), 2, 1}, window.get());
    }

    std::unique_ptr<CMyLog> OpenedCards()
    {
        auto dialog = std::make_unique<CMyLog>();
        dialog->SetNodeID(kCardPanelNode);
        dialog->OnInitDialog();
        EXPECT_TRUE(waitUntil([&] { return CardGrid(*dialog).GetRowCount() == 3 && CardGrid(*dialog).LoadBusy == 0; }));
        return dialog;
    }

    static CGridCtrl &CardGrid(CMyLog &dialog)
    {
        auto *grid = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("档案表")));
        EXPECT_NE(grid, nullptr);
        return *grid;
    }

    QString EditCard(CMyLog &dialog, int key, const std::function<void(CMyLog &)> &user)
    {
        return EditInWindow(CardGrid(dialog), key, user);
    }

    QString Card(int id, const char *column)
    {
        return ValueOf(QStringLiteral("select %1 from 档案 where ID=%2").arg(QString::fromUtf8(column)).arg(id));
    }
};
VESK_DATABASE_TEST_SUITE(GridEditWindowTest);

// The user types into a field of the window, as at the keyboard.
void TypeInto(CMyLog &panel, const char *field, const QString &text)
{
    auto *edit = qobject_cast<QLineEdit *>(PanelControl(panel, QString::fromUtf8(field)));
    ASSERT_NE(edit, nullptr) << field;
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

TEST_P(GridEditWindowTest, TheEditWindowWritesBackOnlyWhatTheUserChanged)
{
    for (const bool uniteSave : {false, true}) {
        SCOPED_TRACE(uniteSave ? "saved all at once" : "saved row by row");
        StoreCardPanels(uniteSave);
        const QString saved = uniteSave ? QStringLiteral("保存成功!") : QStringLiteral("更新成功");
        exec(QStringLiteral("update 档案 set 电话='010-1',品名='品1',单价=1.555 where ID=1"));
        const auto a = OpenedCards();
        const auto b = OpenedCards();
        CGridCtrl &grid = CardGrid(*a);
        const int row = grid.FindRowByKey(QStringLiteral("1"));
        ASSERT_GT(row, 0);
        EXPECT_EQ(grid.GetTextByHeader(QStringLiteral("建档"), row), QStringLiteral("2025-11-02"));
        EXPECT_EQ(grid.GetTextByHeader(QStringLiteral("单价"), row), QStringLiteral("1.555"));

        // A changes only the telephone; the window shows what it shows of the rest.
        QStringList shown;
        EXPECT_EQ(EditCard(*a, 1,
                           [&](CMyLog &panel) {
                               for (const char *field : {"建档", "时刻", "单价"})
                                   shown << panel.GetControlValue(QString::fromUtf8(field));
                               panel.SetControlValue(QStringLiteral("电话"), QStringLiteral("020-9"));
                           }),
                  saved);
        // Each field shows the value as stored, in its own format (before, the
        // window was given the grid's text: the date-and-time field showed
        // midnight and the time field "00:00:00").
        EXPECT_EQ(shown, (QStringList{"2025-11-02 10:00:00", "08:30:15", "1.56"}));
        EXPECT_EQ(Card(1, "电话"), QStringLiteral("020-9"));
        EXPECT_EQ(Card(1, "建档"), QStringLiteral("2025-11-02 10:00:00"));
        EXPECT_EQ(Card(1, "时刻"), QStringLiteral("2025-11-02 08:30:15"));
        EXPECT_DOUBLE_EQ(Card(1, "单价").toDouble(), 1.555);

        // B, who read the row before, changes only the name: nothing of A's is
        // undone, and the fields neither touched are no change of another user's.
        EXPECT_EQ(EditCard(*b, 1, [](CMyLog &panel) { panel.SetControlValue(QStringLiteral("品名"), QStringLiteral("乙改")); }),
                  saved);
        EXPECT_EQ(Card(1, "品名"), QStringLiteral("乙改"));
        EXPECT_EQ(Card(1, "电话"), QStringLiteral("020-9"));
        EXPECT_EQ(Card(1, "建档"), QStringLiteral("2025-11-02 10:00:00"));
        EXPECT_DOUBLE_EQ(Card(1, "单价").toDouble(), 1.555);

        // Typed values are stored as typed: more decimals than the field shows, a
        // new time of day.
        EXPECT_EQ(EditCard(*a, 2,
                           [](CMyLog &panel) {
                               TypeInto(panel, "单价", QStringLiteral("7.125"));
                               panel.SetControlValue(QStringLiteral("建档"), QStringLiteral("2025-12-24 18:30:00"));
                           }),
                  saved);
        EXPECT_DOUBLE_EQ(Card(2, "单价").toDouble(), 7.125);
        EXPECT_EQ(Card(2, "建档"), QStringLiteral("2025-12-24 18:30:00"));
        EXPECT_EQ(Card(2, "时刻"), QStringLiteral("2025-10-01 17:45:20"));
        exec(QStringLiteral("update 档案 set 单价=2.125,建档='2025-10-01 09:15:00' where ID=2"));

        // A user who changes only the day keeps the time of day.
        const auto anotherDay = [](CMyLog &panel) {
            auto *field = qobject_cast<QDateTimeEdit *>(PanelControl(panel, QStringLiteral("建档")));
            ASSERT_NE(field, nullptr);
            field->setDate(QDate(2025, 11, 5));
        };
        EXPECT_EQ(EditCard(*a, 1, anotherDay), saved);
        EXPECT_EQ(Card(1, "建档"), QStringLiteral("2025-11-05 10:00:00"));
        exec(QStringLiteral("update 档案 set 建档='2025-11-02 10:00:00' where ID=1"));
    }
}

// A window whose fields have names that are no XML names ("1月", "单价(元)")
// hands its values back whole: its values document stays readable, and every value
// the user changed is stored.
TEST_P(GridEditWindowTest, FieldsWhoseNamesAreNoXmlNamesAreWrittenBack)
{
    exec(QStringLiteral("create table 月报(ID integer primary key,\"单价(元)\" varchar(20),备注 varchar(50))"));
    exec(QStringLiteral("insert into 月报 values(1,'1.5','原')"));
    auto panel = PanelDesign(QSize(640, 360), QStringLiteral("月报"), QStringLiteral("月报面板"), 2);
    CDlgFile &grid = AddControl(*panel, 8, {10, 10, 620, 300}, QStringLiteral("月报表"));
    grid.String(2) = QStringLiteral("select * from 月报 order by ID");
    grid.String(3) = QStringLiteral("月报");
    grid.String(4) = QStringLiteral("ID");
    grid.String(10) = QStringLiteral("月报窗-%1").arg(kCardWindowNode);
    grid.String(26) = QStringLiteral("更新失败");
    grid.String(25) = QStringLiteral("更新成功");
    StorePanel(db, ModelNodeRow{kCardPanelNode, 0, QStringLiteral("月报"), 2, 1}, panel.get());
    // "1月" is a field of the window alone, a note for its user.
    auto window = PanelDesign(QSize(360, 200), QStringLiteral("月报窗"), QStringLiteral("月报窗"), 1);
    AddControl(*window, 3, {90, 10, 220, 22}, QStringLiteral("1月"));
    AddControl(*window, 3, {90, 40, 220, 22}, QStringLiteral("单价(元)"));
    AddControl(*window, 3, {90, 70, 220, 22}, QStringLiteral("备注"));
    AddCommandButton(*window, {130, 150, 80, 28}, QStringLiteral("确定"), CMD_OK);
    StorePanel(db, ModelNodeRow{kCardWindowNode, 0, QStringLiteral("月报窗"), 2, 1}, window.get());

    CMyLog dialog;
    dialog.SetNodeID(kCardPanelNode);
    dialog.OnInitDialog();
    auto *shown = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("月报表")));
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(waitUntil([&] { return shown->GetRowCount() == 2 && shown->LoadBusy == 0; }));
    QString given;
    EXPECT_EQ(EditInWindow(*shown, 1,
                           [&](CMyLog &edit) {
                               given = edit.GetControlValue(QStringLiteral("单价(元)"));
                               edit.SetControlValue(QStringLiteral("1月"), QStringLiteral("一月 <新>"));
                               edit.SetControlValue(QStringLiteral("单价(元)"), QStringLiteral("2.5"));
                               edit.SetControlValue(QStringLiteral("备注"), QStringLiteral("改"));
                           }),
              QStringLiteral("更新成功"));
    EXPECT_EQ(given, QStringLiteral("1.5"));
    EXPECT_EQ(ValueOf(QStringLiteral("select \"单价(元)\" from 月报 where ID=1")), QStringLiteral("2.5"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 备注 from 月报 where ID=1")), QStringLiteral("改"));
    EXPECT_EQ(shown->GetTextByHeader(QStringLiteral("备注"), shown->FindRowByKey(QStringLiteral("1"))),
              QStringLiteral("改"));
}

// Before, an action button's statement and the answers to codes 31 and 28 took
// the grid's text: a timestamp shown as a date went as its day at midnight.
TEST_P(GridEditWindowTest, StatementsAndOtherControlsGetTheValuesAsStored)
{
    StoreCardPanels(false);
    const auto dialog = OpenedCards();
    CGridCtrl &grid = CardGrid(*dialog);
    const int row = grid.FindRowByKey(QStringLiteral("1"));
    ASSERT_GT(row, 0);
    grid.SetFocusCell(row, 1);
    EXPECT_EQ(grid.GetTextByHeader(QStringLiteral("时刻"), row), QStringLiteral("2025-11-02"));

    ControlCommandRecord get;
    get.part = QStringLiteral("时刻");
    EXPECT_EQ(SendDataChange(&grid, CMD_GET_VALUE, &get), 1);
    EXPECT_EQ(get.value, QStringLiteral("2025-11-02 08:30:15"));

    ControlCommandRecord master;
    master.part = QStringLiteral("时刻=开始;单价=价");
    EXPECT_EQ(SendDataChange(&grid, CMD_COLLECT_VALUES, &master), 1);
    QList<QPair<QString, QString>> items;
    ASSERT_TRUE(ReadKeyedItems(master.value, QStringLiteral("KEY"), &items));
    EXPECT_EQ(items, (QList<QPair<QString, QString>>{{"开始", "2025-11-02 08:30:15"}, {"价", "1.555"}}));

    grid.Operations = ReadGridOperations(
        QStringLiteral("<Contents><ITEM><IMAGENUM>0</IMAGENUM><IMAGETIP>记下</IMAGETIP><SQL>%1</SQL></ITEM></Contents>")
            .arg(QStringLiteral("update 档案 set 电话='?时刻',品名='?建档' where ID=?ID").toHtmlEscaped()));
    EXPECT_EQ(grid.RunOperation(0, row), 1);
    EXPECT_EQ(Card(1, "电话"), QStringLiteral("2025-11-02 08:30:15"));
    EXPECT_EQ(Card(1, "品名"), QStringLiteral("2025-11-02 10:00:00"));
}

// A network client on the server's database: the edit window shows the stored
// time of day, and a change of the day alone keeps it.
class NetworkGridEditWindowTest : public NetworkOrderTest {};

TEST_P(NetworkGridEditWindowTest, TheEditWindowKeepsTheTimeOfDayThroughTheServer)
{
    const bool postgres = GetParam() == platform::db::Engine::Postgres;
    exec(QStringLiteral("create table 档案(ID integer primary key,品名 varchar(50),电话 varchar(30),建档 %1,"
                        "时刻 %1,单价 numeric(12,3))")
             .arg(postgres ? "timestamp" : "datetime"));
    exec(QStringLiteral("insert into 档案 values(1,'品1','010-1','2025-11-02 10:00:00','2025-11-02 08:30:15',1.555)"));
    const auto panel = CardPanel(false);
    const auto window = CardWindow();
    ASSERT_NO_FATAL_FAILURE(StoreAndConnect({{kCardPanelNode, QStringLiteral("档案"), panel.get()},
                                             {kCardWindowNode, QStringLiteral("档案窗"), window.get()}}));
    CMyLog dialog;
    dialog.SetNodeID(kCardPanelNode);
    dialog.OnInitDialog();
    auto *grid = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("档案表")));
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(waitUntil([&] { return grid->GetRowCount() == 2 && grid->LoadBusy == 0; }));
    QString shown;
    PanelUser user([&](CMyLog &panel) {
        shown = panel.GetControlValue(QStringLiteral("建档"));
        auto *field = qobject_cast<QDateTimeEdit *>(PanelControl(panel, QStringLiteral("建档")));
        ASSERT_NE(field, nullptr);
        field->setDate(QDate(2025, 11, 5));
        EXPECT_TRUE(PressOk(panel));
    });
    grid->SetFocusCell(1, 1);
    ControlCommandRecord record;
    EXPECT_EQ(SendDataChange(grid, CMD_EDIT, &record), 1);
    ASSERT_TRUE(waitUntil([&] { return boxes.count() > 0; }));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("更新成功")});
    EXPECT_EQ(shown, QStringLiteral("2025-11-02 10:00:00"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 建档 from 档案 where ID=1")), QStringLiteral("2025-11-05 10:00:00"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 时刻 from 档案 where ID=1")), QStringLiteral("2025-11-02 08:30:15"));
}

VESK_SERVER_TEST_SUITE(NetworkGridEditWindowTest);

} // namespace
} // namespace vesk::test
