// The designer's 单元格属性 command: the common properties of the picked cells
// (the alignment and borders as the dialog shows them, the colours, font and
// picture only when chosen), and the single cell's dialog when nothing is
// picked, whose colours count as a change even after "取消".
#include "report_designer_fixture.h"

#include "core/object_encoding.h"
#include "platform/file_dialog.h"
#include "platform/font_dialog.h"
#include "reports/designer/all_cell_property.h"
#include "reports/designer/cell_property_dlg.h"
#include "reports/designer/report_designer_commands.h"
#include "reports/designer/report_frm.h"
#include "reports/designer/report_view.h"
#include "support/grab_png.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace vesk::test {
namespace {

// Encodes the whole cell, so comparing these bytes catches a change to any encoded field, not only
// the ones a test names.
QByteArray CellBytes(const CReportCell &cell)
{
    return ObjectToBytes(&cell);
}

// Each test starts with the default design shown in a frame, with three cells in band 2; a alone
// has its alignment, top and bottom borders, border colour and italic font set, so later checks
// can tell what a dialog wrote from what it kept.
class CommonCellPropertiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new CReportFrm;
        view = frame->GetView();
        view->Page = CReportView::DefaultDesign();
        CReportBand &detail = *view->Page->Band(2);
        a = &AddCell(detail, ReportCellKind::Field, 0, 4000, QStringLiteral("Qty"));
        a->HAlign = 2;
        a->VAlign = 0;
        a->TopBorder = a->BottomBorder = 0;
        a->BorderColor = 0x00FF00;
        a->Font.SetFaceNameStr(QStringLiteral("黑体"));
        a->Font.LogFont.lfItalic = 1;
        b = &AddCell(detail, ReportCellKind::Text, 5000, 4000);
        c = &AddCell(detail, ReportCellKind::Text, 10000, 4000);
        frame->resize(1000, 700);
        frame->show();
    }
    void TearDown() override { delete frame; }

    // Ctrl-clicks the cell, as the user picks it.
    void pick(const CReportCell &cell)
    {
        // Design y falls downwards, so band.top - 100 is just inside the band's top edge, and the
        // x is 100 units inside the cell's left edge, offset by the band's left just as the canvas
        // places cells.
        const ReportRect &band = view->Page->Band(2)->Rect;
        // With Ctrl held the click adds the cell to Selection; the second test clicks with
        // CtrlHeld 0 and Selection stays empty.
        view->CtrlHeld = 1;
        view->OnLButtonDown(view->DevicePoint(band.left + cell.Rect.left + 100, band.top - 100));
        view->OnLButtonUp();
    }

    platform::MessageBoxRecorder boxes;
    CReportFrm *frame = nullptr;
    CReportView *view = nullptr;
    CReportCell *a = nullptr;
    CReportCell *b = nullptr;
    CReportCell *c = nullptr;
};

TEST_F(CommonCellPropertiesTest, TheLookReachesEveryPickedCell)
{
    // a has left and right borders with HAlign 2, b has top and bottom borders with HAlign 1, so
    // no border and no alignment is common to both picked cells.
    a->LeftBorder = a->RightBorder = 1;
    b->HAlign = b->VAlign = 1;
    b->TopBorder = b->BottomBorder = 1;
    pick(*a);
    pick(*b);
    ASSERT_EQ(view->Selection, (QList<CReportCell *>{a, b}));

    // "确定" without touching anything: left- and top-aligned cells without
    // border lines, and nothing else changed.
    {
        // The handler runs inside the modal dialog once it opens, and count records how many times
        // it opened, so a command that never shows the dialog fails the count check.
        ModalDialogs<CAllCellProperty> untouched([](CAllCellProperty &dialog) {
            for (QCheckBox *box : dialog.Look.BorderBoxes)
                EXPECT_EQ(box->checkState(), Qt::Unchecked);
            for (QRadioButton *button : dialog.Look.HAlignButtons)
                EXPECT_FALSE(button->isChecked());
            dialog.OkButton()->click();
        });
        // Each cell as it should come out: its own bytes with the look reset.
        const auto reset = [](CReportCell &cell) {
            qint32 *const fields[] = {&cell.HAlign,    &cell.VAlign,      &cell.LeftBorder,
                                      &cell.TopBorder, &cell.RightBorder, &cell.BottomBorder};
            QList<qint32> kept;
            for (qint32 *field : fields) {
                kept << *field;
                *field = 0;
            }
            const QByteArray bytes = CellBytes(cell);
            for (int i = 0; i < kept.size(); ++i)
                *fields[i] = kept[i];
            return bytes;
        };
        const QByteArray expectedA = reset(*a);
        const QByteArray expectedB = reset(*b);
        // Both cells start with a non-zero look, so these checks keep the equality checks after
        // the command from passing vacuously.
        EXPECT_NE(CellBytes(*a), expectedA);
        EXPECT_NE(CellBytes(*b), expectedB);
        frame->CommandAction(ID_CELL_PROPERTIES)->trigger();
        ASSERT_EQ(untouched.count, 1);
        EXPECT_EQ(CellBytes(*a), expectedA);
        EXPECT_EQ(CellBytes(*b), expectedB);
        // Even with nothing touched, OK writes the blank alignment and borders into both cells,
        // and the design counts as changed.
        EXPECT_EQ(view->Modified, 1);
    }
    const QByteArray before = DesignBytes(*view->Page);

    // "取消" discards every choice.
    ModalDialogs<QColorDialog> colours([](QColorDialog &dialog) {
        dialog.setCurrentColor(QColor(0xFF, 0xEE, 0xCC));
        dialog.accept();
    });
    {
        ModalDialogs<CAllCellProperty> cancelled([](CAllCellProperty &dialog) {
            dialog.Look.BackColorButton->click();
            dialog.Look.HAlignButtons[1]->click();
            dialog.CancelButton()->click();
        });
        // Cleared first so that a 0 after the command shows that cancelling did not mark the
        // design changed.
        view->Modified = 0;
        frame->CommandAction(ID_CELL_PROPERTIES)->trigger();
        ASSERT_EQ(cancelled.count, 1);
        EXPECT_EQ(DesignBytes(*view->Page), before);
        EXPECT_EQ(view->Modified, 0);
    }

    // Centred both ways, every border, a background and a 12-point font.
    const platform::FontDialogHandler previous =
        platform::setFontDialogHandler([](const QFont &, const QColor &, QFont *font, QColor *colour) {
            QFont chosen(QStringLiteral("DejaVu Sans"));
            chosen.setPointSize(12);
            chosen.setWeight(QFont::Bold);
            *font = chosen;
            *colour = QColor(0x80, 0, 0);
            return true;
        });
    {
        ModalDialogs<CAllCellProperty> chosen([](CAllCellProperty &dialog) {
            dialog.Look.BackColorButton->click();
            dialog.Look.HAlignButtons[1]->click();
            dialog.Look.VAlignButtons[1]->click();
            for (QCheckBox *box : dialog.Look.BorderBoxes)
                box->click();
            dialog.Look.FontButton->click();
            grabToPng(&dialog, QStringLiteral("common-cell-properties"));
            dialog.OkButton()->click();
        });
        frame->CommandAction(ID_CELL_PROPERTIES)->trigger();
        // Restored before the ASSERT below, because a failing ASSERT returns from the test and
        // would leave this handler installed.
        platform::setFontDialogHandler(previous);
        ASSERT_EQ(chosen.count, 1);
    }
    EXPECT_EQ(view->Modified, 1);
    for (const CReportCell *cell : {a, b}) {
        EXPECT_EQ(cell->HAlign, 1);
        EXPECT_EQ(cell->VAlign, 1);
        EXPECT_EQ(QList<qint32>({cell->LeftBorder, cell->TopBorder, cell->RightBorder, cell->BottomBorder}),
                  QList<qint32>({1, 1, 1, 1}));
        EXPECT_EQ(cell->BackColor, 0xCCEEFF);
        // The 12-point bold face becomes lfHeight -394 and lfWeight 700; its colour QColor(0x80,
        // 0, 0) is stored as 0x000080.
        EXPECT_EQ(cell->Font.LogFont.lfHeight, -394);
        EXPECT_EQ(cell->Font.FaceName(), QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(cell->Font.LogFont.lfWeight, 700);
        EXPECT_EQ(cell->Font.TextColor, 0x000080u);
    }
    // Only chosen properties are written: the border colour stays, while the font replaces a's
    // font whole, dropping its italic.
    EXPECT_EQ(a->BorderColor, 0x00FF00) << "no border colour was chosen";
    EXPECT_EQ(a->Font.LogFont.lfItalic, 0) << "the chosen font whole";
    EXPECT_EQ(a->CellKind, ReportCellKind::Field);
    EXPECT_EQ(c->BackColor, 0xFFFFFF) << "not picked";

    // The borders and the alignment as the dialog shows them again; an empty
    // picture file still makes image cells.
    QTemporaryDir folder;
    const QString empty = folder.filePath(QStringLiteral("empty.jpg"));
    // Opening for writing creates the file with no bytes.
    QFile(empty).open(QIODevice::WriteOnly);
    const platform::FileDialogHandler files =
        platform::setFileDialogHandler([&](const platform::FileDialogRequest &) { return empty; });
    // Both cells now have all four borders and centred alignment, yet OK writes only what the
    // dialog holds: box 2 alone gives just the top border, and with no horizontal button clicked
    // HAlign becomes 0.
    ModalDialogs<CAllCellProperty> picture([](CAllCellProperty &dialog) {
        dialog.Look.BorderBoxes[2]->click();
        dialog.Look.VAlignButtons[2]->click();
        dialog.Look.PictureButton->click();
        dialog.OkButton()->click();
    });
    frame->CommandAction(ID_CELL_PROPERTIES)->trigger();
    platform::setFileDialogHandler(files);
    for (const CReportCell *cell : {a, b}) {
        EXPECT_EQ(QList<qint32>({cell->LeftBorder, cell->TopBorder, cell->RightBorder, cell->BottomBorder}),
                  QList<qint32>({0, 1, 0, 0}));
        // The empty picture file still turns both picked cells into image cells, and their
        // ValueText is left empty.
        EXPECT_EQ(cell->CellKind, ReportCellKind::Image);
        EXPECT_EQ(cell->ValueText, QString());
        EXPECT_EQ(cell->HAlign, 0);
        EXPECT_EQ(cell->VAlign, 2);
    }
    EXPECT_EQ(c->CellKind, ReportCellKind::Text);
}

TEST_F(CommonCellPropertiesTest, WithoutPickedCellsTheCurrentCellsDialogOpens)
{
    // Nothing current: nothing opens.
    {
        // With no current cell and no selection, the command shows no dialog at all.
        ModalDialogs<CCellPropertyDlg> none([](CCellPropertyDlg &dialog) { dialog.CancelButton()->click(); });
        frame->CommandAction(ID_CELL_PROPERTIES)->trigger();
        EXPECT_EQ(none.count, 0);
    }

    // A plain click makes b current without picking it.
    view->CtrlHeld = 0;
    const ReportRect &band = view->Page->Band(2)->Rect;
    view->OnLButtonDown(view->DevicePoint(band.left + b->Rect.left + 100, band.top - 100));
    view->OnLButtonUp();
    ASSERT_EQ(view->CurrentCell, b);
    ASSERT_TRUE(view->Selection.isEmpty());

    // A colour chosen and then "取消": the cell has it, and the design counts as changed.
    ModalDialogs<QColorDialog> colours([](QColorDialog &dialog) {
        // QColor(0, 0x80, 0) is stored as 0x008000, the same in either byte order.
        dialog.setCurrentColor(QColor(0, 0x80, 0));
        dialog.accept();
    });
    {
        ModalDialogs<CCellPropertyDlg> single([&](CCellPropertyDlg &dialog) {
            EXPECT_EQ(dialog.Cell, b);
            EXPECT_EQ(dialog.Band, view->Page->Band(2));
            // The colour button writes into the cell at once, so "取消" afterwards keeps the colour
            // and leaves the design marked changed.
            dialog.Look.BackColorButton->click();
            dialog.CancelButton()->click();
        });
        frame->CommandAction(ID_CELL_PROPERTIES)->trigger();
        ASSERT_EQ(single.count, 1);
        EXPECT_EQ(b->BackColor, 0x008000);
        EXPECT_EQ(view->Modified, 1);
    }

    // "取消" with nothing chosen changes nothing.
    view->Modified = 0;
    ModalDialogs<CCellPropertyDlg> idle([](CCellPropertyDlg &dialog) { dialog.CancelButton()->click(); });
    frame->CommandAction(ID_CELL_PROPERTIES)->trigger();
    ASSERT_EQ(idle.count, 1);
    EXPECT_EQ(view->Modified, 0);
}

} // namespace
} // namespace vesk::test
