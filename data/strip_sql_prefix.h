#pragma once

#include <QString>

// Takes the next statement off the front of a script and returns it. Statements
// end at a word "go" (any letter case). A "--" outside quotes, wherever it
// stands, drops the rest of its line; it ends the statement only when the next
// word begins one of its own ("insert", "select", ...) and the statement before
// it is complete (ends in ";", or neither in an operator nor in a keyword that
// asks for more, nor an insert still waiting for its query): a comment inside a
// statement ("update t set x=1 -- note" + "where id=2") never cuts it short.
// Outside quotes, line breaks and runs of white space between words become one
// blank; inside '…', "…", […] and /* … */ the text stays exactly as written,
// "go" and "--" included. An empty result means the script is used up.
QString StripSqlPrefix(QString &script);
