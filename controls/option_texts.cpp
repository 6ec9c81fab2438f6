#include "controls/option_texts.h"

#include <QSet>

QStringList NewOptionTexts(const QStringList &present, const QStringList &candidates)
{
    QSet<QString> seen(present.begin(), present.end());
    seen.reserve(present.size() + candidates.size());
    QStringList added;
    added.reserve(candidates.size());
    for (const QString &text : candidates) {
        if (text.isEmpty() || seen.contains(text))
            continue;
        seen.insert(text);
        added.append(text);
    }
    return added;
}
