/*
 * Tags widgets with an integer id held in a dynamic Qt property and finds them again. controlById
 * walks the widget tree breadth-first from a parent, while actionById scans a flat list of actions
 * by their data.
 */
#include "platform/control_id.h"

#include <QAction>
#include <QVariant>
#include <QWidget>

#include <deque>

namespace platform {

namespace {

constexpr char idProperty[] = "vesk_controlId";

} // namespace

void setControlId(QWidget *control, int id)
{
    if (control)
        control->setProperty(idProperty, id == 0 ? QVariant() : QVariant(id));
}

int controlId(const QWidget *control)
{
    return control ? control->property(idProperty).toInt() : 0;
}

QWidget *controlById(const QWidget *parent, int id)
{
    if (!parent || id == 0)
        return nullptr;
    // A queue of widgets makes this breadth-first, so every child is checked before any
    // grandchild. Children that are not widgets are neither matched nor descended into.
    std::deque<const QObject *> generation{parent};
    while (!generation.empty()) {
        const QObject *object = generation.front();
        generation.pop_front();
        for (QObject *child : object->children()) {
            if (!child->isWidgetType())
                continue;
            auto *widget = static_cast<QWidget *>(child);
            if (controlId(widget) == id)
                return widget;
            generation.push_back(widget);
        }
    }
    return nullptr;
}

QAction *actionById(const QList<QAction *> &actions, int id)
{
    for (QAction *action : actions)
        if (!action->isSeparator() && action->data().toInt() == id)
            return action;
    return nullptr;
}

} // namespace platform
