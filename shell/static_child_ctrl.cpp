/*
 * Scrolls the news line. OnCreate reads the switch, then starts a 25 ms repaint timer and a fetch
 * timer. Each fetch hands the line's handle and the shared stop flag to StartNewsFetch, and news
 * then reaches OnMessage as WM_NEWSARRIVED and waits in pendingNews_. paintEvent moves the text
 * one pixel left per paint and takes up the waiting news once the old text has left the line.
 */
#include "shell/static_child_ctrl.h"

#include "shell/news_fetch.h"
#include "shell/status_resources.h"

#include "core/settings_file.h"

#include <QFontMetrics>
#include <QPainter>

CStaticChildCtrl::CStaticChildCtrl(QWidget *parent)
    : QWidget(parent)
    , platform::MessageTarget(this)
    , stop_(std::make_shared<std::atomic<bool>>(false))
{
}

CStaticChildCtrl::~CStaticChildCtrl()
{
    stop_->store(true);
}

bool CStaticChildCtrl::Create(const QRect &rect, QWidget *parent)
{
    setParent(parent);
    setGeometry(rect);
    show();
    OnCreate();
    return true;
}

void CStaticChildCtrl::OnCreate()
{
    // The text starts just past the right edge.
    x_ = width();
    newsSwitch_ = ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("GetNews"));
    if (newsSwitch_ == QLatin1String("0"))
        return;
    // Any value other than 0 or 1 is written back as 1, so an unset key turns the news on.
    if (newsSwitch_ != QLatin1String("1")) {
        newsSwitch_ = QStringLiteral("1");
        WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("GetNews"), newsSwitch_);
    }
    SetTimer(ScrollTimer, ScrollIntervalMs);
    FetchNews();
    SetTimer(FetchTimer, FetchIntervalMs);
}

void CStaticChildCtrl::FetchNews()
{
    const QString url = NewsPageUrl();
    if (!url.isEmpty())
        StartNewsFetch(hwnd(), url, stop_);
}

void CStaticChildCtrl::SetIcon(int resourceId)
{
    icon_ = LoadStatusIcon(resourceId);
    update();
}

void CStaticChildCtrl::SetShownText(const QString &text)
{
    shownText_ = text;
    update();
}

LRESULT CStaticChildCtrl::OnMessage(UINT msg, WPARAM, LPARAM lParam)
{
    if (msg != WM_NEWSARRIVED || lParam == 0)
        return 0;
    // pendingNews_ takes its own QString from the pointer in lParam, so that string need live only
    // for this call; returning 1 tells the sender the news was taken.
    pendingNews_ = *reinterpret_cast<const QString *>(lParam);
    return 1;
}

void CStaticChildCtrl::OnTimer(int id)
{
    if (id == ScrollTimer) {
        // An empty line still has to take up news that arrives.
        if (!shownText_.isEmpty() || !pendingNews_.isEmpty())
            update();
    } else if (id == FetchTimer) {
        FetchNews();
    }
}

void CStaticChildCtrl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;

    if (newsSwitch_ == QLatin1String("0")) {
        int textLeft = 0;
        if (!icon_.isNull()) {
            icon_.paint(&painter, QRect(0, 0, 16, 16));
            textLeft = 18;
        }
        painter.drawText(QRect(textLeft, 0, qMax(0, width() - textLeft), height()), flags, shownText_);
        return;
    }

    const int w = painter.fontMetrics().horizontalAdvance(shownText_);
    // Nothing to scroll out: news that is waiting starts at once.
    if (x_ < -w || (shownText_.isEmpty() && !pendingNews_.isEmpty())) {
        x_ = width();
        if (!pendingNews_.isEmpty()) {
            shownText_ = pendingNews_;
            pendingNews_.clear();
        }
    }
    // Each paint moves the text a pixel, not only the timer's paints. Example: a 120-pixel text on
    // a 200-pixel line restarts at 200 on the paint after x_ reaches -121.
    --x_;
    const int drawnWidth = painter.fontMetrics().horizontalAdvance(shownText_);
    painter.drawText(QRect(x_, 0, drawnWidth + 1, height()), flags, shownText_);
}
