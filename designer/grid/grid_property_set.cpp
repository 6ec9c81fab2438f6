/*
 * Runs the grid settings sheet. It builds its pages from the page table, hands each one the
 * canvas, grid and panel, and feeds them the columns of the grid's SQL text when it opens and
 * whenever a WM_SQLTEXTCHANGE message arrives. On OK it checks every page before writing any.
 * OpenGridPropertySet then copies the confirmed grid into the canvas's saved record, and
 * MasterCandidates lists the controls a detail grid may follow.
 */
#include "designer/grid/grid_property_set.h"

#include "designer/dlg_view.h"
#include "designer/grid/grid_base_set.h"
#include "designer/grid/grid_cal_set.h"
#include "designer/grid/grid_modify_set.h"
#include "designer/grid/grid_section.h"

#include "grid/grid_ctrl.h"
#include "grid/grid_design.h"

#include "core/clear_unresolved_params.h"
#include "core/dlg_file.h"
#include "core/registered_messages.h"
#include "data/database_kind.h"

#include "runtime/control_type_code.h"
#include "runtime/panel_host.h"

#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The pages of the sheet in tab order, which is also the order they are checked
// and written in: "基本设置", "主从显示", "相关计算", "增删改". A page is one line
// here.
struct GridPageEntry {
    const char16_t *Title;
    CGridSettingsPage *(*Create)();
};

template <class Page>
CGridSettingsPage *NewPage()
{
    // Each table entry makes a fresh page; the sheet takes it over when AddPage puts it in the
    // tabs.
    return new Page;
}

constexpr GridPageEntry kGridPages[] = {
    {u"基本设置", &NewPage<CGridBaseSet>},
    {u"主从显示", &NewPage<CGridSection>},
    {u"相关计算", &NewPage<CGridCalSet>},
    {u"增删改", &NewPage<CGridModifySet>},
};

} // namespace

QStringList MasterCandidates(const CDlgView *canvas, const CGridCtrl *detail)
{
    QStringList names;
    for (const KeyValueItem &item : CanvasControls(canvas)) {
        const QObject *control = item.Value.data();
        // Controls that no longer exist leave a null pointer and are skipped.
        if (!control)
            continue;
        const int kind = GetControlTypeCode(control);
        if (kind == CONTROL_PANEL) {
            // A panel counts only when it has a data statement; one with an empty SQLText cannot
            // lead a grid.
            if (const auto *panel = dynamic_cast<const PanelHost *>(control); panel && !panel->SQLText.isEmpty())
                names.append(item.Name);
        } else if (const auto *grid = dynamic_cast<const CGridCtrl *>(control); grid && kind == CONTROL_GRID) {
            // Example: with master grid A and detail grids B and C, asking for B gives A and B,
            // while asking with no detail gives only A.
            if (grid->GridType == 0 || (grid == detail && grid->GridType == 1))
                names.append(item.Name);
        }
    }
    return names;
}

int CGridSettingsPage::SaveToGrid()
{
    if (!CheckPage())
        return 0;
    WriteToGrid();
    return 1;
}

CGridPropertySet::CGridPropertySet(QWidget *parent)
    : CDesignerDialog(parent), platform::MessageTarget(this), Tabs(new QTabWidget(this))
{
    setWindowTitle(QStringLiteral("表格设置"));
    Tabs->setMinimumSize(650, 430);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(Tabs, 1);
    AddOkCancel(layout);
}

void CGridPropertySet::OnInitDialog()
{
    for (const GridPageEntry &entry : kGridPages)
        AddPage(entry.Create(), QString::fromUtf16(entry.Title));
    // The column lists select what the grid stores, after the pages filled
    // themselves.
    if (Grid)
        LoadFieldList(Grid->SQLText);
    Tabs->setCurrentIndex(0);
}

void CGridPropertySet::AddPage(CGridSettingsPage *page, const QString &title)
{
    // The context is set before OnInitPage because the pages read Grid and Canvas while filling
    // themselves.
    page->Canvas = Canvas;
    page->Grid = Grid;
    page->Panel = Panel;
    page->Sheet = this;
    page->OnInitPage();
    Tabs->addTab(page, title);
    pages_.append(page);
}

void CGridPropertySet::LoadFieldList(const QString &sql)
{
    if (sql.isEmpty())
        return;
    QList<DesignColumn> columns;
    // Unresolved parameters are cleared for the database kind before the columns are queried; on
    // failure every page keeps its current lists.
    if (!QueryDesignColumns(ClearUnresolvedParams(sql, DatabaseKind()), &columns))
        return;
    for (CGridSettingsPage *page : pages_)
        page->OnFieldList(columns);
}

LRESULT CGridPropertySet::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SQLTEXTCHANGE)
        return OnSqlTextChange(wParam, lParam);
    return platform::MessageTarget::OnMessage(msg, wParam, lParam);
}

LRESULT CGridPropertySet::OnSqlTextChange(WPARAM, LPARAM lParam)
{
    // A null lParam becomes an empty text, which LoadFieldList ignores.
    const QString sql = lParam ? *reinterpret_cast<const QString *>(lParam) : QString();
    LoadFieldList(sql);
    return 0;
}

void CGridPropertySet::OnOK()
{
    // Every page is checked before any is written: a refused page leaves the grid
    // as it was, whatever the pages before it hold.
    for (CGridSettingsPage *page : pages_)
        if (!page->CheckPage())
            return;
    for (CGridSettingsPage *page : pages_)
        page->WriteToGrid();
    accept();
}

int OpenGridPropertySet(CDlgView &canvas, QWidget *control)
{
    auto *grid = dynamic_cast<CGridCtrl *>(control);
    if (!grid)
        return -1;
    CGridPropertySet sheet(&canvas);
    sheet.Canvas = &canvas;
    sheet.Panel = canvas.Panel;
    sheet.Grid = grid;
    if (sheet.exec() != QDialog::Accepted)
        return 0;
    // The record is written only when the canvas has one for this grid; the answer is 1 either
    // way.
    if (CDlgFile *record = canvas.Designs.RecordOf(grid))
        WriteGridDesign(*grid, *record);
    return 1;
}
