// Columns whose names are no element names (a blank, a leading digit, digits
// alone) beside a Chinese one, on both engines, through the grid: its cells
// show their values, the Excel export writes them, and the Excel import stores
// them.
#include "../rights/modal_dialogs.h"
#include "../runtime/panel_engine_fixture.h"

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
        ASSERT_EQ(list->GetItemCount(), kHeadings.size());
        for (int row = 0; row < kHeadings.size(); ++row) {
            EXPECT_EQ(list->GetItemText(row, 0), kHeadings[row]);
            list->SetItemText(row, 1, QString(QChar(u'A' + row)));
        }
        dialog.OnOK();
    });
    ControlCommandRecord importRecord;
    EXPECT_EQ(grid->OnDataChange(CMD_IMPORT_EXCEL, importRecord), 1);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("数据导入成功")});
    ASSERT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(Row(2), QStringList({"丙 丁", QString(), "名二", "月"}));
}

} // namespace
} // namespace vesk::test
