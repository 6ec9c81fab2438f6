#pragma once

#include <QString>

// One model node the logged-in user may open, as the login lists it.
struct MenuNodeItem {
    int ID = 0;
    int ParentID = 0;
    int NodeType = 0; // 0 and 1 folder, 2 panel, 3 inner panel, 4 report, 5 panel without rights
    int ShowType = 0; // 0 opens as a tab, else as a dialog
    QString NodeName;
    int NodeShow = 0;
    int ReadOnly = 0;
    int NoAdd = 0;
    int NoDelete = 0;
    QString CtrlSet;
};
