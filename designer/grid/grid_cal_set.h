#pragma once

#include "designer/grid/grid_property_set.h"

class CSqlCalList;
class CTriggerList;
class ItemListEditor;

// "相关计算": the grid's verifications before its data operations (kept in its
// SqlVerify, written when the sheet is confirmed), and its triggers and SQL
// calculations after saving (rows of TheTrigger and SQLCal under the designed
// node and the grid's name, written at once).
class CGridCalSet : public CGridSettingsPage {
public:
    CGridCalSet();

    void OnInitPage() override;
    void WriteToGrid() override;

    // The result controls an SQL calculation of the grid may fill, joined by ";":
    // in the canvas's order every panel with a data statement and every master
    // grid, and the grid itself when it is a detail grid.
    QString ResultCandidates() const;

    ItemListEditor *Verifications = nullptr;
    CTriggerList *Triggers = nullptr;
    CSqlCalList *Calculations = nullptr;
};
