#pragma once

class CDlgView;
class QWidget;

// Opens the property dialog of one control kind for a control on the canvas, runs
// it modally and, when it ends with its first button, has written the settings into
// the control and into the record the canvas saves it from. Answers whether it
// ended so; -1 when the control is not of the class the dialog edits.
using PropertyDialogOpener = int (*)(CDlgView &canvas, QWidget *control);

// The opener of a kind's dialog; null for kinds without one here.
PropertyDialogOpener FindPropertyDialog(int kind);

// Kinds that have no property dialog at all (tab pages, the tools, the embedded
// form).
bool KindWithoutProperties(int kind);
