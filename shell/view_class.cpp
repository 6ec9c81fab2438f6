/*
 * Keeps one table of view classes by name, built on first use as a function-local static. An empty
 * name is never stored, and a lookup of an unknown name gives a default-built class, which isNull
 * reports as null.
 */
#include "shell/view_class.h"

#include <QHash>

namespace {

// Views are made on the user-interface thread only.
QHash<QString, ViewClass> &viewClasses()
{
    static QHash<QString, ViewClass> classes;
    return classes;
}

} // namespace

void RegisterViewClass(const ViewClass &viewClass)
{
    if (!viewClass.ClassName.isEmpty())
        viewClasses().insert(viewClass.ClassName, viewClass);
}

bool RegisterViewClassIfAbsent(const ViewClass &viewClass)
{
    if (viewClass.ClassName.isEmpty() || viewClasses().contains(viewClass.ClassName))
        return false;
    viewClasses().insert(viewClass.ClassName, viewClass);
    return true;
}

ViewClass FindViewClass(const QString &name)
{
    return viewClasses().value(name);
}
