#pragma once

#include <QString>

// The SQL text with every "?name" and then every "~name" parameter still in it
// replaced by a neutral literal, so that the text can be opened without values:
// the character before the parameter's first occurrence decides for all of them,
// "'" giving the empty text, "#" giving 1900-01-01 and anything else 0.
QString ClearUnresolvedParams(const QString &sql);
