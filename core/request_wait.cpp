/*
 * Blocks user input while the user-interface thread waits for a server reply. InputBlock keeps one
 * set of top-level windows per open wait. The outermost wait installs an application-wide event
 * filter, and the last one to end removes it and reposts the input the program itself generated
 * meanwhile. RequestWait works in scope: its constructor pushes a level, sets a busy cursor and
 * arms a delayed status line, and its destructor undoes these in reverse. HandleEvents lets
 * everything but user input run while the wait lasts.
 */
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

#include <memory>
#include <utility>
#include <vector>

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
        // Without a QApplication there are no widgets to collect, so this level's set stays empty.
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            const QWidgetList topLevels = QApplication::topLevelWidgets();
            for (const QWidget *window : topLevels)
                windows.insert(window);
        }
        levels_.append(windows);
        // The filter is installed only by the outermost wait; nested waits only add a set.
        if (levels_.size() == 1 && QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(this);
    }

    void pop()
    {
        if (levels_.isEmpty())
            return;
        levels_.removeLast();
        if (!levels_.isEmpty())
            return;
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
        // What the program itself posted meanwhile arrives now, in its order.
        for (Deferred &deferred : std::exchange(deferred_, {}))
            if (deferred.receiver)
                QCoreApplication::postEvent(deferred.receiver, deferred.event.release());
    }

    bool active() const { return !levels_.isEmpty(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const Kind kind = kindOf(event);
        // Only input and close events for a widget whose top-level window is in some open level
        // are touched; everything else passes.
        if (kind == Kind::Other || !watched->isWidgetType()
            || !blocks(static_cast<const QWidget *>(watched)->window()))
            return false;
        if (event->spontaneous()) {
            // The user's: not taken.
            event->ignore();
            return true;
        }
        if (kind == Kind::Close)
            return false; // the program's own closing goes on
        // A press the program posted (a configured message pressing a button)
        // comes after the wait, as it would after the request on the own database.
        deferred_.push_back(Deferred{QPointer<QObject>(watched), std::unique_ptr<QEvent>(event->clone())});
        return true;
    }

private:
    enum class Kind { Other, Input, Close };

    static Kind kindOf(const QEvent *event)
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
            return Kind::Input;
        case QEvent::Close:
            return Kind::Close;
        default:
            return Kind::Other;
        }
    }

    bool blocks(const QWidget *window) const
    {
        // Any level counts, so a window blocked by an outer wait stays blocked inside a nested
        // one.
        for (const QSet<const QWidget *> &windows : levels_)
            if (windows.contains(window))
                return true;
        return false;
    }

    struct Deferred {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };
    std::vector<Deferred> deferred_;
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
        // Override cursors stack, so each wait pushes one and its destructor pops it.
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        cursor_ = true;
    }
    line_ = std::make_unique<QTimer>();
    line_->setSingleShot(true);
    // The text is built now, so the lambda holds its own copy of it.
    QObject::connect(line_.get(), &QTimer::timeout, [text = LineText(what)] { SetStatusText(0, text); });
    // The timer fires once after 500 ms if the wait still stands. A shorter wait destroys the
    // timer first, and the line is never set.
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
    // WaitForMoreEvents blocks until something arrives, so a loop calling this does not spin. The
    // worker's queued empty call in arrive is what wakes it.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
}

QString RequestWait::LineText(const QString &what)
{
    return QStringLiteral("正在等待服务器答复(%1),请稍候...").arg(what);
}

bool RequestWait::Waiting()
{
    // True while any RequestWait exists, nested or not.
    return InputBlock::instance().active();
}
