#pragma once

#include <QString>

// One tab of the tabbed splitter: the model node it shows and the rights it opens with.
// Posted with WM_CREATESHEET (allocated by the sender, freed by the receiver) and kept
// by the splitter, one per tab; the main frame's CurrentSheet has the same fields.
struct SheetTabItem {
    int NodeID = 0;
    QString Title;
    int ReadOnly = 0;
    int NoAdd = 0;
    int NoDelete = 0;
    QString Parameter;

    bool operator==(const SheetTabItem &) const = default;
};
