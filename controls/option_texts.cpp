/*
 * Picks the candidate texts a list lacks, and pulls the item texts out of a list document.
 */
#include "controls/option_texts.h"

#include "core/result_rows.h"

#include <QSet>

QStringList NewOptionTexts(const QStringList &present, const QStringList &candidates)
{
    // Views of texts that outlive the call: no copies, no reference counting.
    QSet<QStringView> seen;
    // seen holds views into present and candidates, which outlive the call; reserving for both
    // means the set need not grow during the pass.
    seen.reserve(present.size() + candidates.size());
    for (const QString &text : present)
        seen.insert(text);
    QStringList added;
    added.reserve(candidates.size());
    for (const QString &text : candidates) {
        if (text.isEmpty() || seen.contains(text))
            continue;
        // Adding each accepted text makes a later duplicate skip: candidates {"B","B",""} beside
        // {"A"} give {"B"}.
        seen.insert(text);
        added.append(text);
    }
    return added;
}

bool ReadItemTexts(const QString &document, QStringList *texts)
{
    // Cleared first, so a failed read leaves the output empty.
    texts->clear();
    QList<QPair<QString, QString>> items;
    if (!ReadKeyedItems(document, QStringLiteral("KEY"), &items))
        return false;
    texts->reserve(items.size());
    // Only the second of each pair is kept; the first, read under "KEY", is dropped.
    for (const auto &item : items)
        texts->append(item.second);
    return true;
}
