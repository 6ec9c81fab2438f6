// A panel of 300 run-time edit fields filled from a 300-column reply (the reply's
// document parsed, each value handed to the controls of its column by name through
// the host's name index, as WM_DATACHANGE set-value commands), beside setting the
// same 300 values on 300 plain line edits directly. The run-time edit is a Qt line
// edit, so the ratio shows what the engine and the control's conventions add.
// Goal: at most 3 times the plain widgets, and under 10 ms. Iterations alternate two
// records, so every value changes. The sides run in turns.
#include "panel_bench.h"
#include "interleaved.h"

#include "controls/register_controls.h"
#include "runtime/my_log.h"

#include "core/get_data.h"
#include "core/registered_messages.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "platform/window_message.h"

#include <QApplication>
#include <QLineEdit>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kNodeId = 1;
constexpr int kColumns = 300;

QRect RectOf(int index)
{
    return QRect(10 + (index % 6) * 130, 10 + (index / 6) * 26, 120, 22);
}

std::unique_ptr<CDlgFile> PanelOf300()
{
    auto root = std::make_unique<CDlgFile>();
    root->ControlKind = 0;
    root->Width = 800;
    root->Height = 1360;
    root->Name = QStringLiteral("Dlg0");
    root->Caption = QStringLiteral("三百个控件");
    root->Str3 = QStringLiteral("select * from 宽表 where ID=1");
    root->Str5 = QStringLiteral("ID"); // the key field
    for (int i = 0; i < kColumns; ++i) {
        auto child = std::make_unique<CDlgFile>();
        child->ControlKind = 3;
        const QRect rect = RectOf(i);
        child->Left = rect.left();
        child->Top = rect.top();
        child->Width = rect.width();
        child->Height = rect.height();
        child->Name = QStringLiteral("F%1").arg(i);
        root->AddChild(std::move(child));
    }
    return root;
}

// Two records of the wide table, as the executor answers the panel's query.
std::vector<std::unique_ptr<CGetData>> g_replies;

void BM_FillPanel(benchmark::State &state)
{
    CMyLog dialog;
    dialog.SetNodeID(kNodeId);
    if (!dialog.LoadPanel() || dialog.Controls.GetSize() != kColumns) {
        state.SkipWithError("the panel did not open");
        return;
    }
    size_t turn = 0;
    for (auto _ : state) {
        const CGetData &reply = *g_replies[turn++ % g_replies.size()];
        platform::SendMessage(&dialog, WM_SOCKETRET, 1, LPARAM(&reply));
    }
    if (dialog.GetControlValue(QStringLiteral("F299")).isEmpty())
        state.SkipWithError("the panel was not filled");
}

void BM_PlainWidgets(benchmark::State &state)
{
    QWidget window;
    window.resize(800, 1360);
    std::vector<QLineEdit *> edits;
    for (int i = 0; i < kColumns; ++i) {
        auto *edit = new QLineEdit(&window);
        edit->setGeometry(RectOf(i));
        edits.push_back(edit);
    }
    // The same values the reply carries, already taken out of it.
    std::vector<QStringList> records(2);
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < kColumns; ++i)
            records[size_t(r)] << QStringLiteral("记录%1的值%2").arg(r + 1).arg(i);
    size_t turn = 0;
    for (auto _ : state) {
        const QStringList &values = records[turn++ % 2];
        for (int i = 0; i < kColumns; ++i)
            edits[size_t(i)]->setText(values[i]);
    }
}


// The wide table whose records fill the panel.
bool CreateWideTable(CADOConnection &db)
{
    QStringList columns{QStringLiteral("ID integer primary key")};
    for (int i = 0; i < kColumns; ++i)
        columns << QStringLiteral("F%1 varchar(40)").arg(i);
    if (!db.Execute(QStringLiteral("create table 宽表(%1)").arg(columns.join(u','))))
        return false;
    for (int r = 1; r <= 2; ++r) {
        QStringList values{QString::number(r)};
        for (int i = 0; i < kColumns; ++i)
            values << QStringLiteral("'记录%1的值%2'").arg(r).arg(i);
        if (!db.Execute(QStringLiteral("insert into 宽表 values(%1)").arg(values.join(u','))))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vesk::bench::Interleaved bench(argc, argv);
    QApplication app(argc, argv);
    vesk::bench::PanelDatabase database;
    if (!database.Open("bench_panel_fill", kNodeId, *PanelOf300(), CreateWideTable))
        return 1;
    RegisterControls();
    for (int r = 1; r <= 2; ++r) {
        CSendData request;
        request.Command = 2;
        request.Number3 = 1;
        request.SqlText = QStringLiteral("select * from 宽表 where ID=%1").arg(r);
        auto reply = std::make_unique<CGetData>();
        if (!SubmitRequest(*reply, request) || reply->Status != 1) {
            std::fprintf(stderr, "bench_panel_fill: the records could not be read\n");
            return 1;
        }
        g_replies.push_back(std::move(reply));
    }

    bench.Add({.label = "300 controls filled from a reply / 300 plain setText",
               .ours = {"BM_FillPanel", "panel fill", BM_FillPanel},
               .peer = {"BM_PlainWidgets", "plain QLineEdit::setText", BM_PlainWidgets},
               .goal = vesk::bench::Goal{.limit = 3, .oursAtMostSeconds = 0.010},
               .configure = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond); }});
    const int result = bench.Run();
    g_replies.clear();
    return result;
}
