/*
 * Runs each report fill on a detached thread. StartReportFill copies the request and counts the
 * thread. The thread then holds a process-wide mutex while it submits the request, streams the
 * reply's pages into the report table under a new run id, and publishes the outcome into the
 * ticket it shares with the window. The ticket's Closed flag, set and read under its lock, decides
 * whether the thread or Close deletes the run's rows.
 */
#include "reports/fill/report_fill_thread.h"

#include "core/get_data.h"
#include "core/login_state.h"
#include "core/param_substitution.h"
#include "core/protocol_client.h"
#include "core/protocol_frame.h"
#include "core/registered_messages.h"
#include "core/reply_status.h"
#include "core/request_environment.h"
#include "core/send_data.h"
#include "core/status_text.h"
#include "data/data_service.h"
#include "platform/window_message.h"
#include "reports/fill/report_contents.h"
#include "reports/fill/report_table.h"
#include "reports/model/report_page.h"

#include <chrono>
#include <condition_variable>
#include <thread>

namespace {

// One fill at a time per client.
std::mutex &fillLock()
{
    static std::mutex lock;
    return lock;
}

// Fill threads still running, for those who must outlive them.
struct RunningFills {
    std::mutex Lock;
    std::condition_variable Done;
    // StartReportFill raises this before its thread exists, and the thread lowers it as its last
    // step, so zero means every started thread is past its fill.
    int Count = 0;
};

RunningFills &runningFills()
{
    static RunningFills fills;
    return fills;
}

// The reply of the request, or the reason there is none.
std::unique_ptr<CGetData> submit(CSendData &request, QString *error)
{
    request.Token = CurrentLogin().Token;
    if (!request.IdentityFilled)
        ReplaceIdentityWords(request.SqlText);
    // Only route 0 goes to the application server in network mode; any other route, or a client
    // outside network mode, runs locally.
    if (NetworkMode() && request.Route == 0) {
        PadRequest(request);
        std::unique_ptr<CGetData> reply = SendServerRequest(request);
        if (!reply)
            *error = ReplyStatusText(LastExchangeFailure());
        return reply;
    }
    // Locally the request runs on a data service of this thread's own, with
    // the rights the client's own service applies to the session.
    const auto executor = CurrentLocalExecutor();
    const auto *main = dynamic_cast<const CDataService *>(executor.get());
    const QString connection = LocalDatabaseConnectionString();
    if (!main || connection.isEmpty()) {
        *error = QStringLiteral("本地数据库未连接");
        return nullptr;
    }
    CDataService service;
    if (!service.m_MainConnection.Open(connection)) {
        *error = service.m_MainConnection.GetLastErrorText();
        return nullptr;
    }
    if (main->SessionRightsEnabled() && !service.EnableSessionRights(false, false, error))
        return nullptr;
    return service.ExecuteLocalRequest(request);
}

// The run id of the written pages and their count, or 0 with the reason. Each
// page is stored as soon as it is read from the reply: only the rows the preview
// and printing read are kept, never every page at once.
qint32 fill(CSendData &request, ReportContents *contents, qint32 *pageCount, QString *error)
{
    std::unique_ptr<CGetData> reply = submit(request, error);
    if (!reply)
        return 0;
    if (reply->Status != ReplyStatus::Succeeded) {
        *error = reply->Message.isEmpty() ? QStringLiteral("报表请求没有成功") : reply->Message;
        return 0;
    }
    ReportTable table;
    if (!table.Open(LocalDatabaseConnectionString())) {
        *error = table.Error();
        return 0;
    }
    const qint32 runId = table.NewRunId();
    if (runId == 0) {
        *error = table.Error();
        return 0;
    }
    // Starts true so that a failure with it still true means the reply's XML did not parse. A
    // false from the last write means the table refused, and the table's error is reported
    // instead.
    bool stored = true;
    *pageCount = 0;
    const bool written = table.WritePages(runId, [&](const std::function<bool(const CReportBand &)> &write) {
        return ReadReportContents(reply->ResultXml, contents, [&](std::unique_ptr<CReportBand> page) {
            // Adds 1 or 0, so only written pages are counted; returning false stops the reading.
            stored = write(*page);
            *pageCount += stored;
            return stored;
        });
    });
    if (!written) {
        *error = stored ? QStringLiteral("报表数据无法解析") : table.Error();
        return 0;
    }
    return runId;
}

void deleteRun(qint32 runId)
{
    ReportTable table;
    if (table.Open(LocalDatabaseConnectionString()))
        table.DeleteRun(runId);
}

void reportFillThread(std::unique_ptr<CSendData> request, HWND window, std::shared_ptr<ReportFillTicket> ticket)
{
    {
        std::lock_guard<std::mutex> one(fillLock());
        ReportContents contents;
        QString error;
        qint32 written = 0;
        const qint32 runId = fill(*request, &contents, &written, &error);
        // Any failure gives -1 even when pages were counted: runId 0 with written 3 still yields
        // -1.
        const qint32 pages = runId ? written : -1;
        bool orphaned = false;
        {
            // This pairs with Close under the same lock. Whichever side takes the lock second sees
            // the other's state, so one side alone deletes the run.
            std::lock_guard<std::mutex> hold(ticket->Lock);
            orphaned = ticket->Closed;
            if (!orphaned) {
                ticket->RunId = runId;
                ticket->PageCount = pages;
                ticket->PageWidth = contents.PageWidth;
                ticket->PageHeight = contents.PageHeight;
                ticket->Error = error;
            }
        }
        // A window that is already gone will never read the run, so its rows are dropped here, and
        // no message is posted. With runId 0 there is nothing to drop.
        if (orphaned && runId)
            deleteRun(runId);
        else if (!orphaned)
            platform::PostMessage(window, WM_REFRESHPRINTWINDOW, 0, LPARAM(pages));
        SetStatusText(0, runId ? QStringLiteral("报表处理完成") : QStringLiteral("报表处理失败"));
    }
    // The count drops only after the fill lock and the fill's locals are released.
    RunningFills &fills = runningFills();
    std::lock_guard<std::mutex> hold(fills.Lock);
    --fills.Count;
    fills.Done.notify_all();
}

} // namespace

void ReportFillTicket::Close()
{
    qint32 runId = 0;
    {
        std::lock_guard<std::mutex> hold(Lock);
        Closed = true;
        runId = RunId;
        // Zeroing RunId makes a second Close delete nothing, and the deletion itself runs outside
        // the lock.
        RunId = 0;
    }
    if (runId)
        deleteRun(runId);
}

void StartReportFill(const CSendData &request, HWND window, std::shared_ptr<ReportFillTicket> ticket)
{
    // The thread owns this copy, so the caller's request may go away as soon as this returns.
    auto copy = std::make_unique<CSendData>();
    copy->CopyFrom(request);
    copy->Compress = 0;
    {
        RunningFills &fills = runningFills();
        std::lock_guard<std::mutex> hold(fills.Lock);
        ++fills.Count;
    }
    std::thread(reportFillThread, std::move(copy), window, std::move(ticket)).detach();
}

bool WaitForReportFills(int milliseconds)
{
    RunningFills &fills = runningFills();
    std::unique_lock<std::mutex> hold(fills.Lock);
    // Returns false only when the time runs out with threads still counted.
    return fills.Done.wait_for(hold, std::chrono::milliseconds(milliseconds), [&fills] { return fills.Count == 0; });
}
