#pragma once

#include <QString>

#include <functional>

class QWidget;

// The advanced filter dialog belongs to the grid, above the controls. A control
// that offers it (the icon board) reaches it through this one door, which the
// grid connects when it registers; without it no dialog is shown.
//
// The runner shows the dialog modally over `owner` with the field list document
// ("Contents" with one "ITEM" per field: the name as text, the ADO type as
// attribute "TYPE"), and answers true with the composed condition when the user
// confirmed it.
using AdvancedFilterRunner = std::function<bool(QWidget *owner, const QString &fieldListXml, QString *condition)>;

// Installs the runner; returns the one installed before.
AdvancedFilterRunner SetAdvancedFilterRunner(AdvancedFilterRunner runner);

// Runs the dialog; false (no condition) when the user cancelled or no runner is
// installed.
bool RunAdvancedFilter(QWidget *owner, const QString &fieldListXml, QString *condition);
