// Opening a panel of 60 controls in the dialog host (the design read through the
// local executor from an SQLite system database, decoded, the real controls of
// every kind built and placed, the host destroyed again) beside building the same
// kinds of plain Qt widgets at the same rectangles in one window. The panel holds
// every kind an entry panel has: labels and edits in pairs, drop-downs, dates,
// check boxes, radio buttons, buttons, a rich edit, grids, a picture, an
// attachment, a check list, a tree, a list, an icon board, a group box and a tab
// control with two pages, each holding controls of their own. The kinds that show
// web pages (chart, map, HTML object) are left out: on both sides they are one
// embedded Chromium, whose start would hide the panel's own cost.
//
// The headline is measured on fresh memory: before every pass of either side the
// process gives its freed heap back to the system, as a panel opened after others
// closed meets it. The first open in a process of its own is printed beside it.
// Goal: at most 2 times the plain widgets, and under 50 ms.
#include "interleaved.h"
#include "panel_bench.h"

#include "controls/register_controls.h"
#include "core/dlg_file.h"
#include "grid/grid_design.h"
#include "runtime/control_type_code.h"
#include "runtime/my_log.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kNodeId = 1;
constexpr int kControls = 60;

// The 48 controls on the panel itself; the group box and the tab control hold 10 more.
const int kTopKinds[] = {
    CONTROL_STATIC, CONTROL_EDIT,     CONTROL_STATIC,    CONTROL_EDIT,     CONTROL_STATIC,   CONTROL_DROPDOWN,
    CONTROL_STATIC, CONTROL_DATETIME, CONTROL_CHECKBOX,  CONTROL_RADIO,    CONTROL_STATIC,   CONTROL_EDIT,
    CONTROL_BUTTON, CONTROL_STATIC,   CONTROL_DROPDOWN,  CONTROL_STATIC,   CONTROL_EDIT,     CONTROL_STATIC,
    CONTROL_EDIT,   CONTROL_STATIC,   CONTROL_DATETIME,  CONTROL_CHECKBOX, CONTROL_RADIO,    CONTROL_BUTTON,
    CONTROL_STATIC, CONTROL_EDIT,     CONTROL_STATIC,    CONTROL_DROPDOWN, CONTROL_STATIC,   CONTROL_EDIT,
    CONTROL_STATIC, CONTROL_DATETIME, CONTROL_CHECKBOX,  CONTROL_BUTTON,   CONTROL_STATIC,   CONTROL_DROPDOWN,
    CONTROL_RICHEDIT, CONTROL_GRID,   CONTROL_PICTURE,   CONTROL_ATTACHMENT, CONTROL_CHECKLIST, CONTROL_TREE,
    CONTROL_SELFLIST, CONTROL_ICONBOARD, CONTROL_GRID,   CONTROL_STATIC,   CONTROL_EDIT,     CONTROL_STATIC,
};
const int kInsideKinds[] = {CONTROL_STATIC, CONTROL_EDIT, CONTROL_DROPDOWN, CONTROL_CHECKBOX, CONTROL_DATETIME};

bool IsLarge(int kind)
{
    switch (kind) {
    case CONTROL_RICHEDIT:
    case CONTROL_GRID:
    case CONTROL_PICTURE:
    case CONTROL_CHECKLIST:
    case CONTROL_TREE:
    case CONTROL_SELFLIST:
    case CONTROL_ICONBOARD:
    case CONTROL_GROUPBOX:
    case CONTROL_TABCTRL:
        return true;
    default:
        return false;
    }
}

// One control of the design: its kind, place, and the controls it holds (a tab
// control's are in pages).
struct Item {
    int kind;
    QRect rect;
    std::vector<Item> inside;      // group box
    std::vector<std::vector<Item>> pages; // tab control
};

std::vector<Item> Layout()
{
    std::vector<Item> items;
    int smallRow = 0, largeRow = 0;
    for (int kind : kTopKinds) {
        if (IsLarge(kind)) {
            items.push_back({kind, QRect(800, 10 + largeRow++ * 110, 300, 100), {}, {}});
        } else {
            const int column = smallRow % 3, row = smallRow / 3;
            items.push_back({kind, QRect(10 + column * 260, 10 + row * 30, 250, 24), {}, {}});
            ++smallRow;
        }
    }
    Item box{CONTROL_GROUPBOX, QRect(10, 500, 380, 150), {}, {}};
    for (int i = 0; i < 4; ++i)
        box.inside.push_back({kInsideKinds[i], QRect(10, 20 + i * 30, 340, 24), {}, {}});
    items.push_back(box);
    Item tabs{CONTROL_TABCTRL, QRect(400, 500, 380, 150), {}, {}};
    for (int p = 0; p < 2; ++p) {
        std::vector<Item> page;
        for (int i = 0; i < 3; ++i)
            page.push_back({kInsideKinds[(i + p) % 5], QRect(10, 10 + i * 30, 340, 24), {}, {}});
        tabs.pages.push_back(page);
    }
    items.push_back(tabs);
    return items;
}

std::unique_ptr<CDlgFile> Record(const Item &item, int &made)
{
    auto record = std::make_unique<CDlgFile>();
    record->ControlKind = item.kind;
    record->Left = item.rect.left();
    record->Top = item.rect.top();
    record->Width = item.rect.width();
    record->Height = item.rect.height();
    record->Name = QStringLiteral("控件%1").arg(made++);
    record->Caption = QStringLiteral("标题%1").arg(made);
    record->Int8 = -1; // no hot key
    for (const Item &child : item.inside)
        record->AddChild(Record(child, made));
    for (size_t p = 0; p < item.pages.size(); ++p) {
        auto page = std::make_unique<CDlgFile>();
        page->ControlKind = CONTROL_TABPAGE;
        page->Name = QStringLiteral("第%1页").arg(p + 1);
        for (const Item &child : item.pages[p])
            page->AddChild(Record(child, made));
        record->AddChild(std::move(page));
    }
    return record;
}

std::unique_ptr<CDlgFile> PanelDesign()
{
    auto root = std::make_unique<CDlgFile>();
    root->ControlKind = CONTROL_PANEL;
    root->Width = 1120;
    root->Height = 680;
    root->Name = QStringLiteral("Dlg0");
    root->Caption = QStringLiteral("六十个控件");
    int made = 0;
    for (const Item &item : Layout())
        root->AddChild(Record(item, made));
    return root;
}

void BM_OpenPanel(benchmark::State &state)
{
    for (auto _ : state) {
        vesk::bench::GiveHeapBack(state);
        CMyLog dialog;
        dialog.SetNodeID(kNodeId);
        if (!dialog.LoadPanel() || dialog.Controls.GetSize() != kControls) {
            state.SkipWithError("the panel did not open with its 60 controls");
            return;
        }
        benchmark::DoNotOptimize(dialog.Controls.GetSize());
    }
}

void BM_PlainWidgets(benchmark::State &state)
{
    const std::unique_ptr<CDlgFile> design = PanelDesign();
    for (auto _ : state) {
        vesk::bench::GiveHeapBack(state);
        QWidget window;
        window.resize(design->Width, design->Height);
        if (vesk::bench::AddPlainWidgets(*design, &window) != kControls) {
            state.SkipWithError("not 60 widgets");
            return;
        }
        benchmark::DoNotOptimize(window.children().size());
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vesk::bench::Interleaved bench(argc, argv);
    QApplication app(argc, argv);
    RegisterControls();
    RegisterGridControl();
    vesk::bench::PanelDatabase database;
    if (!database.Open("bench_panel_open", kNodeId, *PanelDesign()))
        return 1;

    bench.Add({.label = "open a panel of 60 real controls / build the same 60 plain widgets, fresh memory",
               .ours = {"BM_OpenPanel", "panel open (CMyLog::LoadPanel)", BM_OpenPanel},
               .peer = {"BM_PlainWidgets", "plain Qt widgets", BM_PlainWidgets},
               .goal = vesk::bench::Goal{.limit = 2, .oursAtMostSeconds = 0.050},
               .turns = 11,
               .firstRuns = 5,
               .configure = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond); }});
    return bench.Run();
}
