// A network client's controls that fill themselves from the application server:
// a fill asked for while another is on its way goes once that one is in, and a
// control ends with the latest answer only; what clears a control meanwhile drops
// the answer still out. The relay holds the first reply back while the second is
// asked for, so the order is certain.
#include "control_test_support.h"
#include "server/server_fixture.h"

#include "support/assist_pages.h"
#include "support/event_wait.h"
#include "support/reply_relay.h"

#include "controls/check_list_box_ch.h"
#include "controls/dt_html_view.h"
#include "controls/icon_view.h"
#include "controls/list_box_ch.h"
#include "controls/register_controls.h"
#include "controls/tree_ctrl_ch.h"
#include "runtime/control_type_code.h"
#include "runtime/my_log.h"
#include "runtime/panel_engine.h"

#include "core/request_workers.h"
#include "data/ado_connection.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>

namespace vesk::test {
namespace {

constexpr int kAddressNode = 502;

class ReplyOrderTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        QGuiApplication::setQuitOnLastWindowClosed(false);
        RegisterPanelEngine();
        RegisterControls();
        exec(QStringLiteral("create table 城市(ID int primary key, 上级ID int, 省 varchar(20), 名称 varchar(20))"));
        QStringList rows;
        for (const char *row : {"1,0,'河北','石家庄'", "2,0,'河北','保定'", "3,0,'广东','广州'", "4,0,'广东','深圳'",
                                "5,0,'广东','珠海'"})
            rows << QStringLiteral("insert into 城市 values(%1)").arg(QString::fromUtf8(row));
        exec(rows.join(QStringLiteral("\r\ngo\r\n")));

        auto root = PanelDesign(QSize(500, 400), QStringLiteral("地址"), QStringLiteral("地址面板"), 0);
        AddControl(*root, CONTROL_EDIT, {10, 10, 120, 22}, QStringLiteral("省"));
        const QString cities = QStringLiteral("select 名称 from 城市 where 省='?省' order by ID");
        AddControl(*root, CONTROL_DROPDOWN, {10, 40, 120, 88}, QStringLiteral("市"), cities);
        // A list-only drop-down of the same cities, its first option the default.
        CDlgFile &town = AddControl(*root, CONTROL_DROPDOWN, {10, 320, 120, 88}, QStringLiteral("城"), cities);
        SlotI(town, 5) = CListBoxCh::TypeListOnly;
        SlotS(town, 3) = QStringLiteral("@0");
        AddControl(*root, CONTROL_CHECKLIST, {140, 10, 120, 100}, QStringLiteral("区"), cities);
        CDlgFile &tree = AddControl(*root, CONTROL_TREE, {270, 10, 220, 300}, QStringLiteral("城市树"));
        const QStringList strings = {QStringLiteral("select ID,上级ID,名称 from 城市 order by ID"), QStringLiteral("城市"),
                                     QStringLiteral("全部"), QStringLiteral("ID"), QStringLiteral("上级ID"),
                                     QStringLiteral("名称")};
        for (int i = 0; i < strings.size(); ++i)
            tree.String(i + 2) = strings[i];
        CADOConnection db;
        ASSERT_TRUE(db.Open(database->connectionString())) << qPrintable(db.GetLastErrorText());
        ASSERT_NO_FATAL_FAILURE(
            StorePanel(db, ModelNodeRow{kAddressNode, 0, QStringLiteral("地址"), 2, 1}, root.get()));
        ASSERT_NO_FATAL_FAILURE(startServer());
        ASSERT_NO_FATAL_FAILURE(logIn());
    }

    void TearDown() override
    {
        // The replies still out reach no window of a finished test.
        if (relay)
            relay->Release();
        waitUntil([] { return RequestWorkerCount() == 0; });
        relay.reset();
        ServerTest::TearDown();
    }

    // The panel, once the fills it asked for when it opened are in; from then on
    // the client talks to the server through the relay.
    void Open(CMyLog &host)
    {
        host.SetNodeID(kAddressNode);
        ASSERT_TRUE(host.LoadPanel());
        ASSERT_TRUE(waitUntil([] { return RequestWorkerCount() == 0; }));
        relay = std::make_unique<ReplyRelay>(serverPort);
        ASSERT_NE(relay->port(), 0);
        serverPort = relay->port();
        useNetwork();
    }

    template <typename T>
    static T *Control(CMyLog &host, const QString &name)
    {
        for (const KeyValueItem &item : host.Controls)
            if (item.Name == name)
                return dynamic_cast<T *>(item.Value.data());
        return nullptr;
    }

    // `first` goes out and its reply is held; meanwhile `second` is asked for, which
    // goes once the first is in.
    void InThatOrder(const std::function<void()> &first, const std::function<void()> &second,
                     const std::function<bool()> &secondShown)
    {
        WhileHeld(first, [&] {
            relay->Release();
            second();
        });
        ASSERT_TRUE(waitUntil(secondShown));
    }
    // `first` goes out and its reply is held while `meanwhile` runs, which releases it.
    void WhileHeld(const std::function<void()> &first, const std::function<void()> &meanwhile)
    {
        bool ran = false;
        relay->HoldNext();
        relay->WhileHeld([&](int) {
            ran = true;
            meanwhile();
        });
        first();
        ASSERT_TRUE(waitUntil([&] { return ran; }));
        ASSERT_TRUE(waitUntil([] { return RequestWorkerCount() == 0; }));
        relay->WhileHeld({});
    }

    std::unique_ptr<ReplyRelay> relay;
};

QStringList OptionsOf(const QComboBox &list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.itemText(i);
    return texts;
}

QStringList ItemsOf(const QListWidget &list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

// Before, the drop-down and the check list appended whatever reply came: the
// cities of the province chosen first were offered beside those chosen last.
TEST_P(ReplyOrderTest, ACascadingListOffersTheOptionsOfTheProvinceChosenLast)
{
    CMyLog host;
    ASSERT_NO_FATAL_FAILURE(Open(host));
    auto *cities = Control<CListBoxCh>(host, QStringLiteral("市"));
    auto *districts = Control<CCheckListBoxCh>(host, QStringLiteral("区"));
    ASSERT_TRUE(cities && districts);
    const QStringList guangdong{QStringLiteral("广州"), QStringLiteral("深圳"), QStringLiteral("珠海")};
    const auto choose = [&](const QString &province, QWidget *list) {
        host.SetControlValue(QStringLiteral("省"), province);
        ControlCommandRecord record;
        SendDataChange(list, CMD_RELOAD, &record);
    };
    ASSERT_NO_FATAL_FAILURE(InThatOrder([&] { choose(QStringLiteral("河北"), cities); },
                                        [&] { choose(QStringLiteral("广东"), cities); },
                                        [&] { return cities->count() == 3; }));
    EXPECT_EQ(OptionsOf(*cities), guangdong);

    ASSERT_NO_FATAL_FAILURE(InThatOrder([&] { choose(QStringLiteral("河北"), districts); },
                                        [&] { choose(QStringLiteral("广东"), districts); },
                                        [&] { return districts->count() == 3; }));
    EXPECT_EQ(ItemsOf(*districts), guangdong);

    // Options a command puts in place drop a fill still out.
    ASSERT_NO_FATAL_FAILURE(WhileHeld([&] { choose(QStringLiteral("河北"), cities); },
                                      [&] {
                                          ControlCommandRecord replace;
                                          replace.value = QStringLiteral("<Contents><ITEM>自填</ITEM></Contents>");
                                          EXPECT_EQ(SendDataChange(cities, CMD_REPLACE_ITEMS, &replace), 1);
                                          relay->Release();
                                      }));
    EXPECT_EQ(OptionsOf(*cities), QStringList{QStringLiteral("自填")});
}

// A value set while the list's options travel stays the list's value, and its
// option is chosen when they come; reloaded, or given other options by a
// command, the list keeps the value too, a list-only one and an editable one
// whose value is a chosen option alike. Before, the default option took the
// place of a value set while the options travelled, and a reload emptied the
// value: the next save wrote the default (广州 for 珠海) or nothing.
TEST_P(ReplyOrderTest, ADropDownKeepsItsValueWhileItsOptionsReload)
{
    CMyLog host;
    ASSERT_NO_FATAL_FAILURE(Open(host));
    auto *town = Control<CListBoxCh>(host, QStringLiteral("城"));
    auto *city = Control<CListBoxCh>(host, QStringLiteral("市"));
    ASSERT_TRUE(town && city);
    ControlCommandRecord reload;
    host.SetControlValue(QStringLiteral("省"), QStringLiteral("广东"));

    // The value comes from the program while the options are held on their way.
    ASSERT_NO_FATAL_FAILURE(WhileHeld([&] { SendDataChange(town, CMD_RELOAD, &reload); },
                                      [&] {
                                          host.SetControlValue(QStringLiteral("城"), QStringLiteral("珠海"));
                                          EXPECT_EQ(host.GetControlValue(QStringLiteral("城")),
                                                    QStringLiteral("珠海"));
                                          relay->Release();
                                      }));
    ASSERT_EQ(town->count(), 3);
    EXPECT_EQ(host.GetControlValue(QStringLiteral("城")), QStringLiteral("珠海"));
    EXPECT_EQ(town->currentText(), QStringLiteral("珠海"));

    // Reloaded: the value stays and is chosen again.
    SendDataChange(town, CMD_RELOAD, &reload);
    EXPECT_EQ(host.GetControlValue(QStringLiteral("城")), QStringLiteral("珠海"));
    ASSERT_TRUE(waitUntil([&] { return RequestWorkerCount() == 0 && town->count() == 3; }));
    EXPECT_EQ(host.GetControlValue(QStringLiteral("城")), QStringLiteral("珠海"));
    EXPECT_EQ(town->currentText(), QStringLiteral("珠海"));

    // Options a command puts in place (code 30) keep it, with or without its option.
    ControlCommandRecord replace;
    replace.value = QStringLiteral("<Contents><ITEM>广州</ITEM><ITEM>珠海</ITEM></Contents>");
    EXPECT_EQ(SendDataChange(town, CMD_REPLACE_ITEMS, &replace), 1);
    EXPECT_EQ(town->currentText(), QStringLiteral("珠海"));
    replace.value = QStringLiteral("<Contents><ITEM>广州</ITEM></Contents>");
    EXPECT_EQ(SendDataChange(town, CMD_REPLACE_ITEMS, &replace), 1);
    EXPECT_EQ(host.GetControlValue(QStringLiteral("城")), QStringLiteral("珠海"));

    // The editable list: the option the user chose stays its value through a reload.
    SendDataChange(city, CMD_RELOAD, &reload);
    ASSERT_TRUE(waitUntil([&] { return RequestWorkerCount() == 0 && city->count() == 3; }));
    city->setCurrentIndex(1);
    emit city->activated(1);
    EXPECT_EQ(host.GetControlValue(QStringLiteral("市")), QStringLiteral("深圳"));
    SendDataChange(city, CMD_RELOAD, &reload);
    EXPECT_EQ(host.GetControlValue(QStringLiteral("市")), QStringLiteral("深圳"));
    ASSERT_TRUE(waitUntil([&] { return RequestWorkerCount() == 0 && city->count() == 3; }));
    EXPECT_EQ(host.GetControlValue(QStringLiteral("市")), QStringLiteral("深圳"));
}

// Before, a board rebuilt twice showed every icon twice, and a tree loaded twice
// showed the nodes of the first load when its reply came last.
TEST_P(ReplyOrderTest, ABoardAndATreeLoadedTwiceShowTheLatestLoad)
{
    CMyLog host;
    ASSERT_NO_FATAL_FAILURE(Open(host));
    CIconView *board = CreateIconView(QRect(10, 140, 250, 250), &host);
    board->SourceSql = QStringLiteral("select ID,名称 from 城市 where 省='广东' order by ID");
    board->CaptionColumn = QStringLiteral("名称");
    board->KeyColumn = QStringLiteral("ID");
    board->CellWidth = 60;
    board->CellHeight = 40;
    ControlCommandRecord record;
    ASSERT_NO_FATAL_FAILURE(InThatOrder([&] { SendDataChange(board, CMD_REBUILD_ICONS, &record); },
                                        [&] { SendDataChange(board, CMD_REBUILD_ICONS, &record); },
                                        [&] { return !board->Icons().isEmpty(); }));
    QStringList captions;
    for (const CImgButton *icon : board->Icons())
        captions << icon->Caption;
    EXPECT_EQ(captions, (QStringList{QStringLiteral("广州"), QStringLiteral("深圳"), QStringLiteral("珠海")}));

    auto *tree = Control<CTreeCtrlCh>(host, QStringLiteral("城市树"));
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->Nodes.size(), 5);
    // Another user adds a city between the two loads.
    ASSERT_NO_FATAL_FAILURE(InThatOrder([&] { tree->LoadTree(QString()); },
                                        [&] {
                                            exec(QStringLiteral("insert into 城市 values(6,0,'广东','佛山')"));
                                            tree->LoadTree(QString());
                                        },
                                        [&] { return tree->Nodes.size() == 6; }));
    EXPECT_EQ(tree->Nodes.size(), 6);
    EXPECT_NE(tree->ItemOfKey(QStringLiteral("6")), nullptr);
}

// Before, a marker asked for before the map's markers were removed was drawn
// when its reply came after the removal.
TEST_P(ReplyOrderTest, AMarkerAskedForBeforeTheMarkersWereRemovedIsNotDrawn)
{
    ASSERT_TRUE(LayAssistPages(folder.path()));
    exec(QStringLiteral("create table 车辆(ID int primary key, 车号 varchar(20), 说明 varchar(60), 位置 varchar(40))"));
    exec(QStringLiteral("insert into 车辆 values(1, '京A1', '第一辆', '116.35,39.93')"));
    CMyLog host;
    ASSERT_NO_FATAL_FAILURE(Open(host));
    RecordingParent parent;
    CDlgFile design;
    SlotS(design, 0) = QStringLiteral("地图");
    SlotS(design, 3) = QStringLiteral("select 车号,说明,位置 from 车辆 where 车号='?车号' order by ID");
    design.Width = 420;
    design.Height = 300;
    parent.resize(440, 320);
    parent.show();
    auto *map = CreateFromDesign<CDTHtmlView>(design, &parent);
    ASSERT_TRUE(map->WaitForLoad(kPatienceMs));
    const auto markers = [map] {
        return QJsonDocument::fromJson(map->CallFunction(QStringLiteral("DescribeMap"), QString()).toUtf8())
            .object()
            .value(QStringLiteral("markers"))
            .toArray()
            .size();
    };
    ASSERT_NO_FATAL_FAILURE(WhileHeld([&] { EXPECT_EQ(Command(map, CMD_MAP_SQL_MARKERS, QStringLiteral("车号=京A1")), 1); },
                                      [&] {
                                          EXPECT_EQ(Command(map, CMD_MAP_CLEAR_MARKERS), 1);
                                          relay->Release();
                                      }));
    EXPECT_EQ(markers(), 0);
    // Two asked for after the removal are both drawn.
    EXPECT_EQ(Command(map, CMD_MAP_SQL_MARKERS, QStringLiteral("车号=京A1")), 1);
    EXPECT_EQ(Command(map, CMD_MAP_SQL_MARKERS, QStringLiteral("车号=京A1")), 1);
    EXPECT_TRUE(waitUntil([&] { return markers() == 2; }));
}

VESK_SERVER_TEST_SUITE(ReplyOrderTest);

} // namespace
} // namespace vesk::test
