#pragma once

#include <QString>

class QComboBox;

// Selects the first entry whose text equals the text exactly; 1 when one was
// found, else 0 with the selection unchanged (also for a missing or empty list).
int SelectComboItemByText(const QString &text, QComboBox *combo);
