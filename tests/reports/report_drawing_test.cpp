// Drawing filled cells in report units onto real pictures: backgrounds,
// borders, text placement, pictures and barcodes, the barcodes read back by a
// barcode reader.
#include "barcode_reader.h"

#include "core/base64.h"
#include "reports/model/report_cell.h"
#include "reports/output/draw_report_cell.h"
#include "reports/output/himetric_painter.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using vesk::test::DecodeBarcodes;

constexpr double kPixelsPerMm = 4;
const QColor kPaper(0xF0, 0xF0, 0xF0); // the picture's ground, so "nothing drawn" shows

// A cell of the given size (0.01 mm) 10 mm from the sheet's top left corner.
std::unique_ptr<CReportCell> cellOf(qint32 kind, qint32 width, qint32 height, const QString &text = QString())
{
    auto cell = std::make_unique<CReportCell>();
    cell->CellKind = kind;
    cell->Rect = {1000, -1000, 1000 + width, -1000 - height};
    cell->ValueText = text;
    cell->Font.SetHeight(-500);
    return cell;
}

QImage draw(const CReportCell &cell, QSize size = QSize(480, 240))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(kPaper);
    QPainter painter(&image);
    HiMetricPainter himetric(painter, kPixelsPerMm, kPixelsPerMm);
    DrawReportCell(himetric, cell);
    painter.end();
    return image;
}

// The bounding box of the pixels darker than mid grey (empty when none).
QRect darkBox(const QImage &image, const QRect &within)
{
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The cell's device rectangle at kPixelsPerMm.
QRect deviceRect(const CReportCell &cell)
{
    return QRect(QPoint(cell.Rect.left * 4 / 100, -cell.Rect.top * 4 / 100),
                 QPoint(cell.Rect.right * 4 / 100 - 1, -cell.Rect.bottom * 4 / 100 - 1));
}

TEST(ReportDrawingTest, BackgroundAndBordersFollowTheirSettings)
{
    auto bare = cellOf(ReportCellKind::Text, 4000, 2000);
    bare->LeftBorder = bare->TopBorder = bare->RightBorder = bare->BottomBorder = 0;
    const QImage untouched = draw(*bare);
    EXPECT_TRUE(darkBox(untouched, untouched.rect()).isEmpty());
    EXPECT_EQ(untouched.pixelColor(deviceRect(*bare).center()), kPaper) << "white means no background";

    auto filled = cellOf(ReportCellKind::Text, 4000, 2000);
    filled->BackColor = 0x0000FF; // red as a COLORREF
    filled->LeftBorder = filled->RightBorder = 0;
    filled->BorderColor = 0;
    const QImage image = draw(*filled);
    const QRect r = deviceRect(*filled);
    EXPECT_EQ(image.pixelColor(r.center()), QColor(0xFF, 0, 0));
    // Top and bottom borders only: dark lines along them, none at the sides' middle.
    EXPECT_LT(qGray(image.pixel(r.center().x(), r.top())), 64);
    EXPECT_LT(qGray(image.pixel(r.center().x(), r.bottom() + 1)) + qGray(image.pixel(r.center().x(), r.bottom())), 200);
    EXPECT_EQ(image.pixelColor(r.left(), r.center().y()), QColor(0xFF, 0, 0));
    EXPECT_EQ(image.pixelColor(r.right(), r.center().y()), QColor(0xFF, 0, 0));
}

TEST(ReportDrawingTest, TextStandsByItsAlignmentWrapsWhenTooWideAndNeedsAValidAlignment)
{
    struct Case {
        const char *name;
        qint32 h, v;
        QString text;
        // Where the ink must lie inside the cell: the left, right, top and bottom thirds (-1 any).
        int column, row;
    };
    const QString shortText = QStringLiteral("合计");
    const QString longText = QStringLiteral("这是一段比单元格宽得多的中文说明文字,需要折行显示");
    const Case cases[] = {
        {"left top", 0, 0, shortText, 0, 0},
        {"centre centre", 1, 1, shortText, 1, 1},
        {"right bottom", 2, 2, shortText, 2, 2},
        {"too wide wraps from the top left", 2, 2, longText, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = cellOf(ReportCellKind::Text, 9000, 4500, c.text);
        cell->LeftBorder = cell->TopBorder = cell->RightBorder = cell->BottomBorder = 0;
        cell->HAlign = c.h;
        cell->VAlign = c.v;
        const QImage image = draw(*cell);
        const QRect r = deviceRect(*cell);
        const QRect ink = darkBox(image, r);
        ASSERT_FALSE(ink.isEmpty());
        const int third = r.width() / 3, rowThird = r.height() / 3;
        if (c.column == 0) {
            EXPECT_LT(ink.left() - r.left(), third / 2);
        }
        if (c.column == 1) {
            EXPECT_NEAR(ink.center().x(), r.center().x(), 3);
        }
        if (c.column == 2) {
            EXPECT_LT(r.right() - ink.right(), third / 2);
        }
        if (c.row == 0) {
            EXPECT_LT(ink.top() - r.top(), rowThird / 2);
        }
        if (c.row == 1) {
            EXPECT_NEAR(ink.center().y(), r.center().y(), 4);
        }
        if (c.row == 2) {
            EXPECT_LT(r.bottom() - ink.bottom(), rowThird / 2);
        }
        if (c.text == longText) {
            EXPECT_GT(ink.height(), 2 * 20) << "more than one line of 5 mm characters";
        }
    }
    auto invalid = cellOf(ReportCellKind::Text, 9000, 4500, shortText);
    invalid->LeftBorder = invalid->TopBorder = invalid->RightBorder = invalid->BottomBorder = 0;
    invalid->HAlign = 3;
    const QImage image = draw(*invalid);
    EXPECT_TRUE(darkBox(image, image.rect()).isEmpty());
}

TEST(ReportDrawingTest, APictureIsFittedWithItsProportionsAndCentred)
{
    QImage square(50, 50, QImage::Format_RGB32);
    square.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    square.save(&buffer, "PNG");

    // At 20 pixels a millimetre: where the picture lands, in pixels from the
    // sheet's corner.
    const auto blueIn = [&png](const ReportRect &rect) {
        CReportCell cell;
        cell.CellKind = ReportCellKind::Image;
        cell.Rect = rect;
        cell.ValueText = BytesToBase64(png);
        QImage image(1400, 900, QImage::Format_RGB32);
        image.fill(kPaper);
        QPainter painter(&image);
        HiMetricPainter himetric(painter, 20, 20);
        DrawReportCell(himetric, cell);
        painter.end();
        QRect blue;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == QColor(Qt::blue))
                    blue |= QRect(x, y, 1, 1);
        return blue;
    };
    // A 40 x 20 mm cell at 10 mm: a 20.3 mm square from 20 mm across and 10 mm
    // down, 0.3 mm past the middle to the right and downward.
    EXPECT_EQ(blueIn({1000, -1000, 5000, -3000}), QRect(400, 200, 406, 406));
    // The cell counts in whole millimetres: 40.9 x 20.9 mm fits a 20 mm square,
    // centred in the cell as it is.
    EXPECT_EQ(blueIn({1000, -1000, 5090, -3090}), QRect(409, 209, 406, 406));

    for (const QString &broken : {QString(), QStringLiteral("bm90IGFuIGltYWdl")}) {
        auto none = cellOf(ReportCellKind::Image, 4000, 2000, broken);
        none->LeftBorder = none->TopBorder = none->RightBorder = none->BottomBorder = 0;
        const QImage blank = draw(*none);
        EXPECT_TRUE(darkBox(blank, blank.rect()).isEmpty());
    }
}

TEST(ReportDrawingTest, BarcodesAreDrawnOnTheTargetAndReadBack)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        const char *name;
        qint32 format;
        QString text;
        QStringList decoded; // what the reader finds; empty: no symbol, the text is drawn instead
    };
    const Case cases[] = {
        {"EAN-13", ReportBarcodeKind::Ean13, QStringLiteral("6901028157643"), {QStringLiteral("6901028157643")}},
        {"EAN-13 led by 0", ReportBarcodeKind::Ean13, QStringLiteral("0012345678905"), {QStringLiteral("0012345678905")}},
        {"Code 128", ReportBarcodeKind::Code128, QStringLiteral("VESK-2026/07"), {QStringLiteral("VESK-2026/07")}},
        {"12 digits", ReportBarcodeKind::Ean13, QStringLiteral("690102815764"), {}},
        {"14 digits", ReportBarcodeKind::Ean13, QStringLiteral("69010281576431"), {}},
        {"wrong check digit", ReportBarcodeKind::Ean13, QStringLiteral("6901028157644"), {}},
        {"letters", ReportBarcodeKind::Ean13, QStringLiteral("69010281576A3"), {}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = cellOf(ReportCellKind::Barcode, 8000, 3000, c.text);
        cell->Format = c.format;
        cell->LeftBorder = cell->TopBorder = cell->RightBorder = cell->BottomBorder = 0;
        const QImage image = draw(*cell);
        const QString path = folder.filePath(QStringLiteral("barcode%1.png").arg(++n));
        ASSERT_TRUE(image.save(path));
        EXPECT_EQ(DecodeBarcodes(path), c.decoded);
        // A refused text still shows: as text.
        EXPECT_FALSE(darkBox(image, deviceRect(*cell)).isEmpty());
    }
    // A barcode cell without size draws nothing.
    auto flat = cellOf(ReportCellKind::Barcode, 8000, 0, QStringLiteral("6901028157643"));
    flat->LeftBorder = flat->TopBorder = flat->RightBorder = flat->BottomBorder = 0;
    const QImage image = draw(*flat);
    EXPECT_TRUE(darkBox(image, image.rect()).isEmpty());
}

} // namespace
