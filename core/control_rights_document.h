#pragma once

#include "core/control_rights_item.h"

#include <QString>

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
