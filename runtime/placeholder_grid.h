#pragma once

#include "runtime/placeholder_control.h"

// Stands in for the grid: the rights and the panel's node and parameter text that
// a grid is given, as the grid keeps them.
class PlaceholderGrid : public PlaceholderControl {
public:
    PlaceholderGrid(const CDlgFile &record, QWidget *parent);

    int ReadOnly = 0;
    int NoAdd = 0;
    int NoDelete = 0;
    int NodeID = 0;
    QString ParameterText;

protected:
    void paintEvent(QPaintEvent *event) override;
};
