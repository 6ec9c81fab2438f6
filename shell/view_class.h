#pragma once

#include <QString>

#include <functional>

class QObject;
class QWidget;
struct ViewCreateContext;

// A kind of view the tabbed splitter can create by itself: a name and a factory.
// Each tab keeps the class of its view, and the view is made anew whenever the tab
// is shown.
struct ViewClass {
    QString ClassName;
    // Makes the view as a child of `parent`; nullptr when it cannot be made.
    std::function<QWidget *(QWidget *parent, const ViewCreateContext &context)> CreateObject;

    bool isNull() const { return !CreateObject; }
};

// What a new view is told about its surroundings.
struct ViewCreateContext {
    ViewClass NewViewClass;
    QObject *CurrentDoc = nullptr;
    QWidget *CurrentFrame = nullptr;
};

// View classes by name. Registering a name again replaces the class, so the real view
// of a role takes over from a stand-in registered earlier.
void RegisterViewClass(const ViewClass &viewClass);
// Registers only when the name is free; true when it registered.
bool RegisterViewClassIfAbsent(const ViewClass &viewClass);
// The class of that name, or a null class.
ViewClass FindViewClass(const QString &name);
