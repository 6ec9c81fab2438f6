#include "core/request_wait.h"

#include "core/status_text.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

namespace {

// The windows that take no input, one set per wait under way (waits nest when a
// timer or another thread's message starts a request while one is waited for).
class InputBlock : public QObject {
public:
    static InputBlock &instance()
    {
        static auto *block = new InputBlock;
        return *block;
    }

    void push()
    {
        QSet<const QWidget *> windows;
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            const QWidgetList topLevels = QApplication::topLevelWidgets();
            for (const QWidget *window : topLevels)
                windows.insert(window);
        }
        levels_.append(windows);
        if (levels_.size() == 1 && QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(this);
    }

    void pop()
    {
        if (levels_.isEmpty())
            return;
        levels_.removeLast();
        if (levels_.isEmpty() && QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
    }

    bool active() const { return !levels_.isEmpty(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The user's own input only: a press the program posts (a configured
        // message pressing a button) goes on as it would after the wait.
        if (!event->spontaneous() || !isUserInput(event) || !watched->isWidgetType())
            return false;
        const QWidget *window = static_cast<const QWidget *>(watched)->window();
        for (const QSet<const QWidget *> &windows : levels_) {
            if (windows.contains(window)) {
                event->ignore();
                return true;
            }
        }
        return false;
    }

private:
    static bool isUserInput(const QEvent *event)
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        case QEvent::Close:
            // The window manager's close; the program's own closing goes on.
            return true;
        default:
            return false;
        }
    }

    QList<QSet<const QWidget *>> levels_;
};

bool isGuiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

RequestWait::RequestWait(const QString &what)
{
    InputBlock::instance().push();
    if (isGuiApplication()) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        cursor_ = true;
    }
    line_ = std::make_unique<QTimer>();
    line_->setSingleShot(true);
    QObject::connect(line_.get(), &QTimer::timeout, [text = LineText(what)] { SetStatusText(0, text); });
    line_->start(kLineDelayMs);
}

RequestWait::~RequestWait()
{
    line_.reset();
    if (cursor_)
        QGuiApplication::restoreOverrideCursor();
    InputBlock::instance().pop();
}

void RequestWait::HandleEvents()
{
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
}

QString RequestWait::LineText(const QString &what)
{
    return QStringLiteral("正在等待服务器答复(%1),请稍候...").arg(what);
}

bool RequestWait::Waiting()
{
    return InputBlock::instance().active();
}
