#pragma once

#include <QString>

class QComboBox;

// Selects the first entry whose text equals the text exactly; 1 when one was
// found, else 0 with the selection unchanged (also for a missing or empty list).
int SelectComboItemByText(const QString &text, QComboBox *combo);

// Brings a value back from storage (a design slot, a setting, a default) into a
// list: the first entry of exactly that text is selected. A text that no entry
// holds selects none and stays the list's value until the user chooses an entry:
// the list shows it (greyed in a list, as the text of a box that can be typed
// into) and StoredComboText gives it back. True when an entry holds the text.
bool SelectStoredText(QComboBox *combo, const QString &text);

// Selects no entry and forgets the stored text the list kept.
void ForgetStoredText(QComboBox *combo);

// What a list that SelectStoredText filled stands for: the text of the entry the
// user chose (ChosenComboEntry), else the stored text it keeps. A box that can be
// typed into gives the empty text once other text was typed into it: typing is
// no choice.
QString StoredComboText(const QComboBox *combo);

// The entry chosen in a drop-down: its index, or -1 when none is. In a box that
// can be typed into, the entry selected before the user typed other text is no
// longer chosen (Qt keeps it selected while the box shows the typed text).
int ChosenComboEntry(const QComboBox *combo);
