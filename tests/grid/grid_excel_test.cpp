// The grid's Excel commands on both engines: the export (command 38) writes every
// row the grid's query gives, filtered and sorted, as the grid shows it, into a
// workbook file that reads back equal with our reader and with LibreOffice; the
// import (command 37) maps sheet columns onto the table's fields, checks number
// and date cells, and stores .xlsx and .xls sheets as one request that a bad row
// undoes whole.
#include "../rights/modal_dialogs.h"
#include "../runtime/panel_engine_fixture.h"
#include "support/grab_png.h"
#include "support/libre_office.h"
#include "support/xls_file.h"

#include "grid/excel_columns.h"
#include "grid/grid_ctrl.h"
#include "grid/input_excel.h"
#include "grid/out_excel.h"

#include "controls/edit_list_ctrl.h"
#include "runtime/control_command.h"
#include "platform/file_dialog.h"
#include "platform/shell_open.h"
#include "platform/workbook_reader.h"
#include "platform/xlsx_writer.h"
#include "platform/zip_archive.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

namespace vesk::test {
namespace {

// The values of material i as the grid shows them: the code is text ("3.50" for
// every fourth), the price has two decimals, the arrival shows its time only.
QStringList MaterialRow(int i)
{
    return {QStringLiteral("品%1").arg(i), i % 4 == 0 ? QStringLiteral("3.50") : QStringLiteral("N%1").arg(i),
            QString::number(i * 1.5, 'f', 2), QString::number(i % 7),
            QStringLiteral("%1:%2:00").arg(i % 24, 2, 10, QChar(u'0')).arg(i % 60, 2, 10, QChar(u'0'))};
}

const QStringList kColumns = {QStringLiteral("名称"), QStringLiteral("编号"), QStringLiteral("单价"),
                              QStringLiteral("数量"), QStringLiteral("入库")};

class GridExcelTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        exec(pick("create table 物料(ID integer primary key autoincrement, 名称 varchar(50), 编号 varchar(20) not null,"
                  " 单价 numeric(12,4), 数量 integer, 入库 datetime)",
                  "create table 物料(ID serial primary key, 名称 varchar(50), 编号 varchar(20) not null,"
                  " 单价 numeric(12,4), 数量 integer, 入库 timestamp)"));
        previousOpen_ = platform::setShellOpenHandler([this](const platform::ShellOpenRequest &request) {
            opened << request.target;
            return true;
        });
        window.resize(640, 360);
        window.setWindowTitle(QStringLiteral("物料清单"));
        grid = new CGridCtrl(0, 0, 0, 0, &window);
        grid->DataList = QStringLiteral("物料");
        grid->DataKeyField = QStringLiteral("ID");
        grid->ShowFormat = QStringLiteral("<Contents><ITEM PRECISION=\"2\">单价</ITEM>"
                                          "<ITEM DATEFORMAT=\"时间\">入库</ITEM></Contents>");
        grid->CreateFromDefinition(&window, QRect(10, 10, 600, 300));
    }

    void TearDown() override
    {
        platform::setShellOpenHandler(previousOpen_);
        LocalPanelTest::TearDown();
    }

    // Materials 1 to n, with ids 1 to n.
    void AddMaterials(int n)
    {
        exec(pick("with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
                  "insert into 物料(ID,名称,编号,单价,数量,入库) select i, '品'||i, "
                  "case when i%4=0 then '3.50' else 'N'||i end, i*1.5, i%7, "
                  "datetime('2024-01-02', '+'||(i%24)||' hours', '+'||(i%60)||' minutes') from n",
                  "insert into 物料(ID,名称,编号,单价,数量,入库) select i, '品'||i, "
                  "case when i%4=0 then '3.50' else 'N'||i end, i*1.5, i%7, "
                  "timestamp '2024-01-02' + (i%24) * interval '1 hour' + (i%60) * interval '1 minute' "
                  "from generate_series(1,%1) as i")
                 .arg(n));
        if (onPostgres())
            exec(QStringLiteral("select setval('物料_id_seq', %1)").arg(n));
    }

    void Load(const QString &sql = QStringLiteral("select * from 物料 where Filter()"))
    {
        grid->SQLText = sql;
        grid->ReloadFlag = 1;
        grid->LoadFromSql();
    }

    // Command 38 with the export dialog answered: its sheet name and header box.
    int Export(const QString &sheet, bool header)
    {
        ModalDialogs<COutExcel> answer([&](COutExcel &dialog) {
            dialog.SheetNameEdit()->setText(sheet);
            dialog.WithHeaderCheck()->setChecked(header);
            dialog.OnOK();
            if (dialog.isVisible())
                dialog.reject();
        });
        ControlCommandRecord record;
        return int(grid->OnDataChange(CMD_EXPORT_EXCEL, record));
    }

    QList<QStringList> Stored()
    {
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select 名称,编号,单价,数量,入库 from 物料 order by ID")));
        QList<QStringList> rows;
        for (rs.MoveFirst(); rs.IsOpen() && !rs.IsEof(); rs.MoveNext()) {
            QStringList row;
            for (int i = 0; i < 5; ++i)
                row << rs.GetFieldTextAt(i, 2, 1);
            rows << row;
        }
        return rows;
    }

    // A workbook of texts, row by row, with one sheet.
    QString Workbook(const QString &name, const QList<QStringList> &rows)
    {
        const QString path = folder.file(name);
        platform::XlsxWriter writer;
        EXPECT_TRUE(writer.begin(path, {platform::XlsxSheet{QStringLiteral("入库单"), false}}, 0));
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                if (!rows[r][c].isEmpty()) {
                    EXPECT_TRUE(writer.writeText(0, r, c, rows[r][c]));
                }
            }
        }
        EXPECT_TRUE(writer.close()) << qPrintable(writer.errorString());
        return path;
    }

    // The import dialog on the grid, opened on a workbook's first sheet.
    std::unique_ptr<CInputExcel> ImportDialog(const QString &path, bool header)
    {
        auto dialog = std::make_unique<CInputExcel>(&window);
        dialog->OwnerGrid = grid;
        dialog->InitDialog();
        EXPECT_TRUE(dialog->OpenWorkbook(path));
        dialog->FirstRowHeader()->setChecked(header);
        dialog->SheetBox()->setCurrentIndex(0);
        return dialog;
    }

    static void Map(CInputExcel &dialog, const QStringList &choices)
    {
        for (int row = 0; row < choices.size(); ++row)
            dialog.MappingList()->SetItemText(row, 1, choices[row]);
    }

    QWidget window;
    CGridCtrl *grid = nullptr;
    QStringList opened;

private:
    platform::ShellOpenHandler previousOpen_;
};
VESK_DATABASE_TEST_SUITE(GridExcelTest);

TEST(ExcelColumnsTest, NamesAndNumbersOfSheetColumns)
{
    const struct {
        int column;
        const char *name;
    } names[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {255, "IV"}, {701, "ZZ"}};
    for (const auto &n : names) {
        EXPECT_EQ(ExcelColumnName(n.column), QString::fromLatin1(n.name));
        EXPECT_EQ(ExcelColumnNumber(QString::fromLatin1(n.name)), n.column + 1);
    }
    for (const char *other : {"a", "", "AAA", "A1", "Ä"})
        EXPECT_EQ(ExcelColumnNumber(QString::fromUtf8(other)), 0) << other;
}

TEST(ExcelExportTest, TheAnswerIsReadAsItStandsAndABrokenOneWritesNothing)
{
    CGridCtrl grid(1, 3, 1, 1);
    grid.DataKeyField = QStringLiteral("ID");
    grid.SetItemText(0, 1, QStringLiteral("金额"));
    grid.GetCell(0, 1)->Param = 131;
    grid.GetCell(0, 1)->SetSpareInteger(2);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.xlsx"));
    // Entities, CDATA, an empty value, values out of column order, a row of its own
    // without values, and the key column, which is left out.
    const ExcelExportResult written = WriteResultWorkbook(
        grid,
        QStringLiteral("<?xml version=\"1.0\"?><Contents><FIELD><COL TYPE=\"3\">ID</COL><COL TYPE=\"202\">名称</COL>"
                       "<COL TYPE='131'>金额</COL></FIELD>"
                       "<ROW><ID>1</ID><名称>A&amp;B &lt;1&gt;</名称><金额>3.5</金额></ROW>"
                       "<ROW><金额>abc</金额><名称><![CDATA[<x>]]></名称><ID>2</ID></ROW>"
                       "<ROW/><ROW><名称/><金额>-1.005e1</金额></ROW></Contents>"),
        QStringLiteral("表"), true, path);
    ASSERT_TRUE(written.ok) << qPrintable(written.error);
    EXPECT_EQ(written.rows, 4);
    platform::WorkbookReader reader;
    platform::SheetCells cells;
    ASSERT_TRUE(reader.open(path) && reader.readSheet(0, &cells)) << qPrintable(reader.errorString());
    const QList<QStringList> expected = {{QStringLiteral("名称"), QStringLiteral("金额")},
                                         {QStringLiteral("A&B <1>"), QStringLiteral("3.50")},
                                         {QStringLiteral("<x>"), QStringLiteral("0.00")},
                                         {QString(), QString()},
                                         {QString(), QStringLiteral("-10.05")}};
    EXPECT_EQ(cells.rowCount(), 5);
    EXPECT_EQ(cells.columnCount(), 2);
    for (int row = 0; row < expected.size(); ++row) {
        for (int col = 0; col < 2; ++col)
            EXPECT_EQ(cells.text(row + 1, col + 1), expected[row][col]) << row << "," << col;
    }

    for (const char *broken : {"", "<Contents><FIELD><COL>A</COL></FIELD><ROW><A>1</A>",
                               "<Contents><ROW><A>1</B></ROW></Contents>", "<Contents><ROW><A>1</A></ROW>",
                               "text<Contents/>"}) {
        const QString other = dir.filePath(QStringLiteral("broken.xlsx"));
        const ExcelExportResult refused = WriteResultWorkbook(grid, QString::fromUtf8(broken), QStringLiteral("表"), true, other);
        EXPECT_FALSE(refused.ok) << broken;
        EXPECT_EQ(refused.error, QStringLiteral("查询结果不是有效的XML文档")) << broken;
        EXPECT_FALSE(QFile::exists(other)) << broken;
    }
}

TEST_P(GridExcelTest, AHundredThousandRowGridExportsEveryRowAsShownAndReadsBackEqual)
{
    AddMaterials(100010);
    grid->FilterText = QStringLiteral("ID>10");
    grid->CurrentSortText = QStringLiteral("ID desc");
    Load();
    ASSERT_EQ(grid->RecordCount, 100000);
    ASSERT_EQ(grid->GetRowCount(), 31); // one page of 30 shows
    ASSERT_EQ(Export(QStringLiteral("物料"), true), 1);
    ASSERT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'\n'));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith(folder.file(QStringLiteral("Temporary/物料_")))) << qPrintable(opened[0]);

    platform::WorkbookReader reader;
    ASSERT_TRUE(reader.open(opened[0])) << qPrintable(reader.errorString());
    EXPECT_EQ(reader.sheetNames(), QStringList{QStringLiteral("物料")});
    platform::SheetCells cells;
    ASSERT_TRUE(reader.readSheet(0, &cells)) << qPrintable(reader.errorString());
    ASSERT_EQ(cells.rowCount(), 100001);
    ASSERT_EQ(cells.columnCount(), 5); // the key column is not exported
    for (int col = 1; col <= 5; ++col)
        EXPECT_EQ(cells.text(1, col), kColumns[col - 1]);
    int wrong = 0;
    for (int row = 2; row <= 100001 && wrong < 5; ++row) {
        const QStringList expected = MaterialRow(100010 - (row - 2));
        for (int col = 1; col <= 5; ++col) {
            if (cells.text(row, col) != expected[col - 1]) {
                ADD_FAILURE() << "row " << row << " column " << col << ": " << qPrintable(cells.text(row, col))
                              << " != " << qPrintable(expected[col - 1]);
                ++wrong;
            }
        }
    }

    // LibreOffice reads the same cells, the texts that look like numbers as texts.
    QString problem;
    const QString csv = ConvertWithLibreOffice(opened[0], QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                                               folder.path(), &problem);
    if (csv.isEmpty())
        SKIP_OR_FAIL_WITHOUT_OFFICE(problem);
    const QList<QStringList> rows = ReadCsv(csv);
    ASSERT_EQ(rows.size(), 100001);
    wrong = 0;
    for (int row = 1; row <= rows.size() && wrong < 5; ++row) {
        for (int col = 1; col <= 5; ++col) {
            if (rows[row - 1].value(col - 1) != cells.text(row, col)) {
                ADD_FAILURE() << "LibreOffice row " << row << " column " << col << ": "
                              << qPrintable(rows[row - 1].value(col - 1)) << " != " << qPrintable(cells.text(row, col));
                ++wrong;
            }
        }
    }
}

TEST_P(GridExcelTest, ExportRefusalsAndAFailedQueryAreSaidAndWriteNothing)
{
    AddMaterials(3);
    Load(QStringLiteral("select * from 物料 where ID>1"));
    ASSERT_EQ(grid->GetRowCount(), 3);
    // Without the header the data still start at row 2; the first row stays empty.
    ASSERT_EQ(Export(QStringLiteral("无表头"), false), 1);
    ASSERT_EQ(opened.size(), 1);
    platform::WorkbookReader reader;
    platform::SheetCells cells;
    ASSERT_TRUE(reader.open(opened[0]) && reader.readSheet(0, &cells));
    EXPECT_EQ(cells.rowCount(), 3);
    EXPECT_EQ(cells.text(1, 1), QString());
    EXPECT_EQ(cells.text(2, 1), QStringLiteral("品2"));
    EXPECT_EQ(cells.text(3, 2), QStringLiteral("N3"));
    // The sheet declares what it holds: five columns of rows 2 and 3, and only
    // those five columns formatted, not the sheet's whole width.
    platform::ZipReader package;
    ASSERT_TRUE(package.open(opened[0])) << qPrintable(package.errorString());
    const QByteArray sheetXml = package.read(QStringLiteral("xl/worksheets/sheet1.xml")).value_or(QByteArray());
    EXPECT_TRUE(sheetXml.contains("<dimension ref=\"A2:E3\"/>")) << sheetXml.left(600).constData();
    EXPECT_TRUE(sheetXml.contains("<col min=\"1\" max=\"5\"")) << sheetXml.left(600).constData();
    EXPECT_EQ(sheetXml.count("<col "), 1);

    const struct {
        const char *sheet;
        const char *message;
    } refused[] = {{"", "请输入一个工作表名称"}, {"a:b", "工作表名称不能包含 [ ] : * ? / \\ 这些字符"}};
    for (const auto &r : refused) {
        boxes.clear();
        EXPECT_EQ(Export(QString::fromUtf8(r.sheet), true), 0);
        ASSERT_FALSE(boxes.texts().isEmpty());
        EXPECT_EQ(boxes.texts().first(), QString::fromUtf8(r.message));
    }

    // The table went away since the grid loaded: the failed query is said, and
    // nothing is written or opened.
    exec(QStringLiteral("drop table 物料"));
    boxes.clear();
    EXPECT_EQ(Export(QStringLiteral("物料"), true), 0);
    // The database's words (from the request layer), then the export's own.
    ASSERT_FALSE(boxes.texts().isEmpty());
    EXPECT_LE(boxes.texts().size(), 2);
    EXPECT_TRUE(boxes.texts().last().startsWith(QStringLiteral("导出失败:无法查询表格的数据")))
        << qPrintable(boxes.texts().last());
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(QDir(folder.file(QStringLiteral("Temporary"))).entryList(QDir::Files).size(), 1);
}

TEST_P(GridExcelTest, XlsxAndXlsSheetsImportAsOneRequestAndTheGridReloads)
{
    Load(QStringLiteral("select * from 物料"));
    ASSERT_EQ(grid->GetColumnCount(), 6);
    // The sheet's columns in another order than the table's fields, a header row.
    const QString xlsx = Workbook(QStringLiteral("入库.xlsx"),
                                  {{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("单价"),
                                    QStringLiteral("入库"), QStringLiteral("编号")},
                                   {QStringLiteral("3.50"), QStringLiteral("螺丝"), QStringLiteral("12.5"),
                                    QStringLiteral("2024-03-01 08:00:00"), QStringLiteral("x")},
                                   {QStringLiteral("A-2"), QStringLiteral("O'Brien <垫片>"), QString(),
                                    QStringLiteral("2024-03-02"), QStringLiteral("y")}});
    ModalDialogs<CInputExcel> answer([&](CInputExcel &dialog) {
        ASSERT_TRUE(dialog.OpenWorkbook(xlsx));
        dialog.SheetBox()->setCurrentIndex(0);
        dialog.FirstRowHeader()->click(); // header on: the choices are the header texts
        CEditListCtrl *list = dialog.MappingList();
        // The fields, then the key, which nothing presets: left so, the database numbers the rows.
        EXPECT_EQ(list->GetItemCount(), 6);
        EXPECT_EQ(list->GetItemText(5, 0), QStringLiteral("ID"));
        EXPECT_EQ(list->GetItemText(5, 1), QString());
        EXPECT_EQ(list->GetItemText(0, 0), QStringLiteral("名称"));
        EXPECT_EQ(list->GetItemText(0, 1), QStringLiteral("编号")); // preset by position
        Map(dialog, {QStringLiteral("名称"), QStringLiteral("编号"), QStringLiteral("单价"), QString(),
                     QStringLiteral("入库")});
        dialog.OnOK();
    });
    ControlCommandRecord record;
    EXPECT_EQ(grid->OnDataChange(CMD_IMPORT_EXCEL, record), 1);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("数据导入成功")});
    const QList<QStringList> stored = Stored();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].mid(0, 3), QStringList({"螺丝", "3.50", "12.50"}));
    EXPECT_EQ(stored[0][4], QStringLiteral("2024-03-01 08:00:00"));
    EXPECT_EQ(stored[1][0], QStringLiteral("O'Brien <垫片>"));
    EXPECT_EQ(stored[1][4], QStringLiteral("2024-03-02 00:00:00"));
    // The grid loaded again and shows the new rows.
    EXPECT_EQ(grid->GetRowCount(), 3);

    // The same sheet as an .xls file that LibreOffice wrote, header off, with new codes.
    const QString other = Workbook(QStringLiteral("旧版.xlsx"),
                                   {{QStringLiteral("钉子"), QStringLiteral("B-1"), QStringLiteral("0.5")},
                                    {QStringLiteral("铆钉"), QStringLiteral("B-2"), QStringLiteral("-2")}});
    QString problem;
    const QString xls = ConvertWithLibreOffice(other, QStringLiteral("xls"), folder.path(), &problem);
    if (xls.isEmpty())
        SKIP_OR_FAIL_WITHOUT_OFFICE(problem);
    boxes.clear();
    auto dialog = ImportDialog(xls, false);
    // Header off: the choices are the column letters, fields preset A, B, C in order.
    EXPECT_EQ(dialog->MappingList()->GetItemText(0, 1), QStringLiteral("A"));
    EXPECT_EQ(dialog->MappingList()->GetItemText(2, 1), QStringLiteral("C"));
    EXPECT_EQ(dialog->MappingList()->GetItemText(3, 1), QString());
    dialog->OnOK();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("数据导入成功")});
    const QList<QStringList> all = Stored();
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[2].mid(0, 3), QStringList({"钉子", "B-1", "0.50"}));
    EXPECT_EQ(all[3].mid(0, 3), QStringList({"铆钉", "B-2", "-2.00"}));
}

// A table keyed by a code: the key is offered last in the mapping, preset to no
// column, and the sheet's codes go with their rows; a row without a code is
// refused naming the key. Before, the key was never offered and no row of such a
// table could be imported, the database having no code to give it.
TEST_P(GridExcelTest, ATableKeyedByACodeTakesTheCodesOfTheSheet)
{
    exec(QStringLiteral("create table 货品(代码 varchar(10) primary key, 名称 varchar(30))"));
    grid->DataList = QStringLiteral("货品");
    grid->DataKeyField = QStringLiteral("代码");
    Load(QStringLiteral("select * from 货品"));
    const QString xlsx = Workbook(QStringLiteral("货品.xlsx"), {{QStringLiteral("名称"), QStringLiteral("代码")},
                                                               {QStringLiteral("螺丝"), QStringLiteral("A-01")},
                                                               {QStringLiteral("垫片"), QStringLiteral("A-02")}});
    const auto goods = [] {
        CSendData request;
        request.Command = RequestCommand::Query;
        request.SqlText = QStringLiteral("select 代码, 名称 from 货品 order by 代码");
        CGetData reply;
        QList<ResultRow> rows;
        EXPECT_TRUE(SubmitRequest(reply, request) == 1 && ReadResultRows(reply.ResultXml, &rows));
        QStringList lines;
        for (const ResultRow &row : rows)
            lines << row.value(QStringLiteral("代码")) + u'/' + row.value(QStringLiteral("名称"));
        return lines;
    };

    // The code left unmapped: refused, naming the key; nothing stored.
    auto unmapped = ImportDialog(xlsx, true);
    CEditListCtrl *list = unmapped->MappingList();
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0, 0), QStringLiteral("名称"));
    EXPECT_EQ(list->GetItemText(0, 1), QStringLiteral("名称"));
    EXPECT_EQ(list->GetItemText(1, 0), QStringLiteral("代码"));
    EXPECT_EQ(list->GetItemText(1, 1), QString());
    unmapped->OnOK();
    EXPECT_NE(unmapped->result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.texts().join(u'|').contains(QStringLiteral("代码"))) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_TRUE(goods().isEmpty());

    boxes.clear();
    auto mapped = ImportDialog(xlsx, true);
    Map(*mapped, {QStringLiteral("名称"), QStringLiteral("代码")});
    mapped->OnOK();
    EXPECT_EQ(mapped->result(), QDialog::Accepted);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("数据导入成功")});
    EXPECT_EQ(goods(), (QStringList{QStringLiteral("A-01/螺丝"), QStringLiteral("A-02/垫片")}));
}

// The workbook is read once, when it is chosen: a file changed or gone since is
// not read again for the sheet or for the import; a workbook that declares more
// than can be read is refused with a reason and lists nothing.
TEST_P(GridExcelTest, TheWorkbookIsReadOnceAndAnOversizedOneIsRefused)
{
    Load(QStringLiteral("select * from 物料"));
    const QString path = Workbook(QStringLiteral("一次.xlsx"), {{QStringLiteral("甲"), QStringLiteral("A-1")},
                                                               {QStringLiteral("乙"), QStringLiteral("A-2")}});
    auto dialog = std::make_unique<CInputExcel>(&window);
    dialog->OwnerGrid = grid;
    dialog->InitDialog();
    ASSERT_TRUE(dialog->OpenWorkbook(path));
    Workbook(QStringLiteral("一次.xlsx"), {{QStringLiteral("丙")}});
    QFile::remove(path);
    dialog->SheetBox()->setCurrentIndex(0);
    EXPECT_EQ(dialog->MappingList()->GetItemText(1, 1), QStringLiteral("B"));
    Map(*dialog, {QStringLiteral("A"), QStringLiteral("B")});
    dialog->OnOK();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("数据导入成功")});
    const QList<QStringList> stored = Stored();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[1].mid(0, 2), QStringList({"乙", "A-2"}));

    QList<QByteArray> sheets;
    for (int i = 0; i < 200; ++i)
        sheets << XlsSheet(65536, 256);
    const QString bomb = folder.file(QStringLiteral("炸弹.xls"));
    {
        QFile file(bomb);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(XlsCompoundFile(XlsWorkbookStream(sheets)));
    }
    boxes.clear();
    auto refused = std::make_unique<CInputExcel>(&window);
    refused->OwnerGrid = grid;
    refused->InitDialog();
    EXPECT_FALSE(refused->OpenWorkbook(bomb));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().first().startsWith(QStringLiteral("工作簿过大,无法读取:"))) << qPrintable(boxes.texts().first());
    EXPECT_EQ(refused->SheetBox()->count(), 0);
}

TEST_P(GridExcelTest, ABadCellStopsTheImportAndABadRowLeavesNothing)
{
    AddMaterials(1);
    exec(QStringLiteral("create unique index 物料编号 on 物料(编号)"));
    Load(QStringLiteral("select * from 物料"));
    const struct {
        QStringList row;
        const char *message;
    } stops[] = {
        {{QStringLiteral("甲"), QStringLiteral("C-1"), QStringLiteral("12,5"), QStringLiteral("2024-01-01")},
         "数据错误:第3行第3列数据应为数值型,请检查！"},
        {{QStringLiteral("甲"), QStringLiteral("C-1"), QStringLiteral("1"), QString()},
         "数据错误:第3行第4列数据应为日期型,请检查！"},
        {{QStringLiteral("甲"), QStringLiteral("C-1"), QStringLiteral("1"), QStringLiteral("01/02/2024")},
         "数据错误:第3行第4列数据应为日期型,请检查！"},
        // A code the table already holds: the database refuses the row, and the
        // row before it, which it took, goes too.
        {{QStringLiteral("甲"), QStringLiteral("N1"), QStringLiteral("1"), QStringLiteral("2024-01-01")},
         "数据导入失败"},
    };
    for (const auto &stop : stops) {
        SCOPED_TRACE(stop.message);
        const QString path = Workbook(QStringLiteral("坏.xlsx"),
                                      {{kColumns[0], kColumns[1], kColumns[2], kColumns[4]},
                                       {QStringLiteral("乙"), QStringLiteral("C-0"), QStringLiteral("2"),
                                        QStringLiteral("2024-01-01 10:00:00")},
                                       stop.row});
        boxes.clear();
        auto dialog = ImportDialog(path, true);
        Map(*dialog, {kColumns[0], kColumns[1], kColumns[2], QString(), kColumns[4]});
        dialog->OnOK();
        // The database's own words come first when it refused the rows.
        ASSERT_FALSE(boxes.texts().isEmpty());
        EXPECT_EQ(boxes.texts().last(), QString::fromUtf8(stop.message));
        EXPECT_LE(boxes.texts().size(), 2);
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(Stored().size(), 1);
    }
}

TEST_P(GridExcelTest, TheDialogsAsTheyShow)
{
    AddMaterials(2);
    Load(QStringLiteral("select * from 物料"));
    const QString path = Workbook(QStringLiteral("看.xlsx"), {{QStringLiteral("名称"), QStringLiteral("编号")},
                                                              {QStringLiteral("甲"), QStringLiteral("A")}});
    auto input = std::make_unique<CInputExcel>(&window);
    input->OwnerGrid = grid;
    input->InitDialog();
    // "...": the workbook comes from the file dialog, whose choices read Chinese
    // beside the texts the program always gave.
    QString filter;
    const platform::FileDialogHandler previous = platform::setFileDialogHandler([&](const platform::FileDialogRequest &request) {
        filter = request.filter;
        return path;
    });
    input->OnBrowse();
    platform::setFileDialogHandler(previous);
    EXPECT_EQ(filter, QStringLiteral("Excel文件 (*.xlsx;*.xls)|*.xlsx;*.xls|xls Files (*.xls)|*.xls|All Files (*.*)|*.*||"));
    ASSERT_EQ(input->SheetBox()->count(), 1);
    input->FirstRowHeader()->setChecked(true);
    input->SheetBox()->setCurrentIndex(0);
    input->FirstRowHeader()->click();
    input->FirstRowHeader()->click();
    input->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(input->MappingList()->GetItemText(1, 1), QStringLiteral("编号"));
    grabToPng(input.get(), QStringLiteral("grid-excel-import-%1").arg(onPostgres() ? "pg" : "sqlite"));
    COutExcel output(&window);
    output.OwnerGrid = grid;
    output.InitDialog();
    output.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(output.SheetNameEdit()->text(), QStringLiteral("新工作表"));
    EXPECT_TRUE(output.WithHeaderCheck()->isChecked());
    grabToPng(&output, QStringLiteral("grid-excel-export-%1").arg(onPostgres() ? "pg" : "sqlite"));
}

// A price cell (a numeric column) holds the characters "0123456789.-" only:
// "1e3" and " 12" stop the import with the number message; "1.2.3" and "-"
// pass that check and the database refuses them, storing nothing. A quantity
// cell (an integer column) must read whole: a date preset by position onto it
// would be stored as 2026 in every row.
TEST_P(GridExcelTest, CellsThatAreNoNumbersStopTheImportByRowAndColumn)
{
    Load(QStringLiteral("select * from 物料"));
    const struct {
        QStringList row;
        const char *message;
    } stops[] = {
        {{QStringLiteral("甲"), QStringLiteral("C-1"), QStringLiteral("1e3"), QStringLiteral("4")},
         "数据错误:第2行第3列数据应为数值型,请检查！"},
        {{QStringLiteral("甲"), QStringLiteral("C-1"), QStringLiteral(" 12"), QStringLiteral("4")},
         "数据错误:第2行第3列数据应为数值型,请检查！"},
        {{QStringLiteral("甲"), QStringLiteral("C-1"), QStringLiteral("1.2.3"), QStringLiteral("4")}, "数据导入失败"},
        {{QStringLiteral("甲"), QStringLiteral("C-1"), QStringLiteral("-"), QStringLiteral("4")}, "数据导入失败"},
        {{QStringLiteral("甲"), QStringLiteral("C-1"), QStringLiteral("2"), QStringLiteral("2026-01-01")},
         "数据错误:第2行第4列数据应为数值型,请检查！"},
        {{QStringLiteral("甲"), QStringLiteral("C-1"), QStringLiteral("2"), QStringLiteral("abc")},
         "数据错误:第2行第4列数据应为数值型,请检查！"},
        {{QStringLiteral("甲"), QStringLiteral("C-1"), QStringLiteral("2"), QStringLiteral("2.5")},
         "数据错误:第2行第4列数据应为数值型,请检查！"},
    };
    for (const auto &stop : stops) {
        SCOPED_TRACE(stop.message);
        // No heading row: the fields are preset to the sheet's columns by position.
        const QString path = Workbook(QStringLiteral("数.xlsx"),
                                      {{QStringLiteral("乙"), QStringLiteral("C-0"), QStringLiteral("2"),
                                        QStringLiteral("3")},
                                       stop.row});
        boxes.clear();
        auto dialog = ImportDialog(path, false);
        dialog->OnOK();
        // The database's own words come first when it refused the row.
        ASSERT_FALSE(boxes.texts().isEmpty());
        EXPECT_EQ(boxes.texts().last(), QString::fromUtf8(stop.message));
        EXPECT_LE(boxes.texts().size(), 2);
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        EXPECT_TRUE(Stored().isEmpty());
    }
    // Numbers as the sheet holds them go in as numbers.
    const QString path = Workbook(QStringLiteral("好.xlsx"),
                                  {{QStringLiteral("乙"), QStringLiteral("C-0"), QStringLiteral("-2.5"),
                                    QStringLiteral("12")}});
    boxes.clear();
    auto dialog = ImportDialog(path, false);
    dialog->OnOK();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("数据导入成功")});
    ASSERT_EQ(Stored().size(), 1);
    EXPECT_EQ(Stored()[0].mid(2, 2), QStringList({QStringLiteral("-2.50"), QStringLiteral("12")}));
}

} // namespace
} // namespace vesk::test
