#pragma once

#include "rights/power_item.h"

#include <QString>

// What the rights management dialog shares with the per-control rights editor it
// opens: the node being edited, its current CtrlSet text, the dialog's rights
// items of the current group and its node-rights change flag. The editor reads
// the CtrlSet when it opens and, on saving, writes it back here and marks the
// node's item for the dialog's own save.
struct NodeRightsOwner {
    int NodeID = -1;
    QString CtrlSet;
    PowerArray Rights;
    bool NodeRightsChanged = false;
};
