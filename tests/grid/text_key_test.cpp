// Masters keyed by a text column, on both engines: a grid of units hands its key
// to the grid of their contacts, which updates its rows by it (code 76) and adds
// a contact whose calculation writes into the unit's row; a unit panel saves
// itself with its new contacts in one request (code 53). The first unit's key,
// "0012", is text that reads as a number: bare, it would name unit 12.
#include "grid_binding_fixture.h"

#include "core/sql_literal.h"
#include "data/sql_calculations.h"
#include "platform/db/ado_types.h"

namespace vesk::test {
namespace {

constexpr int kUnitsNode = 170;
constexpr int kContactNode = 171;
constexpr int kUnitPanelNode = 172;

// The contact grid: the contacts of the unit its master shows.
CDlgFile &AddContactGrid(CDlgFile &parent, const QString &unitWord)
{
    CDlgFile &grid = AddControl(parent, 8, {20, 150, 600, 200}, QStringLiteral("联系人"));
    grid.String(2) = QStringLiteral("select * from 联系人 where 单位代码='?%1'").arg(unitWord);
    grid.String(3) = QStringLiteral("联系人");
    grid.String(4) = QStringLiteral("ID");
    grid.String(9) = QStringLiteral("代码=单位代码"); // the unit's key is the contact's unit
    grid.String(10) = QStringLiteral("联系人-171");
    grid.String(28) = QStringLiteral("联系人-171");
    const QStringList tips{QString(), QStringLiteral("删除成功"), QStringLiteral("删除失败"), QStringLiteral("新增成功"),
                           QStringLiteral("新增失败"), QStringLiteral("更新成功"), QStringLiteral("更新失败")};
    for (int i = 0; i < tips.size(); ++i)
        grid.String(20 + i) = tips[i];
    grid.Integer(5) = 30;
    return grid;
}

// The units above, the contacts of the unit chosen below.
std::unique_ptr<CDlgFile> UnitsAndContactsPanel()
{
    auto root = PanelDesign(QSize(640, 385), QStringLiteral("单位总览"), QStringLiteral("总览面板"), 2);
    CDlgFile &units = AddControl(*root, 8, {20, 20, 600, 120}, QStringLiteral("单位表"));
    units.String(2) = QStringLiteral("select * from 单位 order by 代码");
    units.String(3) = QStringLiteral("单位");
    units.String(4) = QStringLiteral("代码");
    units.String(9) = QStringLiteral("联系人"); // reloaded when the units arrive
    units.Integer(5) = 30;
    CDlgFile &contacts = AddContactGrid(*root, QStringLiteral("单位代码"));
    contacts.String(15) = QStringLiteral("单位表");
    contacts.Integer(7) = 1;  // loaded by its master
    contacts.Trailing(4) = 1; // may update its rows by the master
    return root;
}

// The unit panel on the unit named by its parameter, its contacts saved with it.
std::unique_ptr<CDlgFile> UnitPanel()
{
    auto root = PanelDesign(QSize(640, 385), QStringLiteral("单位"), QStringLiteral("单位面板"), 2);
    root->Str3 = QStringLiteral("select * from 单位 where 代码='?代码'");
    root->Str4 = QStringLiteral("单位");
    root->Str5 = QStringLiteral("代码");
    AddControl(*root, 3, {90, 20, 200, 22}, QStringLiteral("代码")).Trailing(1) = -1; // no input assist
    AddControl(*root, 3, {90, 50, 200, 22}, QStringLiteral("名称")).Trailing(1) = -1;
    AddContactGrid(*root, QStringLiteral("代码")).Trailing(6) = 1; // saved with the unit
    return root;
}

std::unique_ptr<CDlgFile> ContactPanel()
{
    auto root = PanelDesign(QSize(360, 160), QStringLiteral("联系人"), QStringLiteral("联系人面板"), 1);
    for (const QString &field : {QStringLiteral("姓名"), QStringLiteral("数量")})
        AddControl(*root, 3, {90, field == QStringLiteral("姓名") ? 20 : 54, 220, 22}, field).Trailing(1) = -1;
    return root;
}

// The user adds a contact in the contact panel and confirms it with its OK.
void AddContact(CGridCtrl &grid, const QString &name, int count)
{
    ModalPanels user([&](CMyLog &panel) {
        panel.SetControlValue(QStringLiteral("姓名"), name);
        panel.SetControlValue(QStringLiteral("数量"), QString::number(count));
        ControlCommandRecord ok;
        SendDataChange(&panel, CMD_OK, &ok);
    });
    ControlCommandRecord record;
    EXPECT_EQ(SendDataChange(&grid, CMD_ADD, &record), 1);
}

class TextKeyTest : public GridBindingFixture {
protected:
    void SetUp() override
    {
        GridBindingFixture::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        exec(QStringLiteral("create table 单位(代码 varchar(10) primary key,名称 varchar(50),合计 integer)"));
        exec(QStringLiteral("insert into 单位 values('0012','甲',0),('12','乙',0),('A1','丙',0)"));
        exec(QStringLiteral("create table 联系人(ID %1,单位代码 varchar(10),姓名 varchar(20),数量 integer)")
                 .arg(onPostgres() ? "serial primary key" : "integer primary key"));
        exec(QStringLiteral("insert into 联系人(单位代码,姓名,数量) values('0012','张',1),('0012','王',2),('12','李',1),"
                            "('A1','赵',1)"));
        const auto units = UnitsAndContactsPanel();
        StorePanel(db, ModelNodeRow{kUnitsNode, 0, QStringLiteral("单位总览"), 2, 1}, units.get());
        const auto contact = ContactPanel();
        StorePanel(db, ModelNodeRow{kContactNode, 0, QStringLiteral("联系人"), 2, 1}, contact.get());
        const auto unit = UnitPanel();
        StorePanel(db, ModelNodeRow{kUnitPanelNode, 0, QStringLiteral("单位"), 2, 1}, unit.get());
    }

    static CGridCtrl *GridOf(CMyLog &dialog, const char *name)
    {
        return dynamic_cast<CGridCtrl *>(Control(dialog, QString::fromUtf8(name)));
    }
};

TEST_P(TextKeyTest, AUnitGridHandsItsTextKeyToItsContactsWhichUpdateAndCalculateByIt)
{
    CMyLog dialog;
    dialog.SetNodeID(kUnitsNode);
    dialog.OnInitDialog();
    CGridCtrl *units = GridOf(dialog, "单位表");
    CGridCtrl *contacts = GridOf(dialog, "联系人");
    ASSERT_TRUE(units && contacts);
    ASSERT_TRUE(waitUntil([&] { return units->GetRowCount() == 4 && contacts->GetRowCount() == 3; }));
    EXPECT_EQ(contacts->WorkingSql, QStringLiteral("select * from 联系人 where 单位代码='0012'"));

    // The master's values carry the key column's own type.
    ControlCommandRecord asked;
    asked.part = QStringLiteral("代码=单位代码");
    EXPECT_EQ(SendDataChange(units, CMD_COLLECT_VALUES, &asked), 1);
    EXPECT_EQ(Flat(asked.value),
              QStringLiteral("<Contents><ITEM KEY=\"单位代码\" TYPE=\"%1\">0012</ITEM></Contents>").arg(units->KeyType));
    EXPECT_FALSE(platform::db::ado::IsNumberType(units->KeyType));

    // Update detail rows: the contacts of unit 0012, not those of unit 12.
    ControlCommandRecord update;
    update.value = QStringLiteral("<Contents><ITEM KEY=\"数量\" TYPE=\"3\">9</ITEM></Contents>");
    EXPECT_EQ(SendDataChange(contacts, CMD_GRID_76, &update), 0);
    ASSERT_TRUE(waitUntil([&] {
        return ValueOf(QStringLiteral("select count(*) from 联系人 where 数量=9")) == QStringLiteral("2");
    })) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 联系人 where 单位代码='0012' and 数量=9")), QStringLiteral("2"));

    // A new contact counts the unit's contacts into the unit's row, which the
    // unit grid shows at once.
    exec(QStringLiteral("insert into SQLCal(ID,CtrlName,Name,STime,Command,Shift,Result) values(%1,'联系人','c',%2,"
                        "'select count(*) as 人数 from 联系人 where 单位代码=''?单位代码''','合计=人数','单位表')")
             .arg(kUnitsNode)
             .arg(int(CalcMoment::AfterInsert)));
    ASSERT_NO_FATAL_FAILURE(AddContact(*contacts, QStringLiteral("钱"), 4));
    ASSERT_TRUE(waitUntil([&] { return contacts->GetRowCount() == 4 || !boxes.texts().isEmpty(); }));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("新增成功")});
    EXPECT_EQ(ValueOf(QStringLiteral("select 单位代码 from 联系人 where 姓名='钱'")), QStringLiteral("0012"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 合计 from 单位 where 代码='0012'")), QStringLiteral("3"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 合计 from 单位 where 代码='12'")), QStringLiteral("0"));
    EXPECT_EQ(units->GetTextByHeader(QStringLiteral("合计"), 1), QStringLiteral("3"));

    // Unit A1 chosen above: its contacts follow, and update by its key.
    units->SetFocusCell(3, 1);
    ASSERT_TRUE(waitUntil([&] { return contacts->GetRowCount() == 2 && contacts->LoadBusy == 0; }));
    update.value = QStringLiteral("<Contents><ITEM KEY=\"姓名\" TYPE=\"202\">O'Brien</ITEM></Contents>");
    EXPECT_EQ(SendDataChange(contacts, CMD_GRID_76, &update), 0);
    ASSERT_TRUE(waitUntil([&] {
        return ValueOf(QStringLiteral("select 姓名 from 联系人 where 单位代码='A1'")) == QStringLiteral("O'Brien");
    }));
}

TEST_P(TextKeyTest, AUnitPanelSavesItselfWithItsNewContactsByItsTextKey)
{
    CMyLog dialog;
    dialog.SetNodeID(kUnitPanelNode);
    dialog.SetParameter(QStringLiteral("<Contents><ITEM KEY=\"代码\">0012</ITEM></Contents>"));
    dialog.OnInitDialog();
    CGridCtrl *contacts = GridOf(dialog, "联系人");
    ASSERT_NE(contacts, nullptr);
    ASSERT_EQ(contacts->GetRowCount(), 3);
    ASSERT_EQ(dialog.CurrentKeyValue, QStringLiteral("0012"));
    dialog.SetControlValue(QStringLiteral("名称"), QStringLiteral("甲改"));
    ASSERT_NO_FATAL_FAILURE(AddContact(*contacts, QStringLiteral("孙"), 5));

    ControlCommandRecord save;
    save.target = dialog.Name;
    save.value = QStringLiteral("联系人");
    EXPECT_EQ(SendDataChange(&dialog, CMD_MASTER_DETAIL_SAVE, &save), 1);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
    EXPECT_EQ(ValueOf(QStringLiteral("select 名称 from 单位 where 代码='0012'")), QStringLiteral("甲改"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 名称 from 单位 where 代码='12'")), QStringLiteral("乙"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 单位代码 from 联系人 where 姓名='孙'")), QStringLiteral("0012"));
    // The panel keeps the key as it is: its next save finds the unit again.
    EXPECT_EQ(dialog.CurrentKeyValue, QStringLiteral("0012"));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("代码")), QStringLiteral("0012"));
    ASSERT_TRUE(waitUntil([&] { return contacts->GetRowCount() == 4; }));

    dialog.SetControlValue(QStringLiteral("名称"), QStringLiteral("甲再改"));
    ControlCommandRecord again;
    EXPECT_EQ(SendDataChange(&dialog, CMD_SAVE, &again), 1);
    ASSERT_TRUE(waitUntil([&] { return boxes.count() == 2; }));
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("保存成功"));
    EXPECT_EQ(ValueOf(QStringLiteral("select 名称 from 单位 where 代码='0012'")), QStringLiteral("甲再改"));
}

VESK_DATABASE_TEST_SUITE(TextKeyTest);

} // namespace
} // namespace vesk::test
