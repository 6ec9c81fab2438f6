// Painting a 100,000 x 20 grid after jumps to random rows, beside QTableView on a
// custom model of the same rows, in the same 760 x 500 widget: each iteration
// moves the vertical position to the next of 300 random places and repaints the
// whole widget at once (fixed heading row and column, or the table's headers,
// included). Goal: at most 2 times the table view. The sides run in turns.
//
// Also the memory a cell takes (bytes held after filling minus before, over the
// cells, the texts included, on a warm heap): malloc's heap and its mapped chunks,
// and the blocks of the grid's cell pool, which are mapped apart from the heap.
// Beside QStandardItemModel holding the same texts. Goal: below it.
#include "interleaved.h"

#include "grid/grid_cell_pool.h"
#include "grid/grid_ctrl.h"
#include "grid/grid_scroll_code.h"
#include "platform/huge_pages.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 20;
constexpr int kJumps = 300;
const QSize kWidgetSize(760, 500);

QString CellText(int row, int col)
{
    return QStringLiteral("%1-%2").arg(row).arg(col);
}

QString Heading(int col)
{
    return QStringLiteral("字段%1").arg(col);
}

// The same rows for the table view: every text held by the model.
class RowsModel : public QAbstractTableModel {
public:
    RowsModel() : texts_(size_t(kRows) * kColumns)
    {
        for (int row = 0; row < kRows; ++row)
            for (int col = 0; col < kColumns; ++col)
                texts_[size_t(row) * kColumns + col] = CellText(row + 1, col);
    }
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : kRows; }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : kColumns; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return QVariant();
        return texts_[size_t(index.row()) * kColumns + index.column()];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return QVariant();
        return orientation == Qt::Horizontal ? Heading(section) : QString::number(section + 1);
    }

private:
    std::vector<QString> texts_;
};

// Fills a grid as a loaded record set: a heading row, the row numbers in column 0.
void FillGrid(CGridCtrl &grid)
{
    grid.SetColumnCount(kColumns);
    grid.SetRowCount(kRows + 1);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    GridItemRecord item;
    item.mask = GridItemRecord::Text | GridItemRecord::Format;
    item.format = 0x24; // single line, centred vertically
    for (int row = 0; row <= kRows; ++row) {
        item.row = row;
        for (int col = 0; col < kColumns; ++col) {
            item.col = col;
            item.text = row == 0 ? Heading(col) : col == 0 ? QString::number(row) : CellText(row, col);
            grid.SetItem(&item);
        }
    }
}

// What the process holds for its objects: malloc's heap in use, its chunks mapped
// on their own, and the cell pool's blocks.
size_t AllocatedBytes()
{
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd + GridCellPool::CurrentUsage().blocks * platform::kHugePageBytes;
}

std::vector<int> JumpPositions(int maximum)
{
    QRandomGenerator random(27);
    std::vector<int> positions(kJumps);
    for (int &position : positions)
        position = int(random.bounded(maximum + 1));
    return positions;
}

std::unique_ptr<CGridCtrl> g_grid;
std::unique_ptr<QWidget> g_gridWindow;
std::unique_ptr<RowsModel> g_model;
std::unique_ptr<QTableView> g_table;

void BM_GridRepaint(benchmark::State &state)
{
    CGridCtrl &grid = *g_grid;
    const std::vector<int> positions = JumpPositions(grid.verticalScrollBar()->maximum());
    size_t next = 0;
    for (auto _ : state) {
        grid.OnVScroll(SB_THUMBTRACK, positions[next++ % positions.size()]);
        grid.repaint();
    }
}

void BM_TableViewRepaint(benchmark::State &state)
{
    QTableView &table = *g_table;
    const std::vector<int> positions = JumpPositions(table.verticalScrollBar()->maximum());
    size_t next = 0;
    for (auto _ : state) {
        table.verticalScrollBar()->setValue(positions[next++ % positions.size()]);
        table.repaint();
    }
}


void ReportBytesPerCell()
{
    const double cells = double(kRows + 1) * kColumns;
    double grid = 0;
    {
        const size_t before = AllocatedBytes();
        auto filled = std::make_unique<CGridCtrl>();
        FillGrid(*filled);
        grid = double(AllocatedBytes() - before) / cells;
    }
    double standard = 0;
    {
        const size_t before = AllocatedBytes();
        auto model = std::make_unique<QStandardItemModel>(kRows + 1, kColumns);
        for (int row = 0; row <= kRows; ++row)
            for (int col = 0; col < kColumns; ++col)
                model->setItem(row, col,
                               new QStandardItem(row == 0 ? Heading(col) : col == 0 ? QString::number(row)
                                                                                     : CellText(row, col)));
        standard = double(AllocatedBytes() - before) / cells;
    }
    std::printf("bytes per cell, texts included (100,001 x 20):\n");
    std::printf("  %-40s %8.1f\n", "grid", grid);
    std::printf("  %-40s %8.1f\n", "QStandardItemModel", standard);
    std::printf("  %-40s %8.2f (goal: below 1: %s)\n", "grid / QStandardItemModel", grid / standard,
                grid < standard ? "met" : "NOT MET");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vesk::bench::Interleaved bench(argc, argv);
    QApplication app(argc, argv);
    ReportBytesPerCell();

    g_gridWindow = std::make_unique<QWidget>();
    g_gridWindow->resize(kWidgetSize);
    g_grid = std::make_unique<CGridCtrl>(0, 0, 0, 0, g_gridWindow.get());
    FillGrid(*g_grid);
    for (int row = 0; row <= kRows; ++row)
        g_grid->SetRowHeight(row, 20);
    g_grid->SetColumnWidth(0, 60);
    for (int col = 1; col < kColumns; ++col)
        g_grid->SetColumnWidth(col, 90);
    g_grid->CreateFromDefinition(g_gridWindow.get(), QRect(QPoint(0, 0), kWidgetSize));
    g_gridWindow->show();

    g_model = std::make_unique<RowsModel>();
    g_table = std::make_unique<QTableView>();
    g_table->setModel(g_model.get());
    g_table->verticalHeader()->setMinimumSectionSize(20);
    g_table->verticalHeader()->setDefaultSectionSize(20);
    g_table->verticalHeader()->setFixedWidth(60);
    g_table->horizontalHeader()->setDefaultSectionSize(90);
    g_table->resize(kWidgetSize);
    g_table->show();
    QCoreApplication::processEvents();
    g_grid->ApplyScrollBars();

    // Each turn makes the 300 jumps.
    bench.Add({.label = "repaint after a jump: grid / QTableView on a model of the same rows",
               .ours = {"BM_GridRepaint", "grid", BM_GridRepaint},
               .peer = {"BM_TableViewRepaint", "QTableView", BM_TableViewRepaint},
               .goal = vesk::bench::Goal{.limit = 2},
               .configure = [](benchmark::internal::Benchmark *b) { b->Iterations(kJumps)->Unit(benchmark::kMicrosecond); }});
    const int result = bench.Run();
    g_table.reset();
    g_model.reset();
    g_grid.reset();
    g_gridWindow.reset();
    return result;
}
