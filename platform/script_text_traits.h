#pragma once

#include <QStringList>
#include <QStringView>

namespace platform {

// What the text of a program tells before it runs, read conservatively: a word
// found inside a string or a comment counts as well.
struct ScriptTextTraits {
    // It may change an object that outlives it: a property of a built-in object
    // or of its prototypes rather than a variable. Assignments and updates of
    // anything but a plain name (a.b = 1, a[0]++, destructuring), "delete" and
    // "with", and the names through which a program reaches a built-in's
    // prototype, changes an object without assigning, or runs text it builds
    // ("prototype", "defineProperty", "Reflect", "eval" ...) count; so does
    // "arguments" outside any function. Such a program runs in an engine of its
    // own, where its change holds until it ends; the shared engine, whose
    // built-in objects are frozen, would refuse it. Plain names may be
    // assigned: "var total = 1500" and "Math = {}" change variables, not
    // objects.
    bool changesObjects = false;
    // The plain names it assigns or updates, or loops over ("for (k in o)"),
    // that may be variables of the global object: all but those that are its own
    // variables for sure (declared by "var" in a program without function
    // bodies). A program without any leaves the global variables as it found
    // them.
    QStringList globalNames;
    // It declares names: "var", "let", "const", "function" or "class".
    bool declares = false;
};

ScriptTextTraits ReadScriptText(QStringView program);

} // namespace platform
