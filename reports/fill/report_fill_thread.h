#pragma once

#include "platform/window_types.h"

#include <QString>

#include <memory>
#include <mutex>

class CSendData;

// What a fill hands to the window that waits for it. The thread fills it in
// under the lock before it posts WM_REFRESHPRINTWINDOW; the window reads it
// when the message arrives and marks it closed when it goes, so that the
// pages of a run nobody shows any more are deleted by whichever side comes
// last.
struct ReportFillTicket {
    std::mutex Lock;
    bool Closed = false;   // the waiting window is gone
    qint32 RunId = 0;      // the run's rows in table Report; 0 while none are written
    qint32 PageCount = -1; // -1: the fill failed
    qint32 PageWidth = 0;  // mm, as the report gives them (0 when it gives none)
    qint32 PageHeight = 0;
    QString Error; // why the fill failed

    // Marks the ticket closed and deletes the run's rows when they were written.
    void Close();
};

// Starts the fill of a report request (command 6) on a thread of its own and
// returns at once. The thread sends the request (to the application server as
// a network client, else to a data service of its own on the local database,
// with the session's rights), writes the pages to table Report under a new run
// id on a connection of its own, fills in the ticket and posts
// WM_REFRESHPRINTWINDOW (wParam 0, lParam the page count, -1 on failure) to
// the window. One fill runs at a time: a second one waits for the first.
void StartReportFill(const CSendData &request, HWND window, std::shared_ptr<ReportFillTicket> ticket);

// Waits until no fill thread runs any more; false when the time ran out.
bool WaitForReportFills(int milliseconds);
