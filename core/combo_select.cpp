#include "core/combo_select.h"

#include <QComboBox>
#include <QVariant>

namespace {

// The stored text a list keeps while none of its entries holds it.
constexpr char kKeptText[] = "veskKeptStoredText";

// The first entry of exactly that text, -1 when none holds it.
int ExactEntry(const QComboBox *combo, const QString &text)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == text)
            return i;
    return -1;
}

} // namespace

int SelectComboItemByText(const QString &text, QComboBox *combo)
{
    const int index = combo ? ExactEntry(combo, text) : -1;
    if (index < 0)
        return 0;
    combo->setCurrentIndex(index);
    return 1;
}

bool SelectStoredText(QComboBox *combo, const QString &text)
{
    if (!combo)
        return false;
    const int index = ExactEntry(combo, text);
    const QString kept = index < 0 ? text : QString();
    combo->setProperty(kKeptText, kept);
    // The placeholder first: Qt selects the first entry when it is emptied while
    // none is selected.
    if (!combo->isEditable())
        combo->setPlaceholderText(kept);
    combo->setCurrentIndex(index);
    if (combo->isEditable() && index < 0)
        combo->setEditText(kept);
    return index >= 0;
}

void ForgetStoredText(QComboBox *combo)
{
    if (!combo)
        return;
    combo->setProperty(kKeptText, QString());
    if (!combo->isEditable())
        combo->setPlaceholderText(QString());
    combo->setCurrentIndex(-1);
    if (combo->isEditable())
        combo->setEditText(QString());
}

QString StoredComboText(const QComboBox *combo)
{
    if (!combo)
        return QString();
    if (const int chosen = ChosenComboEntry(combo); chosen >= 0)
        return combo->itemText(chosen);
    const QString kept = combo->property(kKeptText).toString();
    if (combo->isEditable() && combo->currentText() != kept)
        return QString();
    return kept;
}

int ChosenComboEntry(const QComboBox *combo)
{
    if (!combo)
        return -1;
    const int index = combo->currentIndex();
    if (index < 0 || (combo->isEditable() && combo->currentText() != combo->itemText(index)))
        return -1;
    return index;
}
