#pragma once

#include "core/param_substitution.h"

#include <QString>

// The "?" words of a Word export's description (code 77) filled once, from the
// description as designed. The "CTRL" of a "GRID" (at any depth) that holds a
// blank is a statement the server runs: a value there is a literal of that
// statement (quotes doubled) or a number, as FillParams puts values into SQL,
// and then escaped for the attribute, and "CurUser()", "CurLevel()" and
// "CurParentLevel()" there are the login's (ReplaceIdentityWords). Anywhere
// else a value is escaped for XML.
// A value is never searched for words again. Each name is asked once.
struct WordExportFill {
    ParamFill statements; // the words of the data-source statements
    ParamFill rest;       // the words of the rest of the description
};
WordExportFill FillWordExportDescription(QString &description, const ParamLookup &lookup,
                                         const ParamFillRules &rules = {});
