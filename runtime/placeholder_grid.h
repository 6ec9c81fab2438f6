#pragma once

#include "runtime/panel_grid.h"
#include "runtime/placeholder_control.h"

// Stands in for the grid: the rights and the panel's node and parameter text that
// a grid is given, as the grid keeps them, and the loads its panel asks for. It
// has no rows of its own.
class PlaceholderGrid : public PlaceholderControl, public PanelGrid {
public:
    PlaceholderGrid(const CDlgFile &record, QWidget *parent);

    bool LoadsWithPanel() const override;
    void SetOpenParams(const QString &parameterText) override { ParameterText = parameterText; }
    void SetLoadPending(int pending) override { LoadPending = pending; }
    void LoadFromSql() override;
    GridQuerySource QuerySource() const override { return Source; }

    int NodeID = 0;
    QString ParameterText;
    int LoadPending = 1;
    // The loads done: each clears the reload flag, as a grid does once it has asked.
    int Loads = 0;
    // What it answers about its query; a placeholder has none of its own.
    GridQuerySource Source;

protected:
    void paintEvent(QPaintEvent *event) override;
};
