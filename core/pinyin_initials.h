#pragma once

#include <QString>

// The capital initial of the pinyin of each Chinese character (by its GB2312
// code), other characters kept in place: quick-search codes. Characters beyond
// code page 936 stay as they are.
QString PinyinInitials(const QString &text);

// The name other subsystems call it by.
inline QString NumberToChinesePlain(const QString &text)
{
    return PinyinInitials(text);
}
