// The cell properties dialog: the kinds each band offers, what changing the
// kind resets, the sources of totals, the field list of a data source read
// from the source panel's stored design (both engines), what "确定" writes and
// refuses, and the colours, font and picture written at once.
#include "designer_readings.h"
#include "report_designer_fixture.h"

#include "platform/file_dialog.h"
#include "platform/font_dialog.h"
#include "reports/designer/cell_look.h"
#include "reports/designer/cell_property_dlg.h"
#include "runtime/control_type_code.h"
#include "support/grab_png.h"
#include "support/panel_designs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace vesk::test {
namespace {

QStringList KindLabels(const QList<qint32> &kinds)
{
    QStringList labels;
    for (const qint32 kind : kinds)
        labels << ReportCellKindLabel(kind);
    return labels;
}

// A design with a band of each role and its sources: 表头 on "订单" with the
// details "x;y", 明细 on "明细表" with "d1", 明细尾 on "尾", 表尾 on "表尾源",
// and 页尾.
std::unique_ptr<CReportPage> SourcedDesign()
{
    auto page = std::make_unique<CReportPage>();
    AddBand(*page, ReportBandKind::ReportHeader, 10, QStringLiteral("订单")).DetailSwitch = QStringLiteral("x;y");
    AddBand(*page, ReportBandKind::Detail, 8, QStringLiteral("明细表")).DetailSwitch = QStringLiteral("d1");
    AddBand(*page, ReportBandKind::GroupFooter, 8, QStringLiteral("尾"));
    AddBand(*page, ReportBandKind::ReportFooter, 8, QStringLiteral("表尾源"));
    AddBand(*page, ReportBandKind::PageFooter, 8);
    return page;
}

class CellDialogTest : public ::testing::Test {
protected:
    // Opens the dialog on a cell of the page's band, as the designer does.
    std::unique_ptr<CCellPropertyDlg> open(CReportPage &page, int bandIndex, CReportCell &cell, int sourceNode = -1)
    {
        auto dialog = std::make_unique<CCellPropertyDlg>();
        dialog->Page = &page;
        dialog->Band = page.Band(bandIndex);
        dialog->Cell = &cell;
        dialog->SourceNodeId = sourceNode;
        dialog->show();
        return dialog;
    }

    platform::MessageBoxRecorder boxes;
};

TEST_F(CellDialogTest, EachBandRoleOffersItsKinds)
{
    namespace K = ReportCellKind;
    const QList<qint32> detail{K::Text,     K::Field, K::FieldName, K::FieldByIndex, K::RowColumn, K::Line,
                               K::Date,     K::DateTime, K::Time,   K::Image,        K::Query,     K::RecordNumber};
    const QList<qint32> closing{K::Text,       K::Line,         K::Date,  K::DateTime, K::Time,
                                K::GrandTotal, K::GrandAverage, K::Image, K::Query};
    const struct {
        qint32 bandKind;
        QList<qint32> kinds;
    } cases[] = {
        {ReportBandKind::Detail, detail},
        {13, detail}, // the detail band of group 1
        {23, detail},
        {ReportBandKind::ReportFooter, closing},
        {ReportBandKind::GroupHeader, closing},
        {ReportBandKind::GroupFooter, closing},
        {14, closing},
        {ReportBandKind::PageHeader,
         {K::Text, K::Field, K::Line, K::Date, K::DateTime, K::Time, K::PageNumber, K::PageCount, K::Image, K::Query,
          K::PageTotal, K::PageAverage}},
        {ReportBandKind::ReportHeader,
         {K::Text, K::Field, K::FieldName, K::FieldByIndex, K::RowColumn, K::Line, K::Date, K::DateTime, K::Time,
          K::GrandTotal, K::GrandAverage, K::Image, K::Query, K::RecordNumber}},
        {ReportBandKind::PageFooter,
         {K::Text, K::Line, K::Date, K::DateTime, K::Time, K::PageNumber, K::PageCount, K::Image, K::Query,
          K::PageTotal, K::PageAverage}},
        {8, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bandKind);
        CReportPage page;
        CReportCell &cell = AddCell(AddBand(page, c.bandKind, 8), ReportCellKind::Text, 0, 2000);
        const auto dialog = open(page, 0, cell);
        EXPECT_EQ(Texts(dialog->KindBox), KindLabels(c.kinds));
    }
    EXPECT_EQ(detail.size(), 12);
    EXPECT_EQ(closing.size(), 9);
}

TEST_F(CellDialogTest, ChangingTheKindResetsTheValueFieldsAndEnablesWhatTheKindUses)
{
    std::unique_ptr<CReportPage> page = SourcedDesign();
    CReportCell &cell = AddCell(*page->Band(1), ReportCellKind::Field, 0, 3000, QStringLiteral("Qty"));
    cell.RefRow = 3;
    cell.RefColumn = 4;
    cell.DisplayRule = QStringLiteral("?x+1");
    cell.Query = QStringLiteral("select 1");
    const auto dialog = open(*page, 1, cell);
    EXPECT_EQ(dialog->RefRowEdit->text(), QStringLiteral("3"));

    // kind: field, row, column, rule, query, source; format label
    const struct {
        QString kind;
        QList<bool> enabled;
        QString formats;
    } cases[] = {
        {QStringLiteral("行列字段值"), {true, true, true, true, false, true}, QStringLiteral("请选择日期时间格式:")},
        {QStringLiteral("文本"), {false, false, false, false, false, false}, QString()},
        {QStringLiteral("字段序号名"), {false, false, true, true, false, true}, QStringLiteral("请选择日期时间格式:")},
        {QStringLiteral("查询"), {false, false, false, true, true, false}, QStringLiteral("请选择日期时间格式:")},
        {QStringLiteral("行序号"), {false, false, false, true, true, true}, QStringLiteral("请选择日期时间格式:")},
        {QStringLiteral("图像"), {false, false, false, false, false, false}, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        dialog->RefRowEdit->setText(QStringLiteral("5"));
        dialog->RefColumnEdit->setText(QStringLiteral("6"));
        dialog->DisplayRuleEdit->setPlainText(QStringLiteral("rule"));
        dialog->QueryEdit->setPlainText(QStringLiteral("query"));
        Choose(dialog->KindBox, c.kind);
        EXPECT_EQ(dialog->RefRowEdit->text(), QStringLiteral("-1"));
        EXPECT_EQ(dialog->RefColumnEdit->text(), QStringLiteral("-1"));
        EXPECT_EQ(dialog->DisplayRuleEdit->toPlainText(), QString());
        EXPECT_EQ(dialog->QueryEdit->toPlainText(), QString());
        const QList<bool> enabled{dialog->FieldBox->isEnabled(),       dialog->RefRowEdit->isEnabled(),
                                  dialog->RefColumnEdit->isEnabled(),  dialog->DisplayRuleEdit->isEnabled(),
                                  dialog->QueryEdit->isEnabled(),      dialog->SourceBox->isEnabled()};
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(dialog->FormatLabel->text(), c.formats);
        EXPECT_EQ(dialog->FormatBox->isEnabled(), !c.formats.isEmpty());
        // The band's own sources, nothing chosen.
        EXPECT_EQ(Texts(dialog->SourceBox), (QStringList{QStringLiteral("明细表"), QStringLiteral("d1")}));
        EXPECT_EQ(dialog->SourceBox->currentIndex(), -1);
    }
}

TEST_F(CellDialogTest, TotalsOfferTheSourcesOfTheBandsTheyAddUp)
{
    const struct {
        int bandIndex;
        qint32 reportType;
        QString kind;
        QStringList sources;
    } cases[] = {
        // A footer's totals: its own sources, then those of the bands it closes.
        {2, 0, QStringLiteral("总合计"), {"尾", "明细表", "d1"}},
        {3, 0, QStringLiteral("总平均"), {"表尾源", "订单", "x", "y"}},
        // Page totals: the detail band's sources in a list report, the
        // report header's in a report per master record.
        {4, 0, QStringLiteral("页合计"), {"明细表", "d1"}},
        {4, 1, QStringLiteral("页平均"), {"订单", "x", "y"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        std::unique_ptr<CReportPage> page = SourcedDesign();
        page->ReportType = c.reportType;
        CReportCell &cell = AddCell(*page->Band(c.bandIndex), ReportCellKind::Text, 0, 3000);
        const auto dialog = open(*page, c.bandIndex, cell);
        Choose(dialog->KindBox, c.kind);
        EXPECT_EQ(Texts(dialog->SourceBox), c.sources);
        EXPECT_EQ(dialog->FormatLabel->text(), QStringLiteral("如需数据计算,可选择:"));
        EXPECT_EQ(Texts(dialog->FormatBox), (QStringList{QString(), QStringLiteral("货币大写"), QStringLiteral("中文大写")}));
        // The formats are codes: a text cannot be typed over them.
        EXPECT_FALSE(dialog->FormatBox->isEditable());
        // A cell without a source is given none it was not given.
        EXPECT_EQ(dialog->SourceBox->currentIndex(), -1);
        dialog->OkButton()->click();
        EXPECT_EQ(cell.CellSource, QString());
    }

    // A band source with a ";" after its first character is a list; any other text one name.
    std::unique_ptr<CReportPage> page = SourcedDesign();
    page->Band(1)->BandSource = QStringLiteral("a;;b;");
    page->Band(1)->DetailSwitch = QStringLiteral(";c");
    CReportCell &cell = AddCell(*page->Band(1), ReportCellKind::Text, 0, 3000);
    const auto dialog = open(*page, 1, cell);
    Choose(dialog->KindBox, QStringLiteral("字段"));
    EXPECT_EQ(Texts(dialog->SourceBox), (QStringList{"a", "b", ";c"}));
}

TEST_F(CellDialogTest, OkWritesEveryFieldAndARefusedNumberWritesNothing)
{
    std::unique_ptr<CReportPage> page = SourcedDesign();
    CReportCell &cell = AddCell(*page->Band(1), ReportCellKind::Text, 0, 3000);
    cell.CellText = QStringLiteral("旧");
    cell.Rect = {500, -800, 3500, -1600};
    cell.HAlign = 5; // outside the buttons: none ticked, and kept
    const auto dialog = open(*page, 1, cell);
    EXPECT_EQ(dialog->TopEdit->text(), QStringLiteral("800"));
    EXPECT_EQ(dialog->BottomEdit->text(), QStringLiteral("1600"));
    EXPECT_EQ(dialog->DecimalsEdit->text(), QStringLiteral("2"));
    for (QRadioButton *button : dialog->Look.HAlignButtons)
        EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(dialog->Look.VAlignButtons[1]->isChecked());

    Choose(dialog->KindBox, QStringLiteral("行列字段值"));
    Choose(dialog->SourceBox, QStringLiteral("d1"));
    dialog->NameEdit->setText(QStringLiteral("金额"));
    dialog->RefRowEdit->setText(QStringLiteral("2"));
    dialog->RefColumnEdit->setText(QStringLiteral("3a"));
    dialog->LeftEdit->setText(QStringLiteral("100"));
    dialog->DisplayRuleEdit->setPlainText(QStringLiteral("?金额*2"));
    dialog->Look.VAlignButtons[2]->click();
    dialog->Look.BorderBoxes[1]->click();

    // The refused column number is told once and nothing reaches the cell.
    dialog->OkButton()->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Please enter an integer.")});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(cell.CellText, QStringLiteral("旧"));
    EXPECT_EQ(cell.CellKind, ReportCellKind::Text);
    EXPECT_EQ(cell.Rect.left, 500);

    dialog->RefColumnEdit->setText(QStringLiteral("3"));
    dialog->OkButton()->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(cell.CellText, QStringLiteral("金额"));
    EXPECT_EQ(cell.CellKind, ReportCellKind::RowColumn);
    EXPECT_EQ(cell.CellSource, QStringLiteral("d1"));
    EXPECT_EQ(cell.RefRow, 2);
    EXPECT_EQ(cell.RefColumn, 3);
    EXPECT_EQ(cell.DisplayRule, QStringLiteral("?金额*2"));
    EXPECT_EQ(cell.Rect, (ReportRect{100, -800, 3500, -1600}));
    EXPECT_EQ(cell.HAlign, 5);
    EXPECT_EQ(cell.VAlign, 2);
    EXPECT_EQ(cell.RightBorder, 0);
    EXPECT_EQ(cell.Format, 0) << "no format chosen";

    // "页码" has no entry in a detail band: none is selected, the kind shows by
    // its name, the band's sources are offered all the same, and "确定" keeps
    // the cell's kind and its own source: the entry of that very text, or none
    // ("明细" only begins "明细表").
    const struct {
        const char *source;
        int shown;
    } sources[] = {{"", -1}, {"d1", 1}, {"明细", -1}};
    for (const auto &c : sources) {
        SCOPED_TRACE(c.source);
        CReportCell &page1 = AddCell(*page->Band(1), ReportCellKind::PageNumber, 3000, 2000);
        page1.CellSource = QString::fromUtf8(c.source);
        const auto other = open(*page, 1, page1);
        EXPECT_EQ(other->KindBox->currentIndex(), -1);
        EXPECT_EQ(other->KindBox->placeholderText(), QStringLiteral("页码"));
        EXPECT_EQ(Texts(other->SourceBox), QStringList({"明细表", "d1"}));
        EXPECT_EQ(other->SourceBox->currentIndex(), c.shown);
        other->OkButton()->click();
        EXPECT_EQ(page1.CellKind, ReportCellKind::PageNumber);
        EXPECT_EQ(page1.CellSource, QString::fromUtf8(c.source));
    }
}

// What the dialog does not list stays the cell's: a field cell in a band whose
// kinds have no "字段", and a format whose list the cell's field cannot show
// because its source's columns cannot be listed. A choice of the user's
// replaces them.
TEST_F(CellDialogTest, AKindOrFormatTheDialogDoesNotListStaysTheCells)
{
    std::unique_ptr<CReportPage> page = SourcedDesign();
    const struct {
        const char *what;
        int band;
        const char *source;
    } cases[] = {{"a field cell in a detail footer", 2, "尾"},
                 {"a field cell whose source has no listed columns", 1, "明细表"},
                 {"a field cell whose source the band does not offer", 1, "别处"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CReportCell &cell = AddCell(*page->Band(c.band), ReportCellKind::Field, 0, 3000);
        cell.CellSource = QString::fromUtf8(c.source);
        cell.FieldName = QStringLiteral("日期");
        cell.Format = 2;
        auto dialog = open(*page, c.band, cell);
        if (c.band == 2)
            grabToPng(dialog.get(), QStringLiteral("cell-properties-kind-kept"));
        dialog->OkButton()->click();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(cell.CellKind, ReportCellKind::Field);
        EXPECT_EQ(cell.CellSource, QString::fromUtf8(c.source));
        EXPECT_EQ(cell.FieldName, QStringLiteral("日期"));
        EXPECT_EQ(cell.Format, 2);

        // The user's own choice of kind: its format list, and no format chosen.
        dialog = open(*page, c.band, cell);
        Choose(dialog->KindBox, QStringLiteral("文本"));
        dialog->OkButton()->click();
        EXPECT_EQ(cell.CellKind, ReportCellKind::Text);
        EXPECT_EQ(cell.Format, 0);
    }
}

TEST_F(CellDialogTest, ABarcodeCellKeepsItsSymbologyAndAnyCellCanBecomeOne)
{
    std::unique_ptr<CReportPage> page = SourcedDesign();
    CReportCell &barcode = AddCell(*page->Band(1), ReportCellKind::Barcode, 0, 4000, QStringLiteral("Code"));
    barcode.Format = ReportBarcodeKind::Code128;
    {
        const auto dialog = open(*page, 1, barcode);
        EXPECT_EQ(dialog->KindBox->currentIndex(), -1);
        EXPECT_EQ(dialog->BarcodeBox->currentText(), QStringLiteral("Code 128"));
        EXPECT_TRUE(dialog->FieldBox->isEnabled());
        EXPECT_TRUE(dialog->SourceBox->isEnabled());
        dialog->OkButton()->click();
        EXPECT_EQ(barcode.CellKind, ReportCellKind::Barcode);
        EXPECT_EQ(barcode.Format, ReportBarcodeKind::Code128);
        EXPECT_EQ(barcode.FieldName, QStringLiteral("Code"));
    }
    {
        // A symbology the dialog does not know opens as EAN-13 and stays a barcode.
        barcode.Format = 7;
        const auto dialog = open(*page, 1, barcode);
        EXPECT_EQ(dialog->BarcodeBox->currentText(), QStringLiteral("EAN-13"));
        dialog->OkButton()->click();
        EXPECT_EQ(barcode.CellKind, ReportCellKind::Barcode);
        EXPECT_EQ(barcode.Format, ReportBarcodeKind::Ean13);
    }
    CReportCell &text = AddCell(*page->Band(1), ReportCellKind::Text, 4000, 4000);
    {
        const auto dialog = open(*page, 1, text);
        dialog->NameEdit->setText(QStringLiteral("6901028157643"));
        Choose(dialog->BarcodeBox, QStringLiteral("EAN-13"));
        EXPECT_EQ(dialog->KindBox->currentIndex(), -1);
        dialog->OkButton()->click();
        EXPECT_EQ(text.CellKind, ReportCellKind::Barcode);
        EXPECT_EQ(text.Format, ReportBarcodeKind::Ean13);
    }
    {
        // Choosing a kind of the list makes it no barcode again.
        const auto dialog = open(*page, 1, text);
        Choose(dialog->KindBox, QStringLiteral("文本"));
        EXPECT_EQ(dialog->BarcodeBox->currentIndex(), 0);
        dialog->OkButton()->click();
        EXPECT_EQ(text.CellKind, ReportCellKind::Text);
    }
}

// A cell narrower than its symbol's smallest readable size is told so; the
// note follows the rectangle and the symbology.
TEST_F(CellDialogTest, ABarcodeCellTooNarrowForItsSymbolSaysSo)
{
    std::unique_ptr<CReportPage> page = SourcedDesign();
    CReportCell &barcode = AddCell(*page->Band(1), ReportCellKind::Barcode, 0, 1700);
    barcode.Format = ReportBarcodeKind::Ean13;
    barcode.CellText = QStringLiteral("6901028157643");
    const auto dialog = open(*page, 1, barcode);
    EXPECT_EQ(dialog->BarcodeSizeLabel->text(), QStringLiteral("单元格宽17.0毫米,条码至少需要29.8毫米,打印时将超出单元格"));
    grabToPng(dialog.get(), QStringLiteral("cell-properties-narrow-barcode"));
    dialog->RightEdit->setText(QStringLiteral("3000"));
    EXPECT_EQ(dialog->BarcodeSizeLabel->text(), QString());
    // A Code 128 of the cell's own text is as wide as its text makes it.
    Choose(dialog->BarcodeBox, QStringLiteral("Code 128"));
    dialog->NameEdit->setText(QStringLiteral("VESK-2026/07-0001-ABCDEFGHIJ"));
    EXPECT_TRUE(dialog->BarcodeSizeLabel->text().startsWith(QStringLiteral("单元格宽30.0毫米")))
        << qPrintable(dialog->BarcodeSizeLabel->text());
    Choose(dialog->BarcodeBox, QString());
    EXPECT_EQ(dialog->BarcodeSizeLabel->text(), QString());
}

TEST_F(CellDialogTest, ColoursFontAndPictureReachTheCellAtOnce)
{
    std::unique_ptr<CReportPage> page = SourcedDesign();
    CReportCell &cell = AddCell(*page->Band(1), ReportCellKind::Field, 0, 3000);
    cell.Font.LogFont.lfItalic = 1;

    // The colour dialogs, then "取消": the colours stay.
    const QList<QColor> picks{QColor(0x10, 0x20, 0x30), QColor(0xC0, 0x00, 0x00)};
    int picked = 0;
    ModalDialogs<QColorDialog> colours([&](QColorDialog &dialog) {
        dialog.setCurrentColor(picks[picked++ % 2]);
        dialog.accept();
    });
    auto dialog = open(*page, 1, cell);
    dialog->Look.BackColorButton->click();
    dialog->Look.BorderColorButton->click();
    EXPECT_EQ(colours.count, 2);
    EXPECT_TRUE(dialog->CellChanged());
    dialog->CancelButton()->click();
    EXPECT_EQ(cell.BackColor, 0x302010);
    EXPECT_EQ(cell.BorderColor, 0x0000C0);

    // The font: the chosen face and effects, the height of its point size.
    const struct {
        double points;
        qint32 height;
    } sizes[] = {{9, -296}, {12, -394}, {10.5, -345}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(size.points);
        const platform::FontDialogHandler previous = platform::setFontDialogHandler(
            [&](const QFont &, const QColor &, QFont *font, QColor *colour) {
                QFont chosen(QStringLiteral("DejaVu Serif"));
                chosen.setPointSizeF(size.points);
                chosen.setWeight(QFont::Bold);
                chosen.setUnderline(true);
                *font = chosen;
                *colour = QColor(0, 0, 0xFF);
                return true;
            });
        dialog = open(*page, 1, cell);
        dialog->Look.FontButton->click();
        platform::setFontDialogHandler(previous);
        EXPECT_EQ(cell.Font.LogFont.lfHeight, size.height);
        EXPECT_EQ(cell.Font.FaceName(), QStringLiteral("DejaVu Serif"));
        EXPECT_EQ(cell.Font.LogFont.lfWeight, 700);
        EXPECT_EQ(cell.Font.LogFont.lfUnderline, 1);
        EXPECT_EQ(cell.Font.LogFont.lfItalic, 0) << "the chosen font as a whole";
        EXPECT_EQ(cell.Font.TextColor, 0xFF0000u);
        EXPECT_EQ(ReportFontHeight(int(size.points * 10)), size.height);
    }

    // A picture: read whole into the cell, however large, and the cell becomes
    // an image cell; a file that cannot be read leaves the cell as it was.
    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("logo.jpg"));
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(png, "PNG"));
    const QString large = folder.filePath(QStringLiteral("large.bmp"));
    const QByteArray largeBytes(3 * 1024 * 1024 + 1, 'x');
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(largeBytes);
    }
    QString asked;
    QString answer;
    const platform::FileDialogHandler previous = platform::setFileDialogHandler([&](const platform::FileDialogRequest &r) {
        asked = r.filter;
        return answer;
    });
    const struct {
        QString file;
        QString message;
    } files[] = {{folder.filePath(QStringLiteral("missing.jpg")), QStringLiteral("图像文件无法读取!")},
                 {QString(), QString()}, // cancelled
                 {large, QString()},
                 {png, QString()}};
    for (const auto &f : files) {
        SCOPED_TRACE(f.file.toStdString());
        answer = f.file;
        boxes.clear();
        dialog = open(*page, 1, cell);
        dialog->Look.PictureButton->click();
        EXPECT_EQ(asked, QStringLiteral("jpg Files (*.jpg)|*.jpg|BMP Files (*.bmp)|*.bmp|All Files (*.*)|*.*||"));
        EXPECT_EQ(boxes.texts(), f.message.isEmpty() ? QStringList() : QStringList{f.message});
        if (f.file == large) {
            EXPECT_EQ(cell.ValueText, QString::fromLatin1(largeBytes.toBase64()));
            EXPECT_EQ(cell.CellKind, ReportCellKind::Image);
        } else if (f.file != png) {
            EXPECT_EQ(cell.CellKind, ReportCellKind::Field);
            EXPECT_FALSE(dialog->CellChanged());
        }
    }
    platform::setFileDialogHandler(previous);
    QFile file(png);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(cell.ValueText, QString::fromLatin1(file.readAll().toBase64()));
    EXPECT_EQ(cell.CellKind, ReportCellKind::Image);
    EXPECT_EQ(dialog->KindBox->currentText(), QStringLiteral("图像"));
    grabToPng(dialog.get(), QStringLiteral("cell-properties-picture"));
}

// The field lists come from the source panel stored under the source node.
class CellFieldListTest : public ReportDesignerTest {
protected:
    void SetUp() override
    {
        ReportDesignerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        useLocal();
        const bool postgres = GetParam() == platform::db::Engine::Postgres;
        exec(postgres ? QStringLiteral("create table photos(PhotoID int, Photo bytea, Taken timestamp)")
                      : QStringLiteral("create table photos(PhotoID int, Photo blob, Taken DateTime)"));
        auto panel = PanelDesign(QSize(800, 600), QStringLiteral("订单窗口"), QStringLiteral("订单"));
        panel->Str3 = QStringLiteral("select OrderID,Customer,OrderDate from orders where OrderID=?OrderID");
        AddControl(*panel, CONTROL_GRID, QRect(0, 0, 300, 200), QStringLiteral("明细表"), QStringLiteral("select 1 as x"));
        CDlgFile &tabs = AddControl(*panel, CONTROL_TABCTRL, QRect(0, 0, 400, 300), QStringLiteral("标签"));
        CDlgFile &sheet = AddControl(tabs, CONTROL_TABPAGE, QRect(), QStringLiteral("页1"));
        AddControl(sheet, CONTROL_GRID, QRect(0, 0, 300, 200), QStringLiteral("照片"),
                   QStringLiteral("select PhotoID,Photo,Taken from photos where PhotoID=?id"));
        storePanel(401, *panel);
        storePanel(402, *panel, 3);
    }
};
VESK_SERVER_TEST_SUITE(CellFieldListTest);

TEST_P(CellFieldListTest, TheFieldsOfASourceComeWithTheirTypesAndChooseTheFormats)
{
    auto page = std::make_unique<CReportPage>();
    CReportBand &detail = AddBand(*page, ReportBandKind::Detail, 8, QStringLiteral("订单"));
    detail.DetailSwitch = QStringLiteral("照片;无此表");
    CReportCell &cell = AddCell(detail, ReportCellKind::Field, 0, 3000);
    CCellPropertyDlg dialog;
    dialog.Page = page.get();
    dialog.Band = &detail;
    dialog.Cell = &cell;
    dialog.SourceNodeId = 401;
    dialog.show();
    EXPECT_EQ(Texts(dialog.SourceBox), (QStringList{"订单", "照片", "无此表"}));

    // The panel's own query, with its parameter made neutral.
    Choose(dialog.SourceBox, QStringLiteral("订单"));
    QStringList fields = Texts(dialog.FieldBox);
    ASSERT_EQ(fields.size(), 4) << qPrintable(fields.join(u','));
    EXPECT_EQ(fields.first(), QString());
    EXPECT_EQ(dialog.FieldBox->itemData(0).toInt(), -1);
    EXPECT_EQ(fields[3].toUpper(), QStringLiteral("ORDERDATE"));

    // A date column offers the date formats, a byte column the picture formats,
    // a number in a total the money formats.
    const struct {
        QString source;
        int field;
        QString kind;
        QStringList formats;
    } cases[] = {
        {QStringLiteral("订单"), 3, QString(), {"日期", "日期时间", "时间"}},
        {QStringLiteral("照片"), 2, QString(), {"", "显示名称", "显示图像"}},
        {QStringLiteral("照片"), 3, QString(), {"日期", "日期时间", "时间"}},
        {QStringLiteral("照片"), 1, QString(), {}},
        {QStringLiteral("订单"), 1, QStringLiteral("总平均"), {"", "货币大写", "中文大写"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.source + QString::number(c.field)).toStdString());
        if (!c.kind.isEmpty()) {
            // A detail band offers no totals: a report header does.
            dialog.Band->BandKind = ReportBandKind::ReportHeader;
            dialog.OnInitDialog();
            Choose(dialog.KindBox, c.kind);
        }
        Choose(dialog.SourceBox, c.source);
        ASSERT_GT(dialog.FieldBox->count(), c.field);
        dialog.FieldBox->setCurrentIndex(c.field);
        emit dialog.FieldBox->activated(c.field);
        EXPECT_EQ(Texts(dialog.FormatBox), c.formats);
        EXPECT_EQ(dialog.FormatBox->isEnabled(), !c.formats.isEmpty());
    }
    Choose(dialog.SourceBox, QStringLiteral("照片"));
    grabToPng(&dialog, QStringLiteral("cell-properties-fields"));
    const QString taken = Texts(dialog.FieldBox).value(3);
    EXPECT_EQ(taken.toUpper(), QStringLiteral("TAKEN"));

    // Reopened on a date field of its source: the field and its format are shown.
    dialog.Band->BandKind = ReportBandKind::Detail;
    cell.CellKind = ReportCellKind::Field;
    cell.CellSource = QStringLiteral("照片");
    cell.FieldName = taken;
    cell.Format = 1;
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.SourceBox->currentText(), QStringLiteral("照片"));
    EXPECT_EQ(dialog.FieldBox->currentIndex(), 3);
    EXPECT_EQ(dialog.FormatBox->currentText(), QStringLiteral("日期时间"));

    // Nothing behind the name, no panel under the node, or no node: no fields.
    const struct {
        int node;
        QString source;
    } empty[] = {{401, QStringLiteral("无此表")}, {402, QStringLiteral("订单")}, {-1, QStringLiteral("订单")}};
    for (const auto &e : empty) {
        SCOPED_TRACE(e.node);
        dialog.SourceNodeId = e.node;
        Choose(dialog.SourceBox, e.source);
        EXPECT_EQ(dialog.FieldBox->count(), 0);
    }
}

} // namespace
} // namespace vesk::test
