#pragma once

#include <QString>

class QComboBox;

// Selects the first entry whose text equals the text exactly; 1 when one was
// found, else 0 with the selection unchanged (also for a missing or empty list).
int SelectComboItemByText(const QString &text, QComboBox *combo);

// The index of the first entry whose text begins with `prefix` (letters in any
// case), searched from the entry after `after` to the end and then from the
// start up to `after` (-1 searches the whole list from the start); an empty
// prefix matches the first entry searched. -1 when none matches.
int FindComboItemByPrefix(const QComboBox *combo, const QString &prefix, int after = -1);

// Selects the entry FindComboItemByPrefix finds and returns its index; -1 with
// the selection unchanged when none matches.
int SelectComboItemByPrefix(QComboBox *combo, const QString &prefix, int after = -1);
