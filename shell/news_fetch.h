#pragma once

#include "platform/window_types.h"

#include <QString>

#include <atomic>
#include <memory>

// The message by which a news fetch hands its page to the news line: lParam points to
// the page text, valid only while the message is handled.
extern const UINT WM_NEWSARRIVED;

// The news page's address: BaseSet "NewsServer" ("host" or "host:port") followed by
// the page's path; empty when no news server is configured.
QString NewsPageUrl();

// The fetch: one GET of the page; a non-empty page is sent to the window. The window
// is addressed by handle only, so a window closed meanwhile is never touched, and the
// stop flag (set when the window goes) ends every wait of the fetch at once.
void NewsFetchThread(HWND target, const QString &url, std::shared_ptr<const std::atomic<bool>> stop);

// Runs NewsFetchThread on a worker thread of its own, which is never joined.
void StartNewsFetch(HWND target, const QString &url, std::shared_ptr<const std::atomic<bool>> stop);

// How many fetch threads of the process are still running.
int NewsFetchesRunning();
