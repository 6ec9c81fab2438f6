/*
 * Builds a drop-down owned by the parent, holding the entries, with none current.
 */
#include "designer/properties/stored_entry.h"

#include <QComboBox>

QComboBox *NewPresetList(QWidget *parent, const QStringList &entries)
{
    auto *combo = new QComboBox(parent);
    combo->addItems(entries);
    combo->setCurrentIndex(-1);
    return combo;
}
