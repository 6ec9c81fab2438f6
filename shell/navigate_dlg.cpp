#include "shell/navigate_dlg.h"

#include "core/registered_messages.h"
#include "shell/transparent_static.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>

CNavigateDlg::CNavigateDlg(QWidget *parent)
    : QDialog(parent)
    , platform::MessageTarget(this)
{
    // A child window, not a top-level dialog.
    setWindowFlags(Qt::Widget);
    setObjectName(QStringLiteral("CNavigateDlg"));
    setWindowTitle(QStringLiteral("导航面板"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The grey face of a dialog, whatever the view round it shows.
    QPalette face = palette();
    face.setColor(QPalette::Window, QGuiApplication::palette().color(QPalette::Button));
    setPalette(face);
    resize(DefaultWidth, DefaultHeight);
}

LRESULT CNavigateDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_REFRESHTRANSPARENTWINDOW)
        return OnRefreshTransparentWindow(reinterpret_cast<QWidget *>(wParam), int(lParam));
    return 0;
}

LRESULT CNavigateDlg::OnRefreshTransparentWindow(QWidget *, int page)
{
    for (QObject *child : children())
        if (auto *widget = qobject_cast<QWidget *>(child))
            ShowPageChild(widget, page);
    return 0;
}

void CNavigateDlg::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
}

void CNavigateDlg::paintEvent(QPaintEvent *)
{
    // A dialog's face with a sunken edge, so the panel's extent shows on the view.
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().dark().color());
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(palette().light().color());
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
}
