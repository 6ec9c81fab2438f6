#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QWidget;

// Selects a stored entry text in a list filled at run time (panels, columns,
// pictures): the entry of exactly that text, else the first that begins with it
// in any case (the list control's search), so that a stored "甲-8" is not taken
// for a "甲-8-5" listed before it. False, with the selection unchanged, when no
// entry matches.
bool SelectStoredEntry(QComboBox *combo, const QString &text);

// A drop-down list of fixed entries with none selected until a stored value picks one.
QComboBox *NewPresetList(QWidget *parent, const QStringList &entries);
