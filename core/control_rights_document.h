#pragma once

#include "core/control_rights_item.h"

#include <QString>
#include <QStringList>

// The per-control rights document of a panel for one group (the CtrlSet text of a
// UserFuction row): root "Data" with one "CTRL" element per control, its attributes
// "Name", "ReadOnly", "NoAdd", "NoDelete", "Disabled" and "Hide", the flags as
// decimal integers.

// Appends one item per "CTRL" child of whatever root the document has, in document
// order; a missing or unreadable flag reads as 0. False, adding nothing, when the
// text is not a well-formed document.
bool ReadControlRights(const QString &document, ControlRightsArray *rights);

// The document of the items in list order.
QString WriteControlRights(const ControlRightsArray &rights);

// The first item of that name; -1 when none.
qsizetype FindControlRights(const ControlRightsArray &rights, const QString &name);

// The per-control rights an editor gave over `asRead`, laid over the document
// stored now: each control whose entry the editor changed takes the editor's
// entry while the stored document still holds that control's entry as it was
// read (no design save moved, removed or brought it since); every other entry
// stays as stored. The controls whose entry moved on meanwhile keep theirs and
// are named in *lost, in the editor's order. A missing entry counts as one with
// every flag 0 when the editor's change is looked for; with nothing laid over
// it, *rebased is `stored` as it stands. False when a document does not read.
bool RebaseControlRights(const QString &asRead, const QString &given, const QString &stored, QString *rebased,
                         QStringList *lost);
