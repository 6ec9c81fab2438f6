#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QWebChannel;
class QWebEngineView;

namespace platform {

class BrowserBridge;
class BrowserPage;

// The web browser of the windows that show pages (HTML objects, charts, maps):
// one embedded Chromium view. Pages from the program folder may call the
// window's "HtmlJs" method (window.external.HtmlJs(text)); any other page,
// a remote one or a file elsewhere, is given nothing to call.
class BrowserHost : public QWidget {
public:
    explicit BrowserHost(QWidget *parent = nullptr);
    ~BrowserHost() override;

    // A file path or a web address; the view starts loading it.
    void Navigate(const QUrl &url);
    // The page shown, or the one asked for while it loads.
    QUrl Url() const;
    bool IsLoading() const { return loading_; }
    // Waits, running the event loop, until the page in hand has loaded, at most
    // the time given; true when it has.
    bool WaitForLoad(int timeoutMs);

    // No scroll bars when false.
    void SetScrollBars(bool shown);

    // The handler of "HtmlJs"; its text arrives as the page wrote it (UTF-16).
    using ExternalHandler = std::function<bool(const QString &text)>;
    void SetExternalHandler(ExternalHandler handler) { handler_ = std::move(handler); }

    // Calls the page's global function `name` with one text argument and waits
    // for its result as text, at most `timeoutMs` (a page still loading is first
    // waited for within the same time). Empty when the page has no such function,
    // it returns nothing, it throws, the time runs out, or another call is still
    // waiting (calls do not nest).
    QString CallFunction(const QString &name, const QString &argument, int timeoutMs = 3000);
    // Calls the page's global function `name` with one text argument without
    // waiting for it. While a page loads the calls wait, in order, until it has
    // loaded; a page that fails to load drops them. Nothing happens when the page
    // has no such function.
    void RunFunction(const QString &name, const QString &argument);

    // Whether a page at this address may call "HtmlJs": a local file inside the
    // program folder, links followed.
    static bool IsProgramFolderPage(const QUrl &url);

    // The view itself (tests grab it).
    QWebEngineView *View() const { return view_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The page in hand has finished loading (ok false: it could not be loaded),
    // after the calls that waited for it were made.
    virtual void OnDocumentComplete(bool ok);

private:
    friend class BrowserBridge;
    friend class BrowserPage;
    bool Deliver(const QString &text);
    void ChooseChannelFor(const QUrl &url);
    void LoadFinished(bool ok);

    QWebEngineView *view_ = nullptr;
    BrowserPage *page_ = nullptr;
    QWebChannel *channel_ = nullptr;
    BrowserBridge *bridge_ = nullptr;
    ExternalHandler handler_;
    QUrl requested_;
    bool loading_ = false;
    bool calling_ = false;
    QList<QPair<QString, QString>> waitingCalls_;
};

} // namespace platform
