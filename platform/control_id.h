#pragma once

#include <QList>

class QAction;
class QWidget;

namespace platform {

// The control id a window carries, as a dialog template gives it. 0 means none.
void setControlId(QWidget *control, int id);
int controlId(const QWidget *control);

// The control, given the id: for creating a dialog's controls in one expression.
template <class T>
T *withControlId(T *control, int id)
{
    setControlId(control, id);
    return control;
}

// The descendant of `parent` with this id, nearest generation first (a direct child
// before a grandchild), in creation order within a generation; nullptr when none.
QWidget *controlById(const QWidget *parent, int id);

template <class T>
T *controlById(const QWidget *parent, int id)
{
    return dynamic_cast<T *>(controlById(parent, id));
}

// The command of that id among the actions (commands carry their id as data);
// separators never match. nullptr when none.
QAction *actionById(const QList<QAction *> &actions, int id);

} // namespace platform
