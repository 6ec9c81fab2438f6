// What the report designer accepts reads back, on each engine: a length a
// stored design cannot hold is refused where it is typed (the cell bar, the
// cell, report and band dialogs), naming the field, and a design that would
// not open again is never stored over the one that does.
#include "canvas_mouse.h"
#include "report_designer_fixture.h"

#include "reports/designer/band_property_dlg.h"
#include "reports/designer/cell_bar.h"
#include "reports/designer/cell_property_dlg.h"
#include "reports/designer/report_designer_commands.h"
#include "reports/designer/report_frm.h"
#include "reports/designer/report_property_dlg.h"
#include "reports/designer/report_view.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace vesk::test {
namespace {

class ReportLengthsTest : public ReportDesignerTest {};
VESK_SERVER_TEST_SUITE(ReportLengthsTest);

// Types over an edit's text as the user does, key by key.
void TypeOver(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

TEST_P(ReportLengthsTest, LengthsAStoredDesignCannotHoldAreRefusedWhereTheyAreTyped)
{
    useLocal();
    storeReport(340, *SampleReportDesign());
    CReportFrm *frame = open(340);
    ASSERT_NE(frame, nullptr);
    frame->resize(1200, 900);
    CReportView &view = *frame->GetView();
    CReportCell &title = *view.Page->Band(0)->Cell(0);
    CanvasMouse(view).click(6500, -2800);
    ASSERT_EQ(view.CurrentCell, &title);
    const QString edgeLimit = QStringLiteral("(0.01毫米)!");

    // The cell bar: the last key that takes an edge beyond a hundred metres is
    // refused, and the bar shows the edge the cell keeps.
    CCellBar &bar = *frame->CellBar();
    TypeOver(bar.Edit(CCellBar::IDC_CELL_RIGHT), QStringLiteral("100000001"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("单元格位置\"右\"不能超出±10000000") + edgeLimit});
    EXPECT_EQ(title.Rect.right, 10000000);
    EXPECT_EQ(bar.Edit(CCellBar::IDC_CELL_RIGHT)->text(), QStringLiteral("10000000"));
    boxes.clear();
    TypeOver(bar.Edit(CCellBar::IDC_CELL_BOTTOM), QStringLiteral("10000001"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("单元格位置\"下\"不能超出±10000000") + edgeLimit});
    EXPECT_EQ(title.Rect.bottom, -1000000);
    TypeOver(bar.Edit(CCellBar::IDC_CELL_RIGHT), QStringLiteral("9000"));
    TypeOver(bar.Edit(CCellBar::IDC_CELL_BOTTOM), QStringLiteral("1600"));
    EXPECT_EQ(title.Rect, (ReportRect{0, 0, 9000, -1600}));

    // The cell dialog: refused, naming the field, and the cell is as it was.
    boxes.clear();
    {
        ModalDialogs<CCellPropertyDlg> user([](CCellPropertyDlg &dialog) {
            dialog.TopEdit->setText(QStringLiteral("-10000001"));
            dialog.OkButton()->click();
            EXPECT_TRUE(dialog.isVisible());
            dialog.reject();
        });
        view.OnCommand(ID_CELL_PROPERTIES);
        ASSERT_EQ(user.count, 1);
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("单元格位置\"上\"不能超出±10000000") + edgeLimit});
    EXPECT_EQ(title.Rect, (ReportRect{0, 0, 9000, -1600}));

    // A top margin that would move the bands beyond a hundred metres, and a
    // band height that would push the bands under it there.
    boxes.clear();
    {
        ModalDialogs<CReportPropertyDlg> user([](CReportPropertyDlg &dialog) {
            dialog.TopEdit->setText(QStringLiteral("100000"));
            dialog.OkButton()->click();
            EXPECT_TRUE(dialog.isVisible());
            dialog.reject();
        });
        view.OnCommand(ID_REPORT_PROPERTIES);
        ASSERT_EQ(user.count, 1);
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("上边距为100000毫米时,区段将移到100000毫米之外!")});
    EXPECT_EQ(view.Page->TopMargin, 20);
    boxes.clear();
    const qint32 lastBottom = view.Page->Band(view.Page->BandCount() - 1)->Rect.bottom;
    {
        ModalDialogs<CBandPropertyDlg> user([](CBandPropertyDlg &dialog) {
            for (int row = 0; row < dialog.BandList->count(); ++row)
                if (CBandPropertyDlg::EntryKind(dialog.BandList->item(row)) == ReportBandKind::ReportHeader)
                    dialog.BandList->setCurrentRow(row);
            dialog.HeightEdit->setText(QStringLiteral("99990"));
            dialog.ApplyButton->click();
            dialog.CancelButton()->click();
        });
        view.OnCommand(ID_BAND_PROPERTIES);
        ASSERT_EQ(user.count, 1);
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("区段高度为99990毫米时,区段将排到100000毫米之外!")});
    EXPECT_EQ(view.Page->Band(0)->BandHeight, 16);
    EXPECT_EQ(view.Page->Band(0)->Rect, (ReportRect{2000, -2000, 19000, -3600}));
    EXPECT_EQ(view.Page->Band(view.Page->BandCount() - 1)->Rect.bottom, lastBottom);

    // What was accepted is stored and opens again.
    view.Modified = 1;
    boxes.clear();
    frame->CommandAction(ID_SAVE_REPORT)->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
    const std::unique_ptr<CReportPage> stored = storedPage(340);
    ASSERT_TRUE(stored);
    const QByteArray saved = DesignBytes(*stored);
    EXPECT_EQ(saved, DesignBytes(*view.Page));

    // A cell sized beyond the lengths by a command that is not held to them as
    // it goes: the save says so and the stored design stays as it was.
    title.Rect.right = 10000000 + 9000;
    view.Modified = 1;
    boxes.clear();
    frame->CommandAction(ID_SAVE_REPORT)->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("有区段或单元格超出了100000毫米的范围,报表不能保存!")});
    EXPECT_EQ(view.Modified, 1);
    ASSERT_TRUE(storedPage(340));
    EXPECT_EQ(DesignBytes(*storedPage(340)), saved);
    title.Rect.right = 9000;
    view.Modified = 0;
    EXPECT_TRUE(frame->close());
    ASSERT_NE(open(340), nullptr);
}

} // namespace
} // namespace vesk::test
