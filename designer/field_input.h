#pragma once

#include <QDialog>
#include <QList>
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

// A column of a query's result: its name and its ADO data type code.
struct QueryColumn {
    QString Name;
    int Type = 0;
};

// The columns of a designed query, asked for with one record at most and its
// unresolved parameters made neutral; empty when the request fails.
QList<QueryColumn> RequestQueryColumns(const QString &query);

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

private:
    QList<DataSourceEntry> *SourcesOf(int kind);
};
