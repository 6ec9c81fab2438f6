#pragma once

#include "designer/editors/designer_dialog.h"

#include <QString>

class CObArray;
class CReportPage;
class QComboBox;
class QLineEdit;
class QListWidget;

// "报表属性设置": the report's type, sheet, margins and data sources. The
// sources offered are the controls of the panel stored under the source node:
// the panel itself when it has a data query and its list grids as master,
// its detail grids (on tab pages too) as details. "确定" checks the fields and
// writes every value back; "取消" leaves them.
class CReportPropertyDlg : public CDesignerDialog {
public:
    explicit CReportPropertyDlg(QWidget *parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;

    // Set by the opener and read back after "确定".
    int SourceNodeId = -1;
    int ReportType = 0;
    int PageWidth = 210;  // mm
    int PageHeight = 290; // mm
    int LeftMargin = 20;
    int RightMargin = 20;
    int TopMargin = 20;
    int BottomMargin = 20;
    QString MasterSource;
    QString DetailSources; // ";"-separated
    // The page whose bands follow the margins, when the opener gives it: a top
    // margin that would move a band beyond the lengths a stored design keeps
    // is refused.
    const CReportPage *Page = nullptr;

    QComboBox *ReportTypeBox;
    QLineEdit *WidthEdit;
    QLineEdit *HeightEdit;
    QLineEdit *LeftEdit;
    QLineEdit *RightEdit;
    QLineEdit *TopEdit;
    QLineEdit *BottomEdit;
    QComboBox *MasterBox;  // with an edit part, in the panel's order
    QListWidget *DetailList; // check list, alphabetical

    // False when the source panel could not be read: the detail sources are
    // shown as stored and "确定" keeps them.
    bool SourcesRead() const { return sourcesRead_; }

private:
    void CollectSources(const CObArray &records);
    bool sourcesRead_ = true;
};
