// An HTML object from creation to the first answer of code 74 (the page of the
// program folder loaded into the browser, its function called and its result
// back), beside the load of an empty page in the same browser host. Goal: under
// 1 s. The browser process is started once before the turns; each pass makes a
// new view, as opening a panel does. The sides run in turns, and the first pass
// of each in a process of its own (the browser started from nothing) is shown.
#include "interleaved.h"

#include "controls/object_html.h"
#include "runtime/control_command.h"

#include "platform/browser_host.h"
#include "platform/program_folder.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

const char kPage[] = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script>"
                     "function greet(x) { return '你好,' + x; }</script></head>"
                     "<body><h2>HTML 对象</h2><p>本地页面</p></body></html>";

// The window the views stand in; made in main() after the application, gone before it.
QWidget *window = nullptr;

QWidget *parentWindow()
{
    return window;
}

void BM_PageToFirstCode74Answer(benchmark::State &state)
{
    for (auto _ : state) {
        auto html = std::make_unique<CObjectHtml>(parentWindow());
        html->Page = QStringLiteral("page.html");
        html->CreateRuntimeWindow(QRect(0, 0, 400, 280), parentWindow(), 1);
        ControlCommandRecord record;
        record.value = QStringLiteral("greet:世界");
        SendDataChange(html.get(), CMD_RUN_HTML_FUNCTION, &record);
        if (record.value != QStringLiteral("你好,世界")) {
            state.SkipWithError("the page did not answer");
            return;
        }
    }
}

void BM_EmptyPageLoad(benchmark::State &state)
{
    for (auto _ : state) {
        auto host = std::make_unique<platform::BrowserHost>(parentWindow());
        host->setGeometry(0, 0, 400, 280);
        host->show();
        host->Navigate(QUrl::fromLocalFile(platform::programFolder() + QStringLiteral("/empty.html")));
        if (!host->WaitForLoad(10000)) {
            state.SkipWithError("the empty page did not load");
            return;
        }
    }
}


} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vesk::bench::Interleaved bench(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWidget shown;
    shown.resize(420, 300);
    shown.show();
    window = &shown;
    QTemporaryDir folder;
    platform::setProgramFolder(folder.path());
    for (const auto &[name, text] : {std::pair{"page.html", kPage}, {"empty.html", ""}}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(text);
    }
    // The browser's own processes start once, before the turns; the first passes
    // in processes of their own pay for it.
    if (!bench.measuringFirstPass()) {
        platform::BrowserHost warm(parentWindow());
        warm.Navigate(QUrl::fromLocalFile(folder.filePath(QStringLiteral("empty.html"))));
        warm.WaitForLoad(30000);
    }
    bench.Add({.label = "HTML object: page to the first answer of code 74 / an empty page's load in the same host",
               .ours = {"BM_PageToFirstCode74Answer", "page to first code 74 answer", BM_PageToFirstCode74Answer},
               .peer = {"BM_EmptyPageLoad", "empty page load", BM_EmptyPageLoad},
               .goal = vesk::bench::Goal{.oursAtMostSeconds = 1},
               .firstRuns = bench.shortPass() ? 0 : 3,
               .configure = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond)->Iterations(5); }});
    const int result = bench.Run();
    std::fflush(stdout);
    return result;
}
