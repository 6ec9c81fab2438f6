#pragma once

#include <QString>

// Takes the next statement off the front of a script and returns it. Statements
// end at a line holding the word "go" (any letter case) or at a "--" comment,
// which runs to the end of its line. Outside quotes, line breaks and runs of
// white space between words become one blank; inside '…', "…" and […] the text
// stays exactly as written, "go" and "--" included. An empty result means the
// script is used up.
QString StripSqlPrefix(QString &script);
