#include "core/combo_select.h"

#include <QComboBox>

int SelectComboItemByText(const QString &text, QComboBox *combo)
{
    if (!combo || combo->count() == 0)
        return 0;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) == text) {
            combo->setCurrentIndex(i);
            return 1;
        }
    }
    return 0;
}

int FindComboItemByPrefix(const QComboBox *combo, const QString &prefix, int after)
{
    if (!combo || combo->count() == 0)
        return -1;
    const int count = combo->count();
    const int start = after < 0 || after >= count ? 0 : after + 1;
    for (int step = 0; step < count; ++step) {
        const int index = (start + step) % count;
        if (combo->itemText(index).startsWith(prefix, Qt::CaseInsensitive))
            return index;
    }
    return -1;
}

int SelectComboItemByPrefix(QComboBox *combo, const QString &prefix, int after)
{
    const int index = FindComboItemByPrefix(combo, prefix, after);
    if (index >= 0)
        combo->setCurrentIndex(index);
    return index;
}
