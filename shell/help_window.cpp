/*
 * Shows a local page in one reused help window. The static guarded pointers become null when the
 * window deletes itself on close, so the next call builds a fresh one.
 */
#include "shell/help_window.h"

#include "platform/browser_host.h"

#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

QWidget *ShowHelpWindow(QWidget *owner, const QString &page)
{
    const QFileInfo file(page);
    // Directories and missing paths return null and leave any open window untouched.
    if (!file.isFile())
        return nullptr;
    static QPointer<QWidget> window;
    static QPointer<platform::BrowserHost> browser;
    if (!window) {
        // A window of its own beside the frame, closed with it.
        window = new QWidget(owner, Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QStringLiteral("帮助"));
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        browser = new platform::BrowserHost(window);
        layout->addWidget(browser);
        window->resize(900, 700);
    }
    // An already open window simply navigates to the new page.
    browser->Navigate(QUrl::fromLocalFile(file.absoluteFilePath()));
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
