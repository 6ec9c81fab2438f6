#pragma once

#include "designer/editors/designer_dialog.h"

class CReportPage;
class CReportView;
class QCheckBox;
class QListWidget;

// "导入单元格": a row of new cells in a band, one per ticked column of the
// report's data sources, so that a designer does not place each by hand. The
// sources offered are those the chosen source bands name; their columns come
// from the source panel's stored design. Every imported field cell keeps the
// source its column was listed from. "确定" adds the cells, 8 mm high and
// sharing the band's width, under the designer's current cell when that is in
// the receiving band, else at the band's top.
class CCellInput : public CDesignerDialog {
public:
    explicit CCellInput(QWidget *parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;

    // The user chose a source band: its band source and detail switch join
    // the data sources, each as one entry.
    void OnSelChangeSourceBand();
    // The user chose a data source: its columns join the field list, unticked.
    void OnSelChangeSource();

    // Set by the opener.
    CReportPage *Page = nullptr;
    CReportView *Canvas = nullptr;
    int SourceNodeId = -1;

    // Item data: the band's kind; BandIndexRole: its place on the page, by which
    // the entry's own band is found when two bands share a kind.
    static constexpr int BandIndexRole = Qt::UserRole + 1;
    QComboBox *SourceBandBox;
    QComboBox *TargetBandBox;
    QComboBox *SourceBox;
    QComboBox *ImportTypeBox; // "文本" 0, "字段" 1
    QCheckBox *CaptionBox;    // "带前导标题"
    QListWidget *FieldList;   // check list; each entry keeps its source (Qt::UserRole)
};
