#pragma once

#include <QStringList>

class QComboBox;
class QWidget;

// A drop-down list of fixed entries with none selected until a stored value picks one.
QComboBox *NewPresetList(QWidget *parent, const QStringList &entries);
