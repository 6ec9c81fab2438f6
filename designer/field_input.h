#pragma once

#include <QDialog>
#include <QList>
#include <QSize>
#include <QString>

class QCheckBox;
class QComboBox;
class QListWidget;
class QSpinBox;

// A data source of a stored panel design: the panel's own query, a grid's or a
// tree's. The name is what the source list shows.
struct DataSourceEntry {
    int Number = 0;
    QString SqlText;
    QString SecondText;
    QString Name;
};

// "导入控件": where the fields of new controls come from (the parent node's
// panel, this panel or a custom matrix of edits), the fields ticked and the layout
// numbers. OK leaves the field import document in Result.
class CFieldInput : public QDialog {
public:
    explicit CFieldInput(QWidget *parent = nullptr);

    QString Result;
    int PanelNodeId = -1;
    int ParentNodeId = -1;
    QList<DataSourceEntry> ParentSources;
    QList<DataSourceEntry> OwnSources;
    // The room from the point the matrix starts at to the far corner of the
    // window it goes into, set by the canvas: a custom matrix may have no more
    // rows and columns than fit there (one of each always may).
    QSize Room;

    void OnSourceKindChanged();
    void OnDataSourceChanged();
    void OnSelectAll();
    void OnOK();

    // The data sources of a stored design: the node's panel (when its show type is
    // 0 or more), its grids and trees, those on tab pages included. Filled only
    // while the list is empty.
    static void LoadDataSources(int nodeId, QList<DataSourceEntry> &sources);

    QComboBox *SourceKind;
    QListWidget *SourceList;
    QListWidget *FieldList;
    QSpinBox *Rows;
    QSpinBox *Columns;
    QCheckBox *WithCaptions;
    QSpinBox *CaptionWidth;
    QSpinBox *CaptionHeight;
    QSpinBox *ControlWidth;
    QSpinBox *ControlHeight;
    QSpinBox *HorizontalGap;
    QSpinBox *VerticalGap;
    QCheckBox *SelectAll;

    // How many cells of `step` pixels, `gap` apart, fit in `room` pixels: at
    // least 1, and never more than the room has pixels.
    static int FittingCount(int room, int step, int gap);

private:
    QList<DataSourceEntry> *SourcesOf(int kind);
    // The custom matrix's rows and columns within Room; else says which is too
    // many and false.
    bool FitsRoom();
};
