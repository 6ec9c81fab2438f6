// Opening a 500-control design in the panel designer and saving it unchanged (the
// design read through the local executor from an SQLite system database, decoded,
// every control built live on the canvas, the record tree built back from the
// controls, encoded and written with the rights rows' type), beside reading and
// writing the same records without windows (the same requests, the design decoded
// and encoded again). Goal: under 1 s. The controls of built kinds (edit, check
// box, group box, date, grid) are the real ones; the others are stand-ins.
#include "panel_bench.h"
#include "peer_ratios.h"

#include "controls/register_controls.h"
#include "designer/dlg_frame.h"
#include "designer/dlg_view.h"
#include "grid/grid_design.h"

#include "core/dlg_file.h"
#include "core/object_encoding.h"
#include "platform/message_box_recorder.h"
#include "shell/shell_requests.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kNodeId = 1;
constexpr int kControls = 500;

std::unique_ptr<CDlgFile> Record(int kind, const QRect &rect, const QString &name)
{
    auto record = std::make_unique<CDlgFile>();
    record->ControlKind = kind;
    record->Left = rect.left();
    record->Top = rect.top();
    record->Width = rect.width();
    record->Height = rect.height();
    record->Name = name;
    record->Caption = QStringLiteral("标题 ") + name;
    record->Int8 = -1;
    return record;
}

// 393 plain controls in rows, five group boxes of twelve controls each and two tab
// controls of two pages with ten controls a page: 500 controls.
std::unique_ptr<CDlgFile> PanelOf500()
{
    static const int kinds[] = {1, 3, 1, 3, 6, 7, 5, 11, 12, 4, 9, 10, 20, 21, 8};
    auto root = Record(-1, QRect(0, 0, 1600, 2400), QStringLiteral("Dlg0"));
    root->Page = 2;
    int made = 0;
    const auto name = [&made] { return QStringLiteral("控件%1").arg(made++); };
    for (int i = 0; i < 393; ++i)
        root->AddChild(Record(kinds[i % 15], QRect(10 + (i % 6) * 260, 10 + (i / 6) * 26, 250, 24), name()));
    for (int b = 0; b < 5; ++b) {
        auto box = Record(2, QRect(10 + b * 310, 1750, 300, 340), name());
        for (int i = 0; i < 12; ++i)
            box->AddChild(Record(kinds[i], QRect(10, 20 + i * 26, 280, 24), name()));
        root->AddChild(std::move(box));
    }
    for (int t = 0; t < 2; ++t) {
        auto tabs = Record(13, QRect(10 + t * 610, 2100, 600, 290), name());
        for (int p = 0; p < 2; ++p) {
            auto page = Record(14, QRect(), QStringLiteral("第%1页").arg(p + 1));
            for (int i = 0; i < 10; ++i)
                page->AddChild(Record(kinds[i], QRect(10, 10 + i * 26, 280, 24), name()));
            tabs->AddChild(std::move(page));
        }
        root->AddChild(std::move(tabs));
    }
    return root;
}

void BM_DesignerOpenAndSave(benchmark::State &state)
{
    platform::MessageBoxRecorder boxes;
    for (auto _ : state) {
        CDlgFrame frame;
        frame.InitialUpdateFrame();
        CDlgView &view = *frame.GetActiveView();
        view.LoadDesign(kNodeId, 2, 0, 0);
        if (view.Controls.GetSize() != kControls || !view.OnSaveDesign()) {
            state.SkipWithError("the design did not open and save");
            return;
        }
    }
}

void BM_RecordsWithoutWindows(benchmark::State &state)
{
    for (auto _ : state) {
        QList<ResultRow> rows;
        if (!QueryRows(QStringLiteral("select NodeType,ShowObject from model where id=1"), &rows, true)
            || rows.isEmpty()) {
            state.SkipWithError("no design");
            return;
        }
        const std::unique_ptr<CDlgFile> root = ObjectCast<CDlgFile>(Base64ToObject(rows[0].value("SHOWOBJECT")));
        const QString encoded = root ? ObjectToBase64(root.get()) : QString();
        if (encoded.isEmpty()
            || !UpdateRowByKey(QStringLiteral("MODEL"), QStringLiteral("ID"), kNodeId,
                               {{QStringLiteral("NodeType"), QStringLiteral("2")},
                                {QStringLiteral("ShowType"), QStringLiteral("0")},
                                {QStringLiteral("ModifyTime"), QStringLiteral("2024-01-01 00:00:00")},
                                {QStringLiteral("SHOWOBJECT"), encoded}})
            || !QueryRows(QStringLiteral("update UserFuction set NodeType=2 where ID=1"), nullptr)) {
            state.SkipWithError("the records were not written");
            return;
        }
    }
}

BENCHMARK(BM_DesignerOpenAndSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsWithoutWindows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterControls();
    RegisterGridControl();
    vesk::bench::PanelDatabase database;
    if (!database.Open("bench_designer", kNodeId, *PanelOf500()))
        return 1;

    return vesk::bench::runWithRatios(
        argc, argv, {{"designer open+save / records without windows", "BM_DesignerOpenAndSave", "BM_RecordsWithoutWindows"}});
}
