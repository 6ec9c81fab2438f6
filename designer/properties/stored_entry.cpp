#include "designer/properties/stored_entry.h"

#include "core/combo_select.h"

#include <QComboBox>

bool SelectStoredEntry(QComboBox *combo, const QString &text)
{
    return SelectComboItemByText(text, combo) == 1 || SelectComboItemByPrefix(combo, text) >= 0;
}

QComboBox *NewPresetList(QWidget *parent, const QStringList &entries)
{
    auto *combo = new QComboBox(parent);
    combo->addItems(entries);
    combo->setCurrentIndex(-1);
    return combo;
}
