#pragma once

// The mouse over the report designer's canvas, placed at points of report
// units (absolute, 0.01 mm, y upward) as a pointing device places it: the
// point need not fall on a whole pixel, so a script reaches every unit.
#include "reports/designer/report_view.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace vesk::test {

class CanvasMouse {
public:
    explicit CanvasMouse(CReportView &view) : view_(view) {}

    void move(qint32 x, qint32 y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::MouseMove, x, y, modifiers);
    }
    void press(qint32 x, qint32 y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::MouseButtonPress, x, y, modifiers);
    }
    void release(qint32 x, qint32 y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::MouseButtonRelease, x, y, modifiers);
    }
    // Moves there, presses and releases.
    void click(qint32 x, qint32 y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        move(x, y, modifiers);
        press(x, y, modifiers);
        release(x, y, modifiers);
    }
    // Moves to (x, y), presses, moves by (dx, dy) in two steps and releases.
    void drag(qint32 x, qint32 y, qint32 dx, qint32 dy, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        move(x, y, modifiers);
        press(x, y, modifiers);
        move(x + dx / 2, y + dy / 2, modifiers);
        move(x + dx, y + dy, modifiers);
        release(x + dx, y + dy, modifiers);
    }

private:
    void send(QEvent::Type type, qint32 x, qint32 y, Qt::KeyboardModifiers modifiers)
    {
        const QPointF at = view_.DevicePoint(x, y);
        if (type == QEvent::MouseButtonPress)
            pressed_ = true;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = pressed_ && type != QEvent::MouseButtonRelease ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, at, view_.viewport()->mapToGlobal(at), button, held, modifiers);
        QCoreApplication::sendEvent(view_.viewport(), &event);
        if (type == QEvent::MouseButtonRelease)
            pressed_ = false;
    }

    CReportView &view_;
    bool pressed_ = false;
};

} // namespace vesk::test
