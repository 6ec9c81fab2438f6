/*
 * Fetches the news page on a detached thread and passes the text to a window by message.
 * StartNewsFetch counts each thread in running until the thread finishes, and NewsFetchesRunning
 * reports that count. The shared stop flag goes to the HTTP client and, once set, prevents the
 * message from being sent.
 */
#include "shell/news_fetch.h"

#include "shell/http_socket_client.h"

#include "core/settings_file.h"
#include "platform/registered_message.h"
#include "platform/window_message.h"

#include <thread>

const UINT WM_NEWSARRIVED = platform::RegisterWindowMessage(QStringLiteral("WM_NEWSARRIVED"));

namespace {

std::atomic<int> running{0};

} // namespace

QString NewsPageUrl()
{
    QString server = ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("NewsServer")).trimmed();
    // Trailing slashes are trimmed first, so any number of them gives the same URL.
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    if (server.isEmpty())
        return QString();
    return server + QStringLiteral("//SoftNews.aspx?ID=1");
}

void NewsFetchThread(HWND target, const QString &url, std::shared_ptr<const std::atomic<bool>> stop)
{
    CHttpSocketClient client;
    client.SetStopFlag(stop);
    QString page;
    if (client.GetByHost(url, page) && !page.isEmpty() && !stop->load())
        platform::SendMessage(target, WM_NEWSARRIVED, 0, reinterpret_cast<LPARAM>(&page));
}

void StartNewsFetch(HWND target, const QString &url, std::shared_ptr<const std::atomic<bool>> stop)
{
    // Counted before the thread starts, so a check made right after this call already sees it.
    ++running;
    try {
        std::thread([target, url, stop = std::move(stop)] {
            NewsFetchThread(target, url, stop);
            --running;
        }).detach();
    } catch (const std::system_error &) {
        --running; // no thread to be had: this fetch is skipped, the next timer tries again
    }
}

int NewsFetchesRunning()
{
    return running.load();
}
