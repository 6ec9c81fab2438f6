// 10,000 options of a query's reply into the drop-down (the reply as the options
// query brings it: a rows document of one text column, read, tested against the
// options already there and added) beside QComboBox::addItems of the same texts
// into an empty QComboBox. Both lists are emptied before each fill. Goal: at most
// 2 times addItems. The sides run in turns on a warm heap: each measures after a
// first untimed fill, and freed memory is not handed back to the system.
#include "interleaved.h"

#include "controls/list_box_ch.h"

#include "core/dlg_file.h"
#include "core/get_data.h"
#include "core/registered_messages.h"
#include "core/xml_stream_writer.h"
#include "platform/window_message.h"

#include <QApplication>
#include <QComboBox>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>

namespace {

constexpr int kOptions = 10000;

QStringList OptionTexts()
{
    QStringList texts;
    for (int i = 0; i < kOptions; ++i)
        texts << QStringLiteral("客户类别%1").arg(i, 5, 10, QLatin1Char('0'));
    return texts;
}

// The reply of "select 名称 from 类别" as the local executor writes it.
std::unique_ptr<CGetData> OptionsReply(const QStringList &texts)
{
    XmlStreamWriter doc(QStringLiteral("DATA"));
    doc.BeginElement(u"FIELD");
    doc.AddElement(u"COL", QStringLiteral("名称"), u"TYPE", QStringLiteral("202"));
    doc.EndElement();
    for (const QString &text : texts) {
        doc.BeginElement(u"ROW");
        doc.AddElement(u"名称", text);
        doc.EndElement();
    }
    auto reply = std::make_unique<CGetData>();
    reply->Status = 1;
    reply->ResultXml = doc.Finish();
    return reply;
}

std::unique_ptr<QWidget> g_window;
CListBoxCh *g_dropDown = nullptr;
QComboBox *g_combo = nullptr;
QStringList g_texts;
std::unique_ptr<CGetData> g_reply;

void FillDropDown()
{
    g_dropDown->clear();
    platform::SendMessage(g_dropDown, WM_SOCKETRET, CListBoxCh::ReplyOptions, LPARAM(g_reply.get()));
}

void FillCombo()
{
    g_combo->clear();
    g_combo->addItems(g_texts);
}

void BM_DropDownQueriedOptions(benchmark::State &state)
{
    FillDropDown();
    for (auto _ : state)
        FillDropDown();
    if (g_dropDown->count() != kOptions)
        state.SkipWithError("the drop-down lost options");
}

void BM_QComboBoxAddItems(benchmark::State &state)
{
    FillCombo();
    for (auto _ : state)
        FillCombo();
}


} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vesk::bench::Interleaved bench(argc, argv);
    // A warm heap: memory freed stays with the process instead of going back to
    // the system between iterations (large blocks included).
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    QApplication app(argc, argv);
    g_window = std::make_unique<QWidget>();
    g_window->resize(400, 300);
    CDlgFile design;
    design.ControlKind = 6;
    design.Name = QStringLiteral("类别");
    design.String(2) = QStringLiteral("select 名称 from 类别");
    design.Integer(6) = CListBoxCh::TypeListOnly;
    g_dropDown = new CListBoxCh(g_window.get());
    g_dropDown->ReadDesign(design);
    g_dropDown->CreateRuntimeWindow(QRect(10, 10, 200, 88), g_window.get(), 1000);
    g_combo = new QComboBox(g_window.get());
    g_combo->setGeometry(10, 50, 200, 22);
    g_texts = OptionTexts();
    g_reply = OptionsReply(g_texts);
    bench.Add({.label = "10,000 queried options: drop-down / QComboBox::addItems of the same texts",
               .ours = {"BM_DropDownQueriedOptions", "drop-down from its reply", BM_DropDownQueriedOptions},
               .peer = {"BM_QComboBoxAddItems", "QComboBox::addItems", BM_QComboBoxAddItems},
               .goal = vesk::bench::Goal{.limit = 2},
               .configure = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond); }});
    const int result = bench.Run();
    g_window.reset();
    return result;
}
