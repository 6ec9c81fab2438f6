#pragma once

#include "core/growable_array.h"

#include <QString>

// One row of the rights table UserFuction in memory: a model node's rights for one
// user group. The table spells the no-delete column "Nodelete".
struct PowerItem {
    int AutoID = -1; // -1 until the row is stored
    int ID = 0;
    int ParentID = 0;
    QString NodeName;
    int NodeType = 0; // 2 and 3 are panels
    QString GroupName;
    QString GroupLevel;
    int NodeShow = 0;
    int ReadOnly = 0;
    int NoAdd = 0;
    int NoDelete = 0;
    QString CtrlSet; // per-control rights: root "Data" with one "CTRL" per control
    int Modified = 0; // 1 once an editor changed the item and it must be written back
    // Whether the per-control rights editor gave CtrlSet: a stored row's CtrlSet is
    // written back only then, so that what a design save moved meanwhile stays.
    bool CtrlSetModified = false;
    // The stored CtrlSet the editor started from: the editor's rights are written
    // only while the row still holds it, never over what a design save moved since.
    QString CtrlSetAsRead;
};

using PowerArray = GrowableArray<PowerItem>;
