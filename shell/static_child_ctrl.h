#pragma once

#include "platform/message_target.h"

#include <QIcon>
#include <QWidget>

#include <atomic>
#include <memory>

// The news line inside the company pane of the status bar. With BaseSet "GetNews" on
// (anything but "0") its text scrolls from right to left one pixel every 25 ms: first
// the company tip, then the news page fetched by a worker thread at creation and every
// 15 minutes, taken up each time the shown text has left the line. With "GetNews" "0"
// it shows its icon and text still.
class CStaticChildCtrl : public QWidget, public platform::MessageTarget {
public:
    enum { ScrollTimer = 100, FetchTimer = 101 };
    static constexpr int ScrollIntervalMs = 25;
    static constexpr int FetchIntervalMs = 900000;

    explicit CStaticChildCtrl(QWidget *parent = nullptr);
    ~CStaticChildCtrl() override;

    // Makes the line a visible child of `parent` at `rect`, then switches the news on
    // or off by the settings.
    bool Create(const QRect &rect, QWidget *parent);

    void SetIcon(int resourceId);
    void SetShownText(const QString &text);
    QString ShownText() const { return shownText_; }
    QString PendingNews() const { return pendingNews_; }
    QString NewsSwitch() const { return newsSwitch_; }
    // Where the scrolling text starts, in pixels from the line's left edge.
    int ScrollX() const { return x_; }

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(int id) override;

protected:
    void OnCreate();
    void paintEvent(QPaintEvent *event) override;

private:
    void FetchNews();

    int x_ = 0;
    QString pendingNews_;
    QString shownText_;
    QString newsSwitch_ = QStringLiteral("1");
    QIcon icon_;
    // Set when the line goes: fetches still running end at once and touch nothing.
    std::shared_ptr<std::atomic<bool>> stop_;
};
