// Importing a row of cells from the columns of a data source (both engines):
// the bands and sources offered, the checks of "确定", the widths and places
// of the new cells, and each field cell keeping the source it was listed from.
#include "designer_readings.h"
#include "report_designer_fixture.h"

#include "reports/designer/cell_input.h"
#include "reports/designer/report_designer_commands.h"
#include "reports/designer/report_frm.h"
#include "reports/designer/report_view.h"
#include "runtime/control_type_code.h"
#include "support/grab_png.h"
#include "support/panel_designs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

namespace vesk::test {
namespace {

// Ticks each row whose text matches one of the names, ignoring case. Rows it does not name keep
// their state and are never unticked, and a name with no row ticks nothing.
void Tick(QListWidget *list, const QStringList &names)
{
    for (int row = 0; row < list->count(); ++row)
        if (names.contains(list->item(row)->text(), Qt::CaseInsensitive))
            list->item(row)->setCheckState(Qt::Checked);
}

// One cell as read back from a band, so whole rows can be compared with operator== and printed by
// gtest.
struct Made {
    ReportRect rect;
    qint32 kind;
    QString text;   // cell text of text cells
    QString source; // source of field cells
    QString field;  // field name, upper case
};

// Reads the band's cells in band order, starting at index `from`. Passing the cell count taken
// before an import yields only the cells that import added.
QList<Made> Cells(const CReportBand &band, qsizetype from = 0)
{
    QList<Made> cells;
    for (qsizetype i = from; i < band.CellCount(); ++i) {
        const CReportCell &c = *band.Cell(i);
        cells.append({c.Rect, c.CellKind, c.CellText, c.CellSource, c.FieldName.toUpper()});
    }
    return cells;
}

// Texts are compared in upper case, so an expected caption "a" matches a cell text "A". Fields are
// already upper case from Cells.
bool operator==(const Made &x, const Made &y)
{
    return x.rect == y.rect && x.kind == y.kind && x.text.toUpper() == y.text.toUpper() && x.source == y.source
           && x.field == y.field;
}

std::ostream &operator<<(std::ostream &out, const Made &m)
{
    return out << "{(" << m.rect.left << "," << m.rect.top << "," << m.rect.right << "," << m.rect.bottom << ") "
               << m.kind << " " << m.text.toStdString() << " " << m.source.toStdString() << " "
               << m.field.toStdString() << "}";
}

// Stores panel 401, whose own query and grid "g" (columns aliased a, b, c) are the sources the
// dialog can read, and builds the design whose bands the dialog lists.
class CellImportTest : public ReportDesignerTest {
protected:
    void SetUp() override
    {
        ReportDesignerTest::SetUp();
        // A skipped or failed base set-up leaves nothing to store the panel into, so the rest is
        // not run.
        if (IsSkipped() || HasFatalFailure())
            return;
        useLocal();
        auto panel = PanelDesign(QSize(800, 600), QStringLiteral("订单窗口"), QStringLiteral("订单"));
        panel->Str3 = QStringLiteral("select OrderID,Customer from orders where OrderID=?OrderID");
        AddControl(*panel, CONTROL_GRID, QRect(0, 0, 300, 200), QStringLiteral("g"),
                   QStringLiteral("select Product as a,Qty as b,Price as c from items where OrderID=?OrderID"));
        storePanel(401, *panel);

        // 表头 on the panel, 明细 (170 mm wide) on the grid with two
        // details joined, a group's detail band, an unused kind and a band
        // of a kind without a name.
        page = CReportView::DefaultDesign();
        page->Band(0)->BandSource = QStringLiteral("订单");
        page->Band(2)->BandSource = QStringLiteral("g");
        page->Band(2)->DetailSwitch = QStringLiteral("x;y");
        // All three new bands take band 3's rect (8 mm, that is 800 units, tall each), so they
        // overlap the page footer until a test moves them.
        for (const qint32 kind : {13, 7, 15})
            AddBand(*page, kind, 8).Rect = page->Band(3)->Rect;
    }

    // The dialog's Page points into the fixture's `page`, so `page` must outlive the dialog.
    // Showing the dialog runs its first filling of the lists.
    std::unique_ptr<CCellInput> openDialog()
    {
        auto dialog = std::make_unique<CCellInput>();
        dialog->Page = page.get();
        dialog->SourceNodeId = 401;
        dialog->show();
        return dialog;
    }

    std::unique_ptr<CReportPage> page;
};
VESK_SERVER_TEST_SUITE(CellImportTest);

TEST_P(CellImportTest, TheSourceBandsGatherSourcesAndTheirColumns)
{
    // The bands made last stand under 明细, above the page footer: the lists
    // follow the page's order of bands all the same, not their places on it.
    const qint32 below = page->Band(2)->Rect.bottom;
    // Band 4 (kind 7) goes right under 明细, band 6 (kind 15) 800 units lower, and the page footer
    // (band 3) 1600 lower. Band 5 (kind 13) stays where the footer was.
    const std::pair<qsizetype, qint32> stacked[] = {{4, below}, {6, below - 800}, {3, below - 1600}};
    for (const auto &[index, top] : stacked) {
        ReportRect &rect = page->Band(index)->Rect;
        // The bottom is set before the top is overwritten, so each band keeps its old height top -
        // bottom.
        rect.bottom = top - (rect.top - rect.bottom);
        rect.top = top;
    }
    const auto dialog = openDialog();
    const QStringList bands{"表头", "明细头", "明细", "页尾", "明细1", ""};
    EXPECT_EQ(Texts(dialog->SourceBandBox), bands);
    EXPECT_EQ(Texts(dialog->TargetBandBox), bands);
    // The item data holds the band kind: entry 4, "明细1", is kind 13.
    EXPECT_EQ(dialog->TargetBandBox->itemData(4).toInt(), 13);

    // Each chosen band adds its source and its details, whole, empty ones too.
    Choose(dialog->SourceBandBox, QStringLiteral("明细"));
    Choose(dialog->SourceBandBox, QStringLiteral("表头"));
    EXPECT_EQ(Texts(dialog->SourceBox), (QStringList{"g", "x;y", "订单", ""}));

    // A source's columns are added unticked, again when chosen again; a name
    // with nothing behind it adds none.
    Choose(dialog->SourceBox, QStringLiteral("g"));
    Choose(dialog->SourceBox, QStringLiteral("x;y"));
    Choose(dialog->SourceBox, QStringLiteral("g"));
    QStringList columns;
    for (const QString &column : Texts(dialog->FieldList))
        columns << column.toUpper();
    // Column names are upper-cased so the check holds in either case the columns come back. "g" is
    // read twice (A, B, C twice) and "x;y" adds nothing.
    EXPECT_EQ(columns, (QStringList{"A", "B", "C", "A", "B", "C"}));
    EXPECT_TRUE(Texts(dialog->FieldList, true).isEmpty());
    grabToPng(dialog.get(), QStringLiteral("cell-import"));
}

TEST_P(CellImportTest, OkChecksTheChoicesInOrder)
{
    const auto dialog = openDialog();
    // The messages in the order "确定" checks the choices. After each click, one step fills in the
    // choice just refused, so the next click fails on the next check.
    const QStringList expected{"请选择导入类型", "请选择导入区段", "请选择导入字段", "请选择数据源"};
    // The last step is empty because no click follows the fourth message.
    const std::function<void()> steps[] = {
        [&] { Choose(dialog->ImportTypeBox, QStringLiteral("字段")); },
        [&] { Choose(dialog->TargetBandBox, QStringLiteral("明细")); },
        [&] {
            Choose(dialog->SourceBandBox, QStringLiteral("明细"));
            Choose(dialog->SourceBox, QStringLiteral("g"));
            Tick(dialog->FieldList, {"a"});
            // Clearing the source after a field is ticked leaves the data source as the only
            // missing choice.
            dialog->SourceBox->setCurrentIndex(-1);
        },
        [] {},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        boxes.clear();
        dialog->OkButton()->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, expected[i]);
        EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
        EXPECT_TRUE(dialog->isVisible());
        // A refused "确定" adds no cell to the receiving band.
        EXPECT_EQ(page->Band(2)->CellCount(), 0);
        steps[i]();
    }
}

TEST_P(CellImportTest, ImportedCellsShareTheBandsWidthUnderTheCurrentCell)
{
    // An expected field cell 800 units tall from source "g". The top defaults to 0, the top of the
    // band.
    const auto field = [](qint32 left, qint32 width, const QString &name, qint32 top = 0) {
        return Made{{left, top, left + width, top - 800}, ReportCellKind::Field, QString(), QStringLiteral("g"), name};
    };
    const auto caption = [](qint32 left, qint32 width, const QString &name) {
        return Made{{left, 0, left + width, -800}, ReportCellKind::Text, name, QString(), QString()};
    };
    // 明细 is 17000 units wide. Three cells each get 17000 / 3 = 5666 (truncated), and six get 2833.
    // So the row ends at 16998, not 17000.
    const struct {
        const char *name;
        QString type;
        bool captions;
        QList<Made> cells;
    } cases[] = {
        {"fields", QStringLiteral("字段"), false, {field(0, 5666, "A"), field(5666, 5666, "B"), field(11332, 5666, "C")}},
        {"with captions",
         QStringLiteral("字段"),
         true,
         {caption(0, 2833, "a"), field(2833, 2833, "A"), caption(5666, 2833, "b"), field(8499, 2833, "B"),
          caption(11332, 2833, "c"), field(14165, 2833, "C")}},
        {"texts",
         QStringLiteral("文本"),
         false,
         {caption(0, 5666, "a"), caption(5666, 5666, "b"), caption(11332, 5666, "c")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CReportBand &detail = *page->Band(2);
        // The band is emptied for every case so Cells reads only this case's cells.
        detail.Cells.RemoveAll();
        const auto dialog = openDialog();
        Choose(dialog->SourceBandBox, QStringLiteral("明细"));
        Choose(dialog->SourceBox, QStringLiteral("g"));
        Tick(dialog->FieldList, {"a", "b", "c"});
        Choose(dialog->TargetBandBox, QStringLiteral("明细"));
        Choose(dialog->ImportTypeBox, c.type);
        dialog->CaptionBox->setChecked(c.captions);
        dialog->OkButton()->click();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(Cells(detail), c.cells);
    }

    // With the designer's current cell in the receiving band, the row goes
    // under it; with the current cell elsewhere, at the top.
    CReportFrm *frame = open(0, 401);
    ASSERT_NE(frame, nullptr);
    CReportView &view = *frame->GetView();
    view.Page = std::move(page);
    page.reset();
    CReportBand &detail = *view.Page->Band(2);
    detail.Cells.RemoveAll();
    CReportCell &anchor = AddCell(detail, ReportCellKind::Text, 0, 3000);
    // The anchor spans -800 to -1600, so a row placed under it starts at -1600.
    anchor.Rect = {0, -800, 3000, -1600};
    CReportCell &elsewhere = AddCell(*view.Page->Band(0), ReportCellKind::Text, 0, 3000);
    const struct {
        CReportCell *current;
        CReportBand *band;
        qint32 top;
    } places[] = {{&anchor, &detail, -1600}, {&elsewhere, view.Page->Band(0), 0}};
    for (const auto &place : places) {
        SCOPED_TRACE(place.top);
        view.CurrentCell = place.current;
        view.CurrentBand = place.band;
        // Cells made by earlier passes are skipped by reading from this count.
        const qsizetype before = detail.CellCount();
        ModalDialogs<CCellInput> user([](CCellInput &dialog) {
            Choose(dialog.SourceBandBox, QStringLiteral("明细"));
            Choose(dialog.SourceBox, QStringLiteral("g"));
            Tick(dialog.FieldList, {"b"});
            Choose(dialog.TargetBandBox, QStringLiteral("明细"));
            Choose(dialog.ImportTypeBox, QStringLiteral("字段"));
            dialog.OkButton()->click();
        });
        // Reset on each pass, so 1 shows that this one import marked the design changed.
        view.Modified = 0;
        frame->CommandAction(ID_IMPORT_CELLS)->trigger();
        ASSERT_EQ(user.count, 1);
        EXPECT_EQ(view.Modified, 1);
        // A single ticked field takes the band's whole width of 17000.
        EXPECT_EQ(Cells(detail, before), QList<Made>{field(0, 17000, "B", place.top)});
    }
}

// A page with two detail bands lists both; each entry stands for its own band,
// as source and as the band that receives the cells.
TEST_P(CellImportTest, TwoBandsOfAKindAreEachTheirOwnEntry)
{
    // The second detail band shares band 2's rect but has its own source "订单", so the lists show
    // which band an entry stands for.
    CReportBand &second = AddBand(*page, ReportBandKind::Detail, 8, QStringLiteral("订单"));
    second.Rect = page->Band(2)->Rect;
    const auto dialog = openDialog();
    // The later of the two entries "明细".
    const auto last = [](QComboBox *box) {
        int at = -1;
        for (int i = 0; i < box->count(); ++i)
            at = box->itemText(i) == QStringLiteral("明细") ? i : at;
        // Fails the test unless a second "明细" exists after the first match.
        ASSERT_GT(at, box->findText(QStringLiteral("明细"), Qt::MatchExactly));
        box->setCurrentIndex(at);
        emit box->activated(at);
    };
    last(dialog->SourceBandBox);
    EXPECT_EQ(Texts(dialog->SourceBox), (QStringList{"订单", ""}));
    Choose(dialog->SourceBox, QStringLiteral("订单"));
    Tick(dialog->FieldList, {"customer"});
    last(dialog->TargetBandBox);
    Choose(dialog->ImportTypeBox, QStringLiteral("字段"));
    dialog->OkButton()->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The first detail band receives nothing, so the target entry stood for the second band only.
    EXPECT_EQ(page->Band(2)->CellCount(), 0);
    const QList<Made> cells = Cells(second);
    ASSERT_EQ(cells.size(), 1);
    EXPECT_EQ(cells[0].field, QStringLiteral("CUSTOMER"));
    EXPECT_EQ(cells[0].source, QStringLiteral("订单"));
}

TEST_P(CellImportTest, FieldsListedFromSeveralSourcesKeepTheirOwn)
{
    const auto dialog = openDialog();
    Choose(dialog->SourceBandBox, QStringLiteral("明细"));
    Choose(dialog->SourceBandBox, QStringLiteral("表头"));
    Choose(dialog->SourceBox, QStringLiteral("g"));
    Choose(dialog->SourceBox, QStringLiteral("订单"));
    // "c" is listed from "g" and "customer" from "订单". Both are ticked and imported into one row.
    Tick(dialog->FieldList, {"c", "customer"});
    Choose(dialog->TargetBandBox, QStringLiteral("明细"));
    Choose(dialog->ImportTypeBox, QStringLiteral("字段"));
    dialog->OkButton()->click();
    const QList<Made> cells = Cells(*page->Band(2));
    ASSERT_EQ(cells.size(), 2);
    EXPECT_EQ(cells[0].field, QStringLiteral("C"));
    EXPECT_EQ(cells[0].source, QStringLiteral("g"));
    EXPECT_EQ(cells[1].field, QStringLiteral("CUSTOMER"));
    EXPECT_EQ(cells[1].source, QStringLiteral("订单"));
    // Two fields share the 17000 width as 8500 each, so the second starts at 8500.
    EXPECT_EQ(cells[1].rect, (ReportRect{8500, 0, 17000, -800}));
}

} // namespace
} // namespace vesk::test
