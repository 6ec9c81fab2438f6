#include "platform/browser_host.h"

#include "platform/program_folder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <unistd.h>

namespace platform {

namespace {

// Chromium refuses to start its sandbox for root; the program then runs the
// browser without one (its pages are the program's own, or what the design names).
void PrepareEnvironment()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Without a display there is no GPU to ask for.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
}

// window.external.HtmlJs for pages that have the channel; a call made before the
// channel is ready waits for it. The method answers true at once, as the
// automation method did.
QString BridgeScript()
{
    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString source;
    if (channelScript.open(QIODevice::ReadOnly))
        source = QString::fromUtf8(channelScript.readAll());
    source += QStringLiteral(R"JS(
;(function () {
  if (typeof qt === 'undefined' || !qt.webChannelTransport || typeof QWebChannel === 'undefined')
    return;
  var pending = [], bridge = null;
  var external = {
    HtmlJs: function (text) {
      text = String(text);
      if (bridge) bridge.HtmlJs(text); else pending.push(text);
      return true;
    }
  };
  try {
    Object.defineProperty(window, 'external', { value: external, configurable: true, writable: true });
  } catch (e) {
    window.external = external;
  }
  new QWebChannel(qt.webChannelTransport, function (channel) {
    bridge = channel.objects.vesk;
    for (var i = 0; i < pending.length; ++i) bridge.HtmlJs(pending[i]);
    pending = [];
  });
})();
)JS");
    return source;
}

// A call of the page's global function `name` with one text argument, answering
// its result as text. The name and the argument go in as JSON string literals:
// nothing in them is code.
QString FunctionCallScript(const QString &name, const QString &argument)
{
    const QString literals = QString::fromUtf8(QJsonDocument(QJsonArray{name, argument}).toJson(QJsonDocument::Compact));
    return QStringLiteral("(function (a) { var f = window[a[0]]; if (typeof f !== 'function') return '';"
                          " try { var r = f(a[1]); return r === undefined || r === null ? '' : String(r); }"
                          " catch (e) { return ''; } })(%1)")
        .arg(literals);
}

} // namespace

// The object the channel offers the page.
class BrowserBridge : public QObject {
    Q_OBJECT
public:
    explicit BrowserBridge(BrowserHost *host) : QObject(host), host_(host) {}
    Q_INVOKABLE bool HtmlJs(const QString &text) { return host_->Deliver(text); }

private:
    BrowserHost *host_;
};

// Decides, before each main-frame navigation, whether the coming page gets the channel.
class BrowserPage : public QWebEnginePage {
public:
    BrowserPage(BrowserHost *host) : QWebEnginePage(host), host_(host) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (isMainFrame)
            host_->ChooseChannelFor(url);
        return true;
    }

private:
    BrowserHost *host_;
};

BrowserHost::BrowserHost(QWidget *parent) : QWidget(parent)
{
    PrepareEnvironment();
    view_ = new QWebEngineView(this);
    page_ = new BrowserPage(this);
    view_->setPage(page_);
    channel_ = new QWebChannel(this);
    bridge_ = new BrowserBridge(this);
    channel_->registerObject(QStringLiteral("vesk"), bridge_);

    QWebEngineScript script;
    script.setName(QStringLiteral("vesk-external"));
    script.setSourceCode(BridgeScript());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    page_->scripts().insert(script);

    connect(page_, &QWebEnginePage::loadStarted, this, [this] { loading_ = true; });
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) { LoadFinished(ok); });
    view_->setGeometry(rect());
}

BrowserHost::~BrowserHost()
{
    // The page goes before the view and the channel it uses.
    handler_ = nullptr;
    view_->setPage(nullptr);
    delete page_;
    page_ = nullptr;
}

void BrowserHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    view_->setGeometry(rect());
}

void BrowserHost::Navigate(const QUrl &url)
{
    ChooseChannelFor(url);
    requested_ = url;
    loading_ = true;
    page_->load(url);
}

QUrl BrowserHost::Url() const
{
    return loading_ || page_->url().isEmpty() ? requested_ : page_->url();
}

bool BrowserHost::WaitForLoad(int timeoutMs)
{
    if (!loading_)
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    auto finished = connect(page_, &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    while (loading_ && timer.isActive())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    disconnect(finished);
    return !loading_;
}

void BrowserHost::SetScrollBars(bool shown)
{
    page_->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, shown);
}

bool BrowserHost::IsProgramFolderPage(const QUrl &url)
{
    if (!url.isLocalFile())
        return false;
    const QString folder = QFileInfo(programFolder()).canonicalFilePath();
    const QString file = QFileInfo(url.toLocalFile()).canonicalFilePath();
    return !folder.isEmpty() && !file.isEmpty() && file.startsWith(folder + u'/');
}

void BrowserHost::ChooseChannelFor(const QUrl &url)
{
    QWebChannel *wanted = IsProgramFolderPage(url) ? channel_ : nullptr;
    if (page_->webChannel() != wanted)
        page_->setWebChannel(wanted);
}

bool BrowserHost::Deliver(const QString &text)
{
    // The channel belongs to program-folder pages only; a call that still reaches
    // here from any other page is dropped.
    if (!IsProgramFolderPage(page_->url()) || !handler_)
        return false;
    return handler_(text);
}

void BrowserHost::LoadFinished(bool ok)
{
    loading_ = false;
    const QList<QPair<QString, QString>> calls = std::exchange(waitingCalls_, {});
    if (ok)
        for (const auto &[name, argument] : calls)
            RunFunction(name, argument);
    OnDocumentComplete(ok);
}

void BrowserHost::OnDocumentComplete(bool) {}

void BrowserHost::RunFunction(const QString &name, const QString &argument)
{
    if (name.isEmpty())
        return;
    if (loading_) {
        waitingCalls_.append({name, argument});
        return;
    }
    page_->runJavaScript(FunctionCallScript(name, argument), QWebEngineScript::MainWorld);
}

QString BrowserHost::CallFunction(const QString &name, const QString &argument, int timeoutMs)
{
    if (calling_ || name.isEmpty())
        return QString();
    calling_ = true;
    QElapsedTimer clock;
    clock.start();
    WaitForLoad(timeoutMs);
    const int left = int(qMax<qint64>(0, timeoutMs - clock.elapsed()));

    const QString script = FunctionCallScript(name, argument);
    struct Answer {
        bool done = false;
        QString text;
    };
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    QPointer<QEventLoop> guard(&loop);
    page_->runJavaScript(script, QWebEngineScript::MainWorld, [answer, guard](const QVariant &result) {
        answer->done = true;
        answer->text = result.toString();
        if (guard)
            guard->quit();
    });
    if (!answer->done && left > 0) {
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(left);
        while (!answer->done && timer.isActive())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    calling_ = false;
    return answer->done ? answer->text : QString();
}

} // namespace platform

#include "browser_host.moc"
