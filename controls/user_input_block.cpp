/*
 * Installs one event filter on a control and on every widget inside it at the time of the call.
 * The filter swallows mouse, wheel, touch, shortcut, context-menu and input-method events, refuses
 * drags, and passes key events only for Tab, Backtab, Return, Enter and Escape.
 */
#include "controls/user_input_block.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

class UserInputBlock : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return !movesOn(static_cast<const QKeyEvent *>(event)->key());
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            // ignore() refuses the drag, so its source sees no drop target here; returning true
            // still keeps the event from the control.
            event->ignore();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
        }
    }

private:
    static bool movesOn(int key)
    {
        return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter
               || key == Qt::Key_Escape;
    }
};

} // namespace

void BlockUserInput(QWidget *control)
{
    if (!control)
        return;
    // A block that is already a child of the control means an earlier call, so a second filter is
    // never installed.
    for (const QObject *child : control->children()) {
        if (dynamic_cast<const UserInputBlock *>(child))
            return; // blocked already
    }
    auto *block = new UserInputBlock(control);
    control->installEventFilter(block);
    // Only widgets existing now are covered; a child added later gets no filter.
    for (QWidget *inner : control->findChildren<QWidget *>())
        inner->installEventFilter(block);
}
