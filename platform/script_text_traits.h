#pragma once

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
    // "arguments" outside any function, which a shared engine would answer.
    // Plain names may be assigned: "var total = 1500" and "Math = {}" change
    // variables, not objects.
    bool changesObjects = false;
    // It may change a variable of the global object: it assigns or updates a
    // plain name, or loops over one ("for (k in o)"), that is not one of its own
    // variables for sure (declared by "var" in a program without function
    // bodies). A program without any of these leaves the global variables as
    // it found them.
    bool changesNames = false;
    // It declares names: "var", "let", "const", "function" or "class".
    bool declares = false;
    // It names "RegExp", whose "$1", "lastMatch" and the like tell the last match
    // of any program.
    bool namesRegExp = false;
};

ScriptTextTraits ReadScriptText(QStringView program);

} // namespace platform
