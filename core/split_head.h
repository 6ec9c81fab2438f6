#pragma once

#include <QString>

// The list splitter of the whole program: the part of `text` before the first
// `separator`, leaving the part after it in `text`; without the separator the
// whole text, leaving `text` empty.
QString SplitHead(QString &text, const QString &separator);
