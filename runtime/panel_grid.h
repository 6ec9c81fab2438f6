#pragma once

#include <QString>

// What a grid tells its panel about its query, for the panel's answers to other
// panels that describe a detail grid or a query source.
struct GridQuerySource {
    int GridType = 0;
    int LevelRelationDealWith = 0;
    QString SQLText;        // the designed query
    QString LoadedSql;      // the query text it last loaded, "Filter()" still in it
    QString FilterText;     // its current filter condition
    QString DataList;
    QString DataKeyField;
    QString CurrentKeyValue; // the key of its current row
    QString RelationRegulation;
    QString ParamDocument;  // "Contents"/"ITEM"/"KEY" of its query's parameters
    int LinkMode = 0; // not 0: loaded by its master
    // The rows it shows: beside the query its last load sent, the filter and
    // the master's values ("Contents"/"ITEM"/"KEY") that went with it, which
    // whatever takes its rows applies as that load's reader did.
    QString ShownFilter;
    QString ShownValues;
};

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
    virtual GridQuerySource QuerySource() const = 0;
    // A grid its master loads: the values its relation takes from the row its
    // master stands on now ("Contents"/"ITEM", KEY = the grid's column), which
    // that row's lines have; the values it was last handed when no master
    // answers. Asked when the master's record is deleted, while the grid may
    // still show another master row's lines (kept unsaved). Empty for any
    // other grid.
    virtual QString MasterValuesNow() { return QString(); }
    // The panel's save stored the rows the grid handed it for saving (code 54):
    // they are no longer the grid's to save.
    virtual void TakeRowsAsStored() {}
    // Whether the rows the grid keeps for saving belong to another master row than
    // the one its master stands on (kept when the master moved), or were made
    // while the panel showed another record than `recordKey`: the panel's record
    // cannot take them.
    virtual bool KeepsRowsOfAnotherMaster(const QString & /*recordKey*/) const { return false; }
    // The panel's record was given the key `after` by its save (it had `before`,
    // empty for a new record): rows made under it stay its rows.
    virtual void FollowRecordKey(const QString & /*before*/, const QString & /*after*/) {}

    // The grid's cells as a chart reads them: row 0 holds the column headers, the
    // data rows are 1 to the row count - 1; the current row is the row of the
    // focused cell, 0 or less when there is none. A grid without cells of its own
    // has no rows.
    virtual int ChartRowCount() const { return 0; }
    virtual int ChartColumnCount() const { return 0; }
    virtual QString ChartCellText(int /*row*/, int /*col*/) const { return QString(); }
    virtual int ChartCurrentRow() const { return 0; }
};
