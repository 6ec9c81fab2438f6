// Opening a panel of 60 controls in the dialog host (the design read through the
// local executor from an SQLite system database, decoded, the controls built and
// placed, the host destroyed again) beside building the same 60 plain Qt widgets
// at the same rectangles in one window. Goal: at most 3 times the plain widgets,
// and under 100 ms. The controls are the stand-ins of kinds not built yet.
#include "panel_bench.h"
#include "peer_ratios.h"

#include "core/dlg_file.h"
#include "runtime/my_log.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kNodeId = 1;

// Kinds of the 60 controls, the mix of an ordinary entry panel: labels and edits
// in pairs, drop-downs, dates, check boxes, radio buttons, buttons and grids.
int KindOf(int index)
{
    static const int kinds[] = {1, 3, 1, 3, 1, 6, 1, 7, 5, 11, 1, 3, 12, 1, 6};
    if (index == 29 || index == 59)
        return 8;
    return kinds[index % 15];
}

QRect RectOf(int index)
{
    const int column = index % 3;
    const int row = index / 3;
    if (KindOf(index) == 8)
        return QRect(20 + column * 260, 20 + row * 30, 240, 26);
    return QRect(20 + column * 260, 20 + row * 30, 240, 24);
}

std::unique_ptr<CDlgFile> PanelOf60()
{
    auto root = std::make_unique<CDlgFile>();
    root->ControlKind = 0;
    root->Width = 800;
    root->Height = 660;
    root->Name = QStringLiteral("Dlg0");
    root->Caption = QStringLiteral("六十个控件");
    for (int i = 0; i < 60; ++i) {
        auto child = std::make_unique<CDlgFile>();
        child->ControlKind = KindOf(i);
        const QRect rect = RectOf(i);
        child->Left = rect.left();
        child->Top = rect.top();
        child->Width = rect.width();
        child->Height = rect.height();
        child->Name = QStringLiteral("控件%1").arg(i);
        child->Caption = QStringLiteral("标题%1").arg(i);
        child->Int8 = -1; // no hot key
        root->AddChild(std::move(child));
    }
    return root;
}

void BM_OpenPanel(benchmark::State &state)
{
    for (auto _ : state) {
        CMyLog dialog;
        dialog.SetNodeID(kNodeId);
        if (!dialog.LoadPanel() || dialog.Controls.GetSize() != 60) {
            state.SkipWithError("the panel did not open");
            return;
        }
        benchmark::DoNotOptimize(dialog.Controls.GetSize());
    }
}

QWidget *PlainWidget(int kind, QWidget *parent)
{
    switch (kind) {
    case 1: return new QLabel(QStringLiteral("标题"), parent);
    case 3: return new QLineEdit(parent);
    case 5: return new QCheckBox(QStringLiteral("标题"), parent);
    case 6: return new QComboBox(parent);
    case 7: return new QDateTimeEdit(parent);
    case 8: return new QTableWidget(parent);
    case 11: return new QRadioButton(QStringLiteral("标题"), parent);
    default: return new QPushButton(QStringLiteral("标题"), parent);
    }
}

void BM_PlainWidgets(benchmark::State &state)
{
    for (auto _ : state) {
        QWidget window;
        window.resize(800, 660);
        for (int i = 0; i < 60; ++i) {
            QWidget *widget = PlainWidget(KindOf(i), &window);
            widget->setObjectName(QStringLiteral("控件%1").arg(i));
            widget->setGeometry(RectOf(i));
            widget->show();
        }
        benchmark::DoNotOptimize(window.children().size());
    }
}

BENCHMARK(BM_OpenPanel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWidgets)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vesk::bench::PanelDatabase database;
    if (!database.Open("bench_panel_open", kNodeId, *PanelOf60()))
        return 1;

    return vesk::bench::runWithRatios(
        argc, argv, {{"60-control panel / 60 plain widgets", "BM_OpenPanel", "BM_PlainWidgets"}});
}
