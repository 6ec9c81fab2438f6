#pragma once

#include <QString>

// What a panel asks of each of its grids when it requests its data. The grid class
// implements it beside its widget base; the host looks for it on the registered
// controls of kind 8 and loads those that load with the panel.
class PanelGrid {
public:
    virtual ~PanelGrid() = default;

    // Whether the grid loads together with its panel (its design integer I7 is 0).
    virtual bool LoadsWithPanel() const = 0;
    // The panel's parameter text, which the dialog host hands over before a load.
    virtual void SetOpenParams(const QString &parameterText) = 0;
    // The reload flag, which the tab form sets to 1 before a load.
    virtual void SetLoadPending(int pending) = 0;
    // Fills the grid from its own query; the grid tests its reload flag first.
    virtual void LoadFromSql() = 0;
};
