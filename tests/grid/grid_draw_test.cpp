// What the grid paints, read back from its pixels: the grid-line modes, the
// background areas, the raised and sunken fixed cells with the bold headings of
// the focus line, the states of normal cells, the operation images of column 0,
// the busy picture; and text measuring and automatic sizing.
#include "grid_fixture.h"

#include "support/event_wait.h"
#include "support/grab_png.h"

#include "grid/busy_picture.h"
#include "grid/draw_text_format.h"
#include "grid/grid_resources.h"
#include "platform/system_colors.h"

#include "platform/color_ref.h"

#include <QMovie>
#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

QColor Sys(int index)
{
    return platform::colorFromColorRef(GetSysColor(index));
}

QColor Ref(quint32 colorRef)
{
    return platform::colorFromColorRef(colorRef);
}

QColor At(const QImage &image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

// Pixels in the rectangle darker than mid-grey: the ink of text.
int Ink(const QImage &image, const QRect &rect)
{
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    return ink;
}

class FocusGrid : public CGridCtrl {
public:
    void SetFocusCellForTest(int row, int col) { m_idCurrentCell = GridCellID{row, col}; }
};

// The layout of the layout test: fixed row 25, rows 20, fixed column 60, columns 100.
void Lay(CGridCtrl &grid, int rows, int cols, const std::function<QString(int, int)> &text)
{
    Fill(grid, rows, cols, 1, 1, text);
    for (int row = 0; row < rows; ++row)
        grid.SetRowHeight(row, row == 0 ? 25 : 20);
    grid.SetColumnWidth(0, 60);
    for (int col = 1; col < cols; ++col)
        grid.SetColumnWidth(col, 100);
}

QString NoText(int, int)
{
    return QString();
}

TEST(GridDrawTest, EachGridLineModeDrawsItsLinesOnly)
{
    GridWindow view;
    CGridCtrl &grid = *view.grid;
    Lay(grid, 5, 4, NoText);
    const QColor line = Ref(grid.GridLineColor);
    ASSERT_EQ(line, QColor(0xC0, 0xC0, 0xC0));
    const QColor back = Ref(grid.TextBkColor);
    for (int mode = 0; mode <= 3; ++mode) {
        SCOPED_TRACE(mode);
        grid.GridLines = mode;
        const QImage client = view.Client();
        const bool vertical = mode == 2 || mode == 3;
        const bool horizontal = mode == 1 || mode == 3;
        // Column 1's right edge at 60 - 1 + 100, row 1's bottom edge at 25 - 1 + 20.
        EXPECT_EQ(At(client, 159, 35), vertical ? line : back);
        EXPECT_EQ(At(client, 259, 70), vertical ? line : back);
        EXPECT_EQ(At(client, 100, 44), horizontal ? line : back);
        EXPECT_EQ(At(client, 300, 84), horizontal ? line : back);
        // Lines end with the cells: nothing below the last row or right of the last column.
        EXPECT_EQ(At(client, 159, 110), Ref(grid.BkColor));
        EXPECT_EQ(At(client, 370, 44), Ref(grid.BkColor));
        EXPECT_EQ(At(client, 100, 35), back);
    }
}

TEST(GridDrawTest, BackgroundAreasAndTheRaisedLookOfFixedCells)
{
    GridWindow view;
    CGridCtrl &grid = *view.grid;
    Lay(grid, 5, 4, NoText);
    const QImage client = view.Client();
    // Beyond the cells: 0x00FFFF80.
    EXPECT_EQ(At(client, 380, 50), QColor(0x80, 0xFF, 0xFF));
    EXPECT_EQ(At(client, 100, 200), QColor(0x80, 0xFF, 0xFF));
    // The corner cell: light on top and left, dark on the right and bottom, face inside.
    EXPECT_EQ(At(client, 0, 0), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(At(client, 0, 23), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(At(client, 59, 10), Sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(At(client, 30, 24), Sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(At(client, 30, 12), Ref(grid.FixedBkColor));
    // A row heading and a column heading.
    EXPECT_EQ(At(client, 0, 45), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(At(client, 59, 50), Sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(At(client, 200, 0), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(At(client, 259, 10), Sys(COLOR_3DDKSHADOW));
    // A cell's own background wins over the grid's.
    GridItemRecord item;
    item.row = 2;
    item.col = 2;
    item.mask = GridItemRecord::BackColor;
    item.backColor = 0x0000FF00;
    grid.SetItem(&item);
    EXPECT_EQ(At(view.Client(), 200, 55), QColor(0, 0xFF, 0));
}

TEST(GridDrawTest, TheFocusLineLooksSunkenWithBoldHeadingsAndCellStatesShow)
{
    GridWindowOf<FocusGrid> view;
    FocusGrid *focus = view.grid;
    Lay(*focus, 6, 4, [](int row, int col) { return row == 0 && col > 0 ? QStringLiteral("WWWW") : QString(); });
    focus->SetFocusCellForTest(2, 2);
    focus->SetItemState(2, 2, GridCellState::Focused);
    focus->SetItemState(3, 2, GridCellState::Selected);
    focus->SetItemState(4, 1, GridCellState::DropHighlighted);
    const QImage client = view.Client();

    // The heading of the focus column (x 160 to 259) and the focus row's heading (y 45 to 64).
    EXPECT_EQ(At(client, 160, 0), Sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(At(client, 259, 24), Sys(COLOR_3DLIGHT));
    EXPECT_EQ(At(client, 0, 45), Sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(At(client, 60, 0), Sys(COLOR_BTNHIGHLIGHT)); // column 1 stays raised
    // Its text is bold: more ink than the same text beside it.
    EXPECT_GT(Ink(client, QRect(161, 1, 98, 23)), Ink(client, QRect(61, 1, 98, 23)));

    // The focus cell is framed in black, a selected cell filled with the highlight,
    // a drop target framed.
    EXPECT_EQ(At(client, 160, 45), QColor(Qt::black));
    EXPECT_EQ(At(client, 258, 63), QColor(Qt::black));
    EXPECT_EQ(At(client, 200, 55), Ref(focus->TextBkColor));
    EXPECT_EQ(At(client, 200, 75), Sys(COLOR_HIGHLIGHT));
    EXPECT_EQ(At(client, 60, 85), QColor(Qt::black));
    EXPECT_EQ(At(client, 100, 95), Ref(focus->TextBkColor));
}

// The grid's images over the fixed background, as column 0 shows them.
QImage ImageOver(const QImage &image, const QColor &back)
{
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(back);
    QPainter(&out).drawImage(0, 0, image);
    return out;
}

TEST(GridDrawTest, ColumnZeroShowsTheOperationImagesInListOrder)
{
    GridWindow view(QSize(402, 302), false, [](CGridCtrl &grid) {
        grid.FixColOprateString = QStringLiteral(
            "<Contents><ITEM><IMAGENUM>2</IMAGENUM></ITEM><ITEM><IMAGENUM>9</IMAGENUM></ITEM>"
            "<ITEM><IMAGENUM>-1</IMAGENUM></ITEM><ITEM><IMAGENUM>abc</IMAGENUM></ITEM>"
            "<ITEM><IMAGENUM> 3</IMAGENUM></ITEM></Contents>");
    });
    CGridCtrl &grid = *view.grid;
    ASSERT_EQ(grid.Operations.size(), 5);
    Lay(grid, 4, 3, NoText);
    grid.SetColumnWidth(0, 130);
    const QImage client = view.Client();
    const QList<QImage> &images = grid.ImageList();
    ASSERT_GE(images.size(), 9);
    const QColor face = Ref(grid.FixedBkColor);
    // Row 1 spans 25 to 44; inside its raised border each image stands in the
    // middle of its operation's band, where a click runs it: 2, then nothing for
    // "9" and "-1", then "abc" as 0 and " 3" as 3.
    const auto left = [](int operation) {
        const QRect band = CGridCtrl::OperationBand(operation, 0, 1);
        return band.left() + (band.width() - 16) / 2;
    };
    EXPECT_EQ(client.copy(left(0), 26, 16, 16), ImageOver(images[2], face));
    EXPECT_EQ(Ink(client, QRect(left(1), 26, 16, 16)), 0);
    EXPECT_EQ(Ink(client, QRect(left(2), 26, 16, 16)), 0);
    EXPECT_EQ(client.copy(left(3), 26, 16, 16), ImageOver(images[0], face));
    EXPECT_EQ(client.copy(left(4), 26, 16, 16), ImageOver(images[3], face));
    // Every data row has them; the heading row has none.
    EXPECT_EQ(client.copy(left(0), 66, 16, 16), ImageOver(images[2], face));
    EXPECT_NE(client.copy(left(0), 4, 16, 16), ImageOver(images[2], face));
}

TEST(GridDrawTest, WithoutAnOperationListColumnZeroHasNoImages)
{
    GridWindow view;
    CGridCtrl &grid = *view.grid;
    EXPECT_TRUE(grid.Operations.isEmpty());
    Lay(grid, 4, 3, NoText);
    const QImage client = view.Client();
    EXPECT_EQ(Ink(client, QRect(2, 27, 55, 16)), 0);
}

TEST(GridDrawTest, TheBusyPictureTakesTheClientAreaUntilItStops)
{
    GridWindow view;
    CGridCtrl &grid = *view.grid;
    Lay(grid, 5, 4, NoText);
    grid.Busy = 1;
    view.Client(); // the paint that finds the flag loads the picture
    EXPECT_EQ(grid.Busy, 0);
    ASSERT_TRUE(grid.BusyPictureState().HasImage());
    const QImage client = view.Client();
    // Black all round, the 48 x 48 animation centred.
    EXPECT_EQ(At(client, 5, 5), QColor(Qt::black));
    EXPECT_EQ(At(client, 100, 35), QColor(Qt::black));
    int lit = 0;
    for (int y = 126; y < 174; ++y)
        for (int x = 176; x < 224; ++x)
            lit += qGray(client.pixel(x, y)) > 60;
    EXPECT_GT(lit, 40);
    // The frames play.
    const int first = grid.BusyPictureState().FrameNumber();
    EXPECT_TRUE(waitUntil([&] { return grid.BusyPictureState().FrameNumber() != first; }));

    grid.BusyPictureState().Stop();
    EXPECT_EQ(At(view.Client(), 100, 35), Ref(grid.TextBkColor));
}

TEST(GridDrawTest, TheProgramsOwnPicturesDecode)
{
    EXPECT_GE(LoadGridImageList().size(), 9);
    for (const QImage &image : LoadGridImageList())
        EXPECT_EQ(image.size(), QSize(16, 16));
    QByteArray gif = GridResource(QStringLiteral("GIF"), 370);
    QBuffer buffer(&gif);
    QMovie movie(&buffer);
    ASSERT_TRUE(movie.isValid());
    EXPECT_GT(movie.frameCount(), 1);
    EXPECT_TRUE(GridResource(QStringLiteral("GIF"), 371).isEmpty());
}

TEST(GridDrawTest, ExtentsAndAutomaticSizes)
{
    GridWindow view;
    CGridCtrl &grid = *view.grid;
    Lay(grid, 4, 3, NoText);
    const int m = grid.GetMargin();
    const QFontMetrics plain(grid.font());
    grid.SetItemText(1, 1, QStringLiteral("ab"));
    EXPECT_EQ(grid.GetCellExtent(1, 1), QSize(plain.horizontalAdvance(QStringLiteral("ab")) + 4 * m, plain.height() + 2 * m));
    EXPECT_EQ(grid.GetTextExtent(QStringLiteral("ab")), QSize(plain.horizontalAdvance(QStringLiteral("ab")) + 2 * m, plain.height() + 2 * m));
    // An image widens the cell by its width.
    GridItemRecord item;
    item.row = 1;
    item.col = 1;
    item.mask = GridItemRecord::Image;
    item.image = 1;
    grid.SetItem(&item);
    EXPECT_EQ(grid.GetCellExtent(1, 1).width(), plain.horizontalAdvance(QStringLiteral("ab")) + 4 * m + 16);

    // A column is at most 150 pixels wide; a row grows without a cap.
    grid.SetItemText(2, 2, QString(200, QLatin1Char('W')));
    ASSERT_TRUE(grid.AutoSizeColumn(2));
    EXPECT_EQ(grid.GetColumnWidth(2), 150);
    grid.SetItemText(2, 2, QStringLiteral("a"));
    grid.SetItemText(0, 2, QStringLiteral("heading"));
    ASSERT_TRUE(grid.AutoSizeColumn(2));
    EXPECT_EQ(grid.GetColumnWidth(2), grid.GetCellExtent(0, 2).width());
    LOGFONTW huge = grid.GetFont();
    huge.lfHeight = -200;
    item.row = 3;
    item.col = 2;
    item.mask = GridItemRecord::Font | GridItemRecord::Text;
    item.font = huge;
    item.text = QStringLiteral("大");
    grid.SetItem(&item);
    ASSERT_TRUE(grid.AutoSizeRow(3));
    EXPECT_GT(grid.GetRowHeight(3), 200);
    EXPECT_FALSE(grid.AutoSizeRow(9));
    EXPECT_FALSE(grid.AutoSizeColumn(-1));
}

TEST(GridDrawTest, TextFormatsPlaceTheText)
{
    const auto inkBox = [](quint32 format) {
        QImage image(200, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        DrawFormattedText(painter, QRect(0, 0, 200, 40), QStringLiteral("XX"), format);
        painter.end();
        QRect box;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    using namespace DrawTextFormat;
    EXPECT_LT(inkBox(Left).right(), 100);
    EXPECT_GT(inkBox(Right | SingleLine).left(), 100);
    const QRect centred = inkBox(Center | SingleLine | VCenter);
    EXPECT_LT(std::abs(centred.center().x() - 100), 6);
    EXPECT_LT(std::abs(centred.center().y() - 20), 6);
    // Vertical alignment holds for single lines only.
    EXPECT_LT(inkBox(VCenter).top(), 8);
    EXPECT_GT(inkBox(Bottom | SingleLine).top(), 20);
}

// A cell's "&" is text like any other character, in the data cells and the
// headings: "A&B" is drawn with its "&", wider than "AB", never as "AB" with B
// underlined.
TEST(GridDrawTest, AnAmpersandInACellIsDrawn)
{
    GridWindow view;
    CGridCtrl &grid = *view.grid;
    Lay(grid, 3, 3, [](int, int col) {
        if (col == 0)
            return QString();
        return col == 1 ? QStringLiteral("A&B") : QStringLiteral("AB");
    });
    const QImage client = view.Client();
    grabToPng(&view.window, QStringLiteral("grid_ampersand"));
    const auto inkWidth = [&](const QRect &cell) {
        int left = cell.right(), right = cell.left() - 1;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (qGray(client.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right - left + 1;
    };
    // Columns 1 and 2 at x 60 and 160, the heading row 25 high, then rows of 20.
    for (const int top : {0, 25}) {
        SCOPED_TRACE(top);
        const int height = top == 0 ? 23 : 18;
        const int withAmpersand = inkWidth(QRect(62, top + 1, 95, height));
        const int plain = inkWidth(QRect(162, top + 1, 95, height));
        ASSERT_GT(plain, 0);
        EXPECT_GT(withAmpersand, plain + 3);
    }
}

TEST(GridDrawTest, ASystemColourChangeKeepsColoursTheProgramSet)
{
    GridWindow view;
    CGridCtrl &grid = *view.grid;
    const QPalette before = QApplication::palette();
    grid.FixedBkColor = 0x00123456;
    QPalette changed = before;
    changed.setColor(QPalette::Base, QColor(0x20, 0x30, 0x40));
    changed.setColor(QPalette::Button, QColor(0x50, 0x60, 0x70));
    QApplication::setPalette(changed);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.TextBkColor, platform::colorRefFromColor(QColor(0x20, 0x30, 0x40)));
    EXPECT_EQ(grid.FixedBkColor, 0x00123456u);
    EXPECT_EQ(grid.BkColor, 0x00FFFF80u);
    QApplication::setPalette(before);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.TextBkColor, GetSysColor(COLOR_WINDOW));
}

} // namespace
} // namespace vesk::test
