#pragma once

#include <QString>

// The text with its last character taken away, as a backspace takes it: a
// character written as a surrogate pair goes whole, so no half of it is left.
inline QString WithoutLastCharacter(const QString &text)
{
    qsizetype cut = 1;
    if (text.size() >= 2 && text.back().isLowSurrogate() && text[text.size() - 2].isHighSurrogate())
        cut = 2;
    return text.chopped(qMin(cut, text.size()));
}
