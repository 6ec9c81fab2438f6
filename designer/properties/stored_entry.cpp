#include "designer/properties/stored_entry.h"

#include "core/combo_select.h"

bool SelectStoredEntry(QComboBox *combo, const QString &text)
{
    return SelectComboItemByText(text, combo) == 1 || SelectComboItemByPrefix(combo, text) >= 0;
}
