#pragma once

#include <QList>
#include <QString>

// The design rules of a grid (its triggers and its SQL calculations) are stored
// under the panel's model node id and the grid's name.
struct GridRulesKey {
    int NodeID = -1;
    QString CtrlName;

    bool operator==(const GridRulesKey &) const = default;
};

// Deletes the triggers and calculations of each grid, one request per grid
// (request command 63, the values bound); the outcome is not examined. The
// designer runs it when it saves a design from which grids were removed, never a
// running panel.
void DeleteGridRules(const QList<GridRulesKey> &grids);
