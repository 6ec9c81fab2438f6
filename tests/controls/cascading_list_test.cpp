// A customer panel with a cascading pair of list-only drop-downs, on both engines,
// on the client's own database and through the application server: setting the
// province runs its messages, which reload the city's options. The customer's
// city is the city's value through every such reload, whatever the order of
// the table's columns, and a save of another change keeps it. Before, a city
// set before its province was emptied by the reload and the list's default
// chosen, and one set while its options were on their way gave way to the
// default when they came: the save stored 广州 for 珠海 and said "保存成功".
#include "control_test_support.h"
#include "server/server_fixture.h"

#include "support/event_wait.h"

#include "controls/list_box_ch.h"
#include "controls/register_controls.h"
#include "runtime/control_type_code.h"
#include "runtime/my_log.h"
#include "runtime/panel_engine.h"

#include "core/request_workers.h"
#include "data/ado_connection.h"

#include <QGuiApplication>

namespace vesk::test {
namespace {

constexpr int kProvinceFirstNode = 511;
constexpr int kCityFirstNode = 512;

// The customer panel on its first customer, its record's columns in the order
// `columns` gives them.
std::unique_ptr<CDlgFile> CityPanel(const QString &columns)
{
    auto root = PanelDesign(QSize(360, 200), QStringLiteral("客户"), QStringLiteral("客户面板"), 2);
    root->Str3 = QStringLiteral("select %1 from 客户 where Filter() order by ID").arg(columns);
    root->Str4 = QStringLiteral("客户");
    root->Str5 = QStringLiteral("ID");
    AddControl(*root, CONTROL_EDIT, {20, 20, 160, 22}, QStringLiteral("名称"));
    CDlgFile &province = AddControl(*root, CONTROL_DROPDOWN, {20, 60, 160, 88}, QStringLiteral("省份"),
                                    QStringLiteral("广东;河北"));
    SlotI(province, 5) = CListBoxCh::TypeListOnly;
    SlotE(province, 1) = 1; // its messages run when the record sets it
    SlotS(province, 2) = QStringLiteral("<Contents><ITEM ACCEPT=\"城市\" SENDCON=\"0\" MESSAGETYPE=\"%1\" "
                                        "MESSAGEPAR=\"\"/></Contents>")
                             .arg(CMD_RELOAD);
    CDlgFile &city = AddControl(*root, CONTROL_DROPDOWN, {20, 100, 160, 88}, QStringLiteral("城市"),
                                QStringLiteral("select 名称 from 城市 where 省='?省份' order by ID"));
    SlotI(city, 5) = CListBoxCh::TypeListOnly;
    SlotS(city, 3) = QStringLiteral("@0"); // a new customer's city: the province's first
    return root;
}

class CascadingListTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        QGuiApplication::setQuitOnLastWindowClosed(false);
        RegisterPanelEngine();
        RegisterControls();
        exec(QStringLiteral("create table 城市(ID int primary key, 省 varchar(20), 名称 varchar(20))"));
        exec(QStringLiteral("insert into 城市 values(1,'河北','石家庄')\r\ngo\r\ninsert into 城市 values(2,'广东','广州')"
                            "\r\ngo\r\ninsert into 城市 values(3,'广东','深圳')\r\ngo\r\ninsert into 城市 values(4,'广东','珠海')"));
        exec(QStringLiteral("create table 客户(ID int primary key, 名称 varchar(20), 省份 varchar(20), 城市 varchar(20))"));
        CADOConnection db;
        ASSERT_TRUE(db.Open(database->connectionString())) << qPrintable(db.GetLastErrorText());
        const auto provinceFirst = CityPanel(QStringLiteral("ID,名称,省份,城市"));
        const auto cityFirst = CityPanel(QStringLiteral("ID,城市,名称,省份"));
        ASSERT_NO_FATAL_FAILURE(
            StorePanel(db, ModelNodeRow{kProvinceFirstNode, 0, QStringLiteral("客户甲"), 2, 1}, provinceFirst.get()));
        ASSERT_NO_FATAL_FAILURE(
            StorePanel(db, ModelNodeRow{kCityFirstNode, 0, QStringLiteral("客户乙"), 2, 1}, cityFirst.get()));
        ASSERT_NO_FATAL_FAILURE(startServer());
    }

    void TearDown() override
    {
        waitUntil([] { return RequestWorkerCount() == 0; });
        ServerTest::TearDown();
    }
};

TEST_P(CascadingListTest, TheCustomersCityStaysThroughTheReloadOfItsOptions)
{
    for (const bool network : {false, true}) {
        SetLoginState(LoginState());
        network ? useNetwork() : useLocal();
        ASSERT_NO_FATAL_FAILURE(logIn());
        for (const int node : {kProvinceFirstNode, kCityFirstNode}) {
            SCOPED_TRACE(QStringLiteral("%1, %2")
                             .arg(network ? "through the server" : "own database",
                                  node == kProvinceFirstNode ? "province first" : "city first")
                             .toStdString());
            exec(QStringLiteral("delete from 客户"));
            exec(QStringLiteral("insert into 客户 values(1,'珠海商行','广东','珠海')"));
            CMyLog dialog;
            dialog.SetNodeID(node);
            dialog.OnInitDialog();
            CListBoxCh *city = nullptr;
            for (const KeyValueItem &item : dialog.Controls)
                city = item.Name == QStringLiteral("城市") ? dynamic_cast<CListBoxCh *>(item.Value.data()) : city;
            ASSERT_NE(city, nullptr);
            ASSERT_TRUE(waitUntil([&] {
                return dialog.CurrentKeyValue == QStringLiteral("1") && RequestWorkerCount() == 0 && city->count() == 3;
            }));
            EXPECT_EQ(dialog.GetControlValue(QStringLiteral("城市")), QStringLiteral("珠海"));
            EXPECT_EQ(city->currentText(), QStringLiteral("珠海"));

            boxes.clear();
            dialog.SetControlValue(QStringLiteral("名称"), QStringLiteral("珠海新商行"));
            ASSERT_EQ(dialog.SaveRecord(), 1);
            ASSERT_TRUE(waitUntil([&] { return boxes.count() > 0; }));
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功")});
            EXPECT_EQ(scalar(QStringLiteral("select 名称 from 客户 where ID=1")), QStringLiteral("珠海新商行"));
            EXPECT_EQ(scalar(QStringLiteral("select 城市 from 客户 where ID=1")), QStringLiteral("珠海"));
            EXPECT_EQ(scalar(QStringLiteral("select 省份 from 客户 where ID=1")), QStringLiteral("广东"));
        }
    }
}

VESK_SERVER_TEST_SUITE(CascadingListTest);

} // namespace
} // namespace vesk::test
