// Columns whose names are no element names (a blank, a leading digit, digits
// alone) beside a Chinese one, on both engines, through the grid: its cells
// show their values, the Excel export writes them, and the Excel import stores
// them.
#include "../rights/modal_dialogs.h"
#include "../runtime/panel_engine_fixture.h"
#include "network_order_fixture.h"

#include "grid/grid_ctrl.h"
#include "grid/input_excel.h"
#include "grid/out_excel.h"

#include "controls/edit_list_ctrl.h"
#include "runtime/control_command.h"
#include "platform/shell_open.h"
#include "platform/workbook_reader.h"
#include "platform/xlsx_writer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace vesk::test {
namespace {

// The table's columns as the grid heads them: "1 c" loses its digit as every
// query's columns do, "2013" is digits alone and keeps them.
const QStringList kHeadings = {QStringLiteral("A B"), QStringLiteral(" C"), QStringLiteral("名称"),
                               QStringLiteral("2013")};

class GridColumnNamesTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        exec(pick("create table 名单(ID integer primary key autoincrement, \"a b\" varchar(20), \"1 c\" varchar(20),"
                  " 名称 varchar(20), \"2013\" varchar(20))",
                  "create table 名单(ID serial primary key, \"a b\" varchar(20), \"1 c\" varchar(20),"
                  " 名称 varchar(20), \"2013\" varchar(20))"));
        exec(QStringLiteral("insert into 名单(\"a b\",\"1 c\",名称,\"2013\") values('甲 乙','c1','名一','年')"));
        previousOpen_ = platform::setShellOpenHandler([this](const platform::ShellOpenRequest &request) {
            opened << request.target;
            return true;
        });
        window.resize(640, 360);
        grid = new CGridCtrl(0, 0, 0, 0, &window);
        grid->DataList = QStringLiteral("名单");
        grid->DataKeyField = QStringLiteral("ID");
        grid->CreateFromDefinition(&window, QRect(10, 10, 600, 300));
        grid->SQLText = QStringLiteral("select * from 名单 where Filter() order by ID");
    }

    void TearDown() override
    {
        platform::setShellOpenHandler(previousOpen_);
        LocalPanelTest::TearDown();
    }

    void Load()
    {
        grid->ReloadFlag = 1;
        grid->LoadFromSql();
    }

    QStringList Row(int row) const
    {
        QStringList texts;
        for (int col = 1; col < grid->GetColumnCount(); ++col)
            texts << grid->GetItemText(row, col);
        return texts;
    }

    QWidget window;
    CGridCtrl *grid = nullptr;
    QStringList opened;

private:
    platform::ShellOpenHandler previousOpen_;
};
VESK_DATABASE_TEST_SUITE(GridColumnNamesTest);

TEST_P(GridColumnNamesTest, EveryColumnShowsItsValuesAndTravelsThroughExcel)
{
    Load();
    ASSERT_EQ(grid->GetRowCount(), 2);
    EXPECT_EQ(Row(0), kHeadings);
    EXPECT_EQ(Row(1), QStringList({"甲 乙", "c1", "名一", "年"}));
    EXPECT_EQ(grid->GetCell(1, 0)->KeyValue(), QStringLiteral("1"));

    // The export writes each column's values under its heading.
    ModalDialogs<COutExcel> exportAnswer([](COutExcel &dialog) {
        dialog.SheetNameEdit()->setText(QStringLiteral("名单"));
        dialog.WithHeaderCheck()->setChecked(true);
        dialog.OnOK();
    });
    ControlCommandRecord exportRecord;
    ASSERT_EQ(grid->OnDataChange(CMD_EXPORT_EXCEL, exportRecord), 1) << qPrintable(boxes.texts().join(u'\n'));
    ASSERT_EQ(opened.size(), 1);
    platform::WorkbookReader reader;
    platform::SheetCells cells;
    ASSERT_TRUE(reader.open(opened[0]) && reader.readSheet(0, &cells)) << qPrintable(reader.errorString());
    for (int col = 0; col < kHeadings.size(); ++col) {
        EXPECT_EQ(cells.text(1, col + 1), kHeadings[col]);
        EXPECT_EQ(cells.text(2, col + 1), Row(1)[col]) << col;
    }

    // The import stores a sheet's values into the columns of those names (a
    // heading without its digit names no column of the table, as ever).
    const QString path = folder.file(QStringLiteral("名单.xlsx"));
    platform::XlsxWriter writer;
    ASSERT_TRUE(writer.begin(path, {platform::XlsxSheet{QStringLiteral("名单"), false}}, 0));
    const QStringList sheetRow{QStringLiteral("丙 丁"), QStringLiteral("c2"), QStringLiteral("名二"), QStringLiteral("月")};
    for (int col = 0; col < sheetRow.size(); ++col)
        ASSERT_TRUE(writer.writeText(0, 0, col, sheetRow[col]));
    ASSERT_TRUE(writer.close()) << qPrintable(writer.errorString());
    boxes.clear();
    ModalDialogs<CInputExcel> importAnswer([&](CInputExcel &dialog) {
        ASSERT_TRUE(dialog.OpenWorkbook(path));
        dialog.SheetBox()->setCurrentIndex(0);
        CEditListCtrl *list = dialog.MappingList();
        // The fields, then the key, left to no column: the database numbers the row.
        EXPECT_EQ(list->GetItemCount(), kHeadings.size() + 1);
        for (int row = 0; row < kHeadings.size(); ++row) {
            EXPECT_EQ(list->GetItemText(row, 0), kHeadings[row]);
            list->SetItemText(row, 1, QString(QChar(u'A' + row)));
        }
        EXPECT_EQ(list->GetItemText(int(kHeadings.size()), 0), QStringLiteral("ID"));
        EXPECT_EQ(list->GetItemText(int(kHeadings.size()), 1), QString());
        dialog.OnOK();
    });
    ControlCommandRecord importRecord;
    EXPECT_EQ(grid->OnDataChange(CMD_IMPORT_EXCEL, importRecord), 1);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("数据导入成功")});
    ASSERT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(Row(2), QStringList({"丙 丁", QString(), "名二", "月"}));
}

// A click on a heading.
void ClickHeading(CGridCtrl &grid, int col)
{
    QRect heading;
    ASSERT_TRUE(grid.GetCellRect(0, col, &heading));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, heading.center());
}

// Before, the sort named the heading "A B" as the field "A": the sort was refused,
// the rows stayed in their order, the reply said success, and the export wrote
// them unsorted; a binary column's refused sort said nothing either.
TEST_P(GridColumnNamesTest, AHeadingClickSortsEveryColumnOrSaysWhyNot)
{
    for (const char *text : {"丙", "甲乙", "乙"})
        exec(QStringLiteral("insert into 名单(\"a b\",名称) values('%1','名')").arg(QString::fromUtf8(text)));
    Load();
    window.show();
    ASSERT_EQ(grid->GetRowCount(), 5);
    const auto column = [this](int col) {
        QStringList texts;
        for (int row = 1; row < grid->GetRowCount(); ++row)
            texts << grid->GetItemText(row, col);
        return texts;
    };
    ClickHeading(*grid, 1);
    ASSERT_TRUE(waitUntil([&] { return grid->LoadBusy == 0; }));
    EXPECT_EQ(grid->CurrentSortText, QStringLiteral("[A B] desc"));
    EXPECT_EQ(column(1), QStringList({"甲乙", "甲 乙", "乙", "丙"}));
    ClickHeading(*grid, 1);
    ASSERT_TRUE(waitUntil([&] { return grid->LoadBusy == 0; }));
    EXPECT_EQ(column(1), QStringList({"丙", "乙", "甲 乙", "甲乙"}));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));

    // The export asks for the rows in the same order.
    ModalDialogs<COutExcel> exportAnswer([](COutExcel &dialog) {
        dialog.SheetNameEdit()->setText(QStringLiteral("名单"));
        dialog.WithHeaderCheck()->setChecked(true);
        dialog.OnOK();
    });
    ControlCommandRecord exportRecord;
    ASSERT_EQ(grid->OnDataChange(CMD_EXPORT_EXCEL, exportRecord), 1) << qPrintable(boxes.texts().join(u'\n'));
    ASSERT_EQ(opened.size(), 1);
    platform::WorkbookReader reader;
    platform::SheetCells cells;
    ASSERT_TRUE(reader.open(opened[0]) && reader.readSheet(0, &cells)) << qPrintable(reader.errorString());
    QStringList exported;
    for (int row = 2; row <= 5; ++row)
        exported << cells.text(row, 1);
    EXPECT_EQ(exported, column(1));

    // A binary column's rows cannot be sorted: the user is told why, and the rows
    // come again in their order.
    exec(pick("create table 图片(ID integer primary key, 图 blob, 名 varchar(10))",
              "create table 图片(ID integer primary key, 图 bytea, 名 varchar(10))"));
    exec(QStringLiteral("insert into 图片 values(1,null,'乙')"));
    exec(QStringLiteral("insert into 图片 values(2,null,'甲')"));
    auto *pictures = new CGridCtrl(0, 0, 0, 0, &window);
    pictures->DataList = QStringLiteral("图片");
    pictures->DataKeyField = QStringLiteral("ID");
    pictures->CreateFromDefinition(&window, QRect(10, 10, 600, 300));
    pictures->SQLText = QStringLiteral("select * from 图片 order by ID");
    pictures->show();
    pictures->raise();
    pictures->ReloadFlag = 1;
    pictures->LoadFromSql();
    ASSERT_TRUE(waitUntil([&] { return pictures->GetRowCount() == 3 && pictures->LoadBusy == 0; }));
    ASSERT_EQ(pictures->GetItemText(0, 1), QStringLiteral("图"));
    boxes.clear();
    ClickHeading(*pictures, 1);
    ASSERT_TRUE(waitUntil([&] { return pictures->LoadBusy == 0 && pictures->GetRowCount() == 3; }));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("排序失败\r\n"))) << qPrintable(boxes.last().text);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("二进制字段"))) << qPrintable(boxes.last().text);
    EXPECT_TRUE(pictures->CurrentSortText.isEmpty());
    EXPECT_EQ(pictures->GetItemText(1, 2), QStringLiteral("乙"));
    // A click on another heading still sorts.
    ClickHeading(*pictures, 2);
    ASSERT_TRUE(waitUntil([&] { return pictures->LoadBusy == 0; }));
    EXPECT_EQ(pictures->GetItemText(1, 2), QStringLiteral("甲"));
    EXPECT_EQ(pictures->CurrentSortText, QStringLiteral("名 desc"));
    EXPECT_EQ(boxes.count(), 1);
}

// A network client: the sort runs on the application server.
class NetworkGridColumnNamesTest : public NetworkOrderTest {};

TEST_P(NetworkGridColumnNamesTest, AHeadingClickSortsAColumnWithABlankThroughTheServer)
{
    exec(GetParam() == platform::db::Engine::Postgres
             ? QStringLiteral("create table 名单(ID serial primary key, \"a b\" varchar(20), 名称 varchar(20))")
             : QStringLiteral("create table 名单(ID integer primary key, \"a b\" varchar(20), 名称 varchar(20))"));
    for (const char *text : {"丙", "甲", "乙"})
        exec(QStringLiteral("insert into 名单(\"a b\",名称) values('%1','名')").arg(QString::fromUtf8(text)));
    auto root = PanelDesign(QSize(640, 360), QStringLiteral("名单"), QStringLiteral("名单面板"), 2);
    CDlgFile &design = AddControl(*root, 8, {10, 10, 620, 300}, QStringLiteral("名单表"));
    design.String(2) = QStringLiteral("select * from 名单 order by ID");
    design.String(3) = QStringLiteral("名单");
    design.String(4) = QStringLiteral("ID");
    ASSERT_NO_FATAL_FAILURE(StoreAndConnect({{170, QStringLiteral("名单"), root.get()}}));
    CMyLog dialog;
    dialog.SetNodeID(170);
    dialog.OnInitDialog();
    dialog.show();
    auto *grid = dynamic_cast<CGridCtrl *>(PanelControl(dialog, QStringLiteral("名单表")));
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(waitUntil([&] { return grid->GetRowCount() == 4 && grid->LoadBusy == 0; }));
    ASSERT_EQ(grid->GetItemText(0, 1), QStringLiteral("A B"));
    ClickHeading(*grid, 1);
    ASSERT_TRUE(waitUntil([&] { return grid->LoadBusy == 0 && grid->GetItemText(1, 1) == QStringLiteral("甲"); }));
    EXPECT_EQ(grid->GetItemText(2, 1), QStringLiteral("乙"));
    EXPECT_EQ(grid->GetItemText(3, 1), QStringLiteral("丙"));
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'|'));
}

VESK_SERVER_TEST_SUITE(NetworkGridColumnNamesTest);

} // namespace
} // namespace vesk::test
