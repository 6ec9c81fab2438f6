/*
 * Keeps a process-wide list of open designer windows in guarded pointers. A deleted designer turns
 * null and is dropped on the next call, so the list never holds a dangling pointer.
 */
#include "shell/open_designers.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace {

QList<QPointer<QWidget>> &openDesigners()
{
    static QList<QPointer<QWidget>> designers;
    return designers;
}

} // namespace

void KeepOpenDesigner(QWidget *designer)
{
    QList<QPointer<QWidget>> &designers = openDesigners();
    designers.removeAll(nullptr);
    if (designer && !designers.contains(designer))
        designers.append(designer);
}

bool CloseOpenDesigners()
{
    QList<QPointer<QWidget>> &designers = openDesigners();
    designers.removeAll(nullptr);
    // A copy: closing runs the designers' own boxes, which may open or close others.
    const QList<QPointer<QWidget>> open = designers;
    for (const QPointer<QWidget> &designer : open) {
        // A designer that is already hidden is skipped. A false result from close() means it
        // stayed open, so the loop stops there.
        if (designer && designer->isVisible() && !designer->close())
            return false;
    }
    designers.removeAll(nullptr);
    return true;
}
