#pragma once

#include "core/growable_array.h"

#include <QString>

// The rights of one control of a panel for one group: one "CTRL" element of a
// CtrlSet document. A new item has an empty name and every flag 0.
struct ControlRightsItem {
    QString Name;
    int ReadOnly = 0;
    int NoAdd = 0;
    int NoDelete = 0;
    int Disabled = 0;
    int Hide = 0;
};

using ControlRightsArray = GrowableArray<ControlRightsItem>;
