// The input assist of an edit in a real panel on each engine: typing into the edit
// and pressing Enter opens the panel's lookup under it, filtered by the typed text
// and by another control's value, 20 rows a page; typing in the lookup and Enter
// queries again (a quote typed stays a value); the accepted row fills three mapped
// controls, numbers and times formatted by the column formats.
#include "control_test_support.h"
#include "panel_record_driver.h"

#include "../runtime/panel_engine_fixture.h"
#include "support/grab_png.h"

#include "controls/edit_ch.h"
#include "controls/register_controls.h"
#include "controls/word_shift.h"
#include "runtime/my_log.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace vesk::test {
namespace {

constexpr int kGoodsPanel = 351;

class InputAssistTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        RegisterControls();
        ASSERT_TRUE(WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("SoftPrecision"), QStringLiteral("1")));
        LoadSettings();
        exec(pick("create table 商品(编号 int primary key, 名称 varchar(30), 类别 varchar(10), 单价 double, "
                  "上架 datetime)",
                  "create table 商品(编号 int primary key, 名称 varchar(30), 类别 varchar(10), "
                  "单价 double precision, 上架 timestamp)"));
        // 22 hardware goods, three of them screws, one with a quote; 3 others.
        for (int i = 1; i <= 25; ++i) {
            const QString name = i == 7    ? QStringLiteral("O''Brien 螺丝")
                                 : i % 9 == 0 ? QStringLiteral("螺丝%1").arg(i)
                                              : QStringLiteral("商品%1").arg(i);
            exec(QStringLiteral("insert into 商品 values(%1, '%2', '%3', %4, '2024-03-05 14:30:%5')")
                     .arg(i)
                     .arg(name, i <= 22 ? QStringLiteral("五金") : QStringLiteral("食品"))
                     .arg(i * 1.25)
                     .arg(i, 2, 10, QLatin1Char('0')));
        }
        auto root = PanelDesign(QSize(420, 260), QStringLiteral("入库"), QStringLiteral("入库面板"), 2);
        CDlgFile &goods = AddControl(*root, 3, {10, 10, 200, 22}, QStringLiteral("商品"));
        SlotS(goods, 5) = QStringLiteral("select 编号,名称,单价,上架 from 商品 where 名称 like '%?商品%' "
                                         "and 类别='?类别' order by 编号");
        SlotS(goods, 6) = QStringLiteral("名称,单价,上架");
        SlotS(goods, 7) = QStringLiteral("货号=编号;品名=名称;价格=单价;上架时间=上架");
        SlotS(goods, 8) = QStringLiteral("<Contents><ITEM WIDTH=\"120\" PRECISION=\"2\">单价</ITEM>"
                                         "<ITEM DATEFORMAT=\"时间\">上架</ITEM></Contents>");
        int y = 10;
        for (const char *name : {"类别", "货号", "品名", "价格", "上架时间"})
            AddControl(*root, 3, {230, y += 30, 150, 22}, QString::fromUtf8(name));
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kGoodsPanel, 0, QStringLiteral("入库"), 2, 0}, root.get()));
    }

    void TearDown() override
    {
        WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("SoftPrecision"), QStringLiteral("0"));
        LoadSettings();
        LocalPanelTest::TearDown();
    }

    static QStringList Column(const QTableWidget *list, int col)
    {
        QStringList texts;
        for (int row = 0; row < list->rowCount(); ++row)
            texts << (list->item(row, col) ? list->item(row, col)->text() : QString());
        return texts;
    }

    static void PressEnter(QWidget *widget)
    {
        QTest::keyClick(widget, Qt::Key_Return);
        // The panel acts on Enter after the key is through.
        QCoreApplication::processEvents();
    }
};

TEST_P(InputAssistTest, TheLookupOpensFiltersAsTypedPagesAndFillsThreeControls)
{
    CMyLog dialog;
    dialog.SetNodeID(kGoodsPanel);
    ASSERT_TRUE(dialog.LoadPanel());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto *goods = PanelRecordDriver::Find<CEditCh>(&dialog, QStringLiteral("商品"));
    ASSERT_NE(goods, nullptr);
    dialog.SetControlValue(QStringLiteral("类别"), QStringLiteral("五金"));

    // Typed text and Enter open the lookup under the edit with what was typed.
    goods->setFocus();
    TypeText(goods, QStringLiteral("商品"));
    PressEnter(goods);
    auto *lookup = dynamic_cast<CWordShift *>(dialog.InputAssistWindow.data());
    ASSERT_NE(lookup, nullptr);
    EXPECT_TRUE(lookup->isVisible());
    EXPECT_EQ(lookup->pos(), goods->mapToGlobal(QPoint(0, goods->height())));
    EXPECT_EQ(lookup->FilterEdit()->text(), QStringLiteral("商品"));
    // 22 hardware goods less the three screws.
    EXPECT_EQ(lookup->RecordCount(), 19);
    EXPECT_EQ(lookup->PageCount(), 1);
    QTableWidget *list = lookup->List();
    ASSERT_EQ(list->columnCount(), 3);
    EXPECT_EQ(list->rowCount(), 19);
    EXPECT_EQ(list->columnWidth(1), 120);
    EXPECT_EQ(list->item(0, 0)->text(), QStringLiteral("商品1"));
    EXPECT_EQ(list->item(0, 1)->text(), QStringLiteral("1.25"));
    EXPECT_EQ(list->item(0, 2)->text(), QStringLiteral("14:30:01"));

    // An empty filter: 22 rows in two pages; the paging stops at both ends.
    lookup->FilterEdit()->clear();
    lookup->Query();
    EXPECT_EQ(lookup->RecordCount(), 22);
    EXPECT_EQ(lookup->PageCount(), 2);
    EXPECT_EQ(list->rowCount(), 20);
    lookup->PreviousPage();
    EXPECT_EQ(lookup->CurrentPage(), 0);
    lookup->NextPage();
    EXPECT_EQ(lookup->CurrentPage(), 1);
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_EQ(Column(list, 0), (QStringList{"商品21", "商品22"}));
    lookup->NextPage();
    EXPECT_EQ(lookup->CurrentPage(), 1);
    lookup->FirstPage();
    EXPECT_EQ(list->rowCount(), 20);

    // Typing in the lookup and Enter queries instead of accepting.
    lookup->FilterEdit()->setFocus();
    TypeText(lookup->FilterEdit(), QStringLiteral("螺丝"));
    PressEnter(lookup->FilterEdit());
    EXPECT_TRUE(lookup->isVisible());
    EXPECT_EQ(Column(list, 0), (QStringList{"O'Brien 螺丝", "螺丝9", "螺丝18"}));
    grabToPng(lookup, QStringLiteral("controls-input-assist-%1").arg(onPostgres() ? "pg" : "sqlite"));

    // Enter without a selection asks for one.
    PressEnter(lookup->FilterEdit());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选择要辅助录入的行")});
    EXPECT_TRUE(lookup->isVisible());

    // A quote typed is a value.
    lookup->FilterEdit()->clear();
    TypeText(lookup->FilterEdit(), QStringLiteral("O'Brien"));
    PressEnter(lookup->FilterEdit());
    ASSERT_EQ(Column(list, 0), QStringList{"O'Brien 螺丝"});

    // The accepted row fills the three mapped controls and the lookup closes.
    list->selectRow(0);
    PressEnter(list);
    EXPECT_FALSE(lookup->isVisible());
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("货号")), QStringLiteral("7"));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("品名")), QStringLiteral("O'Brien 螺丝"));
    // The price as read, with the digits the engine gives it.
    EXPECT_DOUBLE_EQ(dialog.GetControlValue(QStringLiteral("价格")).toDouble(), 8.75);
    EXPECT_EQ(boxes.count(), 1);

    // The same window serves the next request.
    QApplication::setActiveWindow(&dialog);
    goods->setFocus();
    TypeText(goods, QStringLiteral("9"));
    PressEnter(goods);
    EXPECT_EQ(dialog.InputAssistWindow.data(), lookup);
    EXPECT_TRUE(lookup->isVisible());
}

// The list shows a price with two decimals and a time of day without its day;
// the controls it fills get the values as stored. Before, they got the texts as
// shown: a save stored 8.13 for 8.126 and the time of day without its day.
TEST_P(InputAssistTest, TheChosenRowFillsTheControlsWithItsValuesAsStored)
{
    exec(QStringLiteral("update 商品 set 单价=8.126 where 编号=7"));
    CMyLog dialog;
    dialog.SetNodeID(kGoodsPanel);
    ASSERT_TRUE(dialog.LoadPanel());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto *goods = PanelRecordDriver::Find<CEditCh>(&dialog, QStringLiteral("商品"));
    ASSERT_NE(goods, nullptr);
    dialog.SetControlValue(QStringLiteral("类别"), QStringLiteral("五金"));
    goods->setFocus();
    TypeText(goods, QStringLiteral("O'Brien"));
    PressEnter(goods);
    auto *lookup = dynamic_cast<CWordShift *>(dialog.InputAssistWindow.data());
    ASSERT_NE(lookup, nullptr);
    QTableWidget *list = lookup->List();
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, 1)->text(), QStringLiteral("8.13"));
    EXPECT_EQ(list->item(0, 2)->text(), QStringLiteral("14:30:07"));
    list->selectRow(0);
    PressEnter(list);
    EXPECT_FALSE(lookup->isVisible());
    // As the engine reads it, with the digits it keeps.
    const QString price = dialog.GetControlValue(QStringLiteral("价格"));
    EXPECT_TRUE(price.startsWith(QStringLiteral("8.126"))) << qPrintable(price);
    EXPECT_DOUBLE_EQ(price.toDouble(), 8.126);
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("上架时间")), QStringLiteral("2024-03-05 14:30:07"));
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
}

VESK_DATABASE_TEST_SUITE(InputAssistTest);

} // namespace
} // namespace vesk::test
