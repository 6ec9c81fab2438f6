#pragma once

// Grids for tests: created as a panel creates them, in a window of their own,
// with cells filled from a rule.
#include "grid/grid_ctrl.h"

#include "platform/font_faces.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

namespace vesk::test {

// A grid at (0, 0) of a shown window. Without scroll bars by default, so that its
// client area is the grid's rectangle less the one-pixel frame.
template <class Grid>
class GridWindowOf {
public:
    explicit GridWindowOf(const QSize &gridSize = QSize(402, 302), bool scrollBars = false,
                          const std::function<void(Grid &)> &design = {})
    {
        platform::installFaceSubstitutions();
        window.resize(gridSize + QSize(20, 20));
        grid = new Grid;
        grid->setParent(&window);
        if (design)
            design(*grid);
        if (!scrollBars) {
            grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        grid->CreateFromDefinition(&window, QRect(QPoint(0, 0), gridSize));
        window.show();
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
        grid->setFocus();
        Settle();
    }

    // Lets queued scroll-bar updates and repaints run.
    void Settle()
    {
        QCoreApplication::processEvents();
        grid->ApplyScrollBars();
        QCoreApplication::processEvents();
    }

    // The client area as an image.
    QImage Client()
    {
        Settle();
        return grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    QWidget window;
    Grid *grid = nullptr;
};

using GridWindow = GridWindowOf<CGridCtrl>;

// Rows and columns with the given fixed counts, every cell's text made by `text`.
inline void Fill(CGridCtrl &grid, int rows, int cols, int fixedRows, int fixedCols,
                 const std::function<QString(int, int)> &text)
{
    grid.SetRowCount(rows);
    grid.SetColumnCount(cols);
    grid.SetFixedRowCount(fixedRows);
    grid.SetFixedColumnCount(fixedCols);
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            GridItemRecord item;
            item.row = row;
            item.col = col;
            item.mask = GridItemRecord::Text;
            item.text = text(row, col);
            grid.SetItem(&item);
        }
    }
}

} // namespace vesk::test
