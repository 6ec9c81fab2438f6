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
