// Opening a 500-control design in the panel designer and saving it unchanged (the
// design read through the local executor from an SQLite system database, decoded,
// every control built live on the canvas, the record tree built back from the
// controls, encoded and written with the rights rows' type). Beside it, what a
// user would build by hand: the same 500 controls as plain Qt widgets with the
// design row read and written back through libsqlite3; and this project's own
// records read and written without windows (the same requests, the design
// decoded and encoded again). The sides run in turns; the first open and save in
// a process of its own is shown separately. Goal: under 1 s. And the field
// import's custom matrix: one of 1600 edits placed at about the cost of four of
// 400 (placing is linear).
#include "panel_bench.h"
#include "interleaved.h"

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
#include <sqlite3.h>

#include <memory>

namespace {

constexpr int kNodeId = 1;
constexpr int kControls = 500;

QString g_databaseFile;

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

// What a user would build without the designer: the same 500 controls as plain
// widgets in one window, and the design row read and written back with libsqlite3.
void BM_PlainWidgetsAndRow(benchmark::State &state)
{
    const std::unique_ptr<CDlgFile> design = PanelOf500();
    sqlite3 *db = nullptr;
    sqlite3_stmt *read = nullptr, *write = nullptr;
    if (sqlite3_open_v2(g_databaseFile.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(db, "select ShowObject from model where ID=1", -1, &read, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(db, "update model set ShowObject=?, ModifyTime='2024-01-01 00:00:00' where ID=1", -1,
                              &write, nullptr)
               != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    for (auto _ : state) {
        QByteArray stored;
        if (sqlite3_step(read) == SQLITE_ROW)
            stored = QByteArray(static_cast<const char *>(sqlite3_column_blob(read, 0)), sqlite3_column_bytes(read, 0));
        sqlite3_reset(read);
        QWidget window;
        window.resize(design->Width, design->Height);
        if (stored.isEmpty() || vesk::bench::AddPlainWidgets(*design, &window) != kControls) {
            state.SkipWithError("no design row, or not 500 widgets");
            break;
        }
        sqlite3_bind_blob(write, 1, stored.constData(), int(stored.size()), SQLITE_TRANSIENT);
        const int done = sqlite3_step(write);
        sqlite3_reset(write);
        if (done != SQLITE_DONE) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    sqlite3_close(db);
}

// The field import's custom matrix on an empty panel: `matrices` matrices of
// `rows` rows of 20 edits, each on a panel of its own. Placing is linear when one
// matrix of 1600 costs what four of 400 cost.
constexpr int kEmptyNodeId = 2;

void PlaceMatrices(benchmark::State &state, int rows, int matrices)
{
    platform::MessageBoxRecorder boxes;
    const QString document =
        QStringLiteral("<Contents><LEAD>2</LEAD><ROWCNT>%1</ROWCNT><COLCNT>20</COLCNT><GETCAP>0</GETCAP>"
                       "<CAPWID>60</CAPWID><CAPHGT>25</CAPHGT><CTRLWID>40</CTRLWID><CTRLHGT>20</CTRLHGT>"
                       "<HSIZE>2</HSIZE><VSIZE>2</VSIZE><ITEM/></Contents>")
            .arg(rows);
    for (auto _ : state) {
        for (int m = 0; m < matrices; ++m) {
            CDlgFrame frame;
            frame.InitialUpdateFrame();
            CDlgView &view = *frame.GetActiveView();
            view.LoadDesign(kEmptyNodeId, 0, 0, 0);
            if (!view.Panel) {
                state.SkipWithError("no empty panel");
                return;
            }
            view.PlaceFields(view.Panel, QPoint(0, 0), document);
            if (view.Controls.GetSize() != rows * 20) {
                state.SkipWithError("the matrix was not placed whole");
                return;
            }
        }
    }
}

void BM_OneMatrixOf1600(benchmark::State &state)
{
    PlaceMatrices(state, 80, 1);
}

void BM_FourMatricesOf400(benchmark::State &state)
{
    PlaceMatrices(state, 20, 4);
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
    if (!database.Open("bench_designer", kNodeId, *PanelOf500()))
        return 1;
    g_databaseFile = database.file();
    if (!QueryRows(QStringLiteral("insert into model(ID,NodeType,NodeName) values(%1,0,'空')").arg(kEmptyNodeId),
                   nullptr))
        return 1;

    const auto ms = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond); };
    const vesk::bench::Side designer{"BM_DesignerOpenAndSave", "designer open + save", BM_DesignerOpenAndSave};
    bench.Add({.label = "500-control design: designer open + save / the same plain widgets, the row read and written",
               .ours = designer,
               .peer = {"BM_PlainWidgetsAndRow", "plain widgets + libsqlite3 row", BM_PlainWidgetsAndRow},
               .goal = vesk::bench::Goal{.oursAtMostSeconds = 1},
               .firstRuns = 5,
               .configure = ms});
    vesk::bench::Side again = designer;
    again.id += "_2";
    bench.Add({.label = "500-control design: designer open + save / the same records read and written without windows",
               .ours = again,
               .peer = {"BM_RecordsWithoutWindows", "records without windows", BM_RecordsWithoutWindows},
               .goal = vesk::bench::Goal{.oursAtMostSeconds = 1},
               .peerIsOurs = true,
               .configure = ms});
    bench.Add({.label = "field import matrix: one of 1600 edits / four of 400 each (placing is linear)",
               .ours = {"BM_OneMatrixOf1600", "one 80 x 20 matrix", BM_OneMatrixOf1600},
               .peer = {"BM_FourMatricesOf400", "four 20 x 20 matrices", BM_FourMatricesOf400},
               .goal = vesk::bench::Goal{.limit = 2},
               .peerIsOurs = true,
               .turns = 3,
               .configure = ms});
    return bench.Run();
}
