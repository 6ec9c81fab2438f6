#pragma once

#include "designer/editors/designer_dialog.h"

class CChartView;
class CColorListBox;
class CDlgFile;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The design members of a chart (kind 15), as its design record keeps them:
// integers 5 to 11 and strings 1 to 8.
struct ChartDesign {
    int ChartType = 0;
    int DataGetType = 0;   // 0 a grid of the panel, 1 an SQL command of its own
    int ShowType = 0;      // legend: 0 horizontal, 1 vertical
    int XAngle = 0;
    int Coordinate = 0;
    int PageRecordCnt = 10;
    int ChartGetData = 0;  // 0 down the columns, 1 across the row
    QString Name;
    QString MastGrid;
    QString SignField;     // the column that labels the X axis
    QString DataGetField;  // "column-colour" items joined by ";"
    QString ChartCaption;
    QString XCaption;
    QString YCaption;
    QString DataSQL;

    static ChartDesign FromRecord(const CDlgFile &record);
    void ToRecord(CDlgFile &record) const;
    // The same members of the chart control.
    static ChartDesign FromChart(const CChartView &chart);
    void ToChart(CChartView &chart) const;
};

// "Chart属性设置": a chart's type, data source (a grid of the panel or an SQL
// command), X-axis field, value fields each with its colour, titles, legend,
// angle, coordinate system, value direction and records per page. "确定" checks
// the fields in their order and writes them all into the chart only when every
// check has passed.
class CChartProperty : public CDesignerDialog {
public:
    enum : int {
        IDC_VALUE_FIELDS = 1000,
        IDC_X_FIELD = 1002,
        IDC_DATA_SOURCE = 1003,
        IDC_GRID = 1004,
        IDC_VALUE_DIRECTION = 1005,
        IDC_TITLE = 1010,
        IDC_X_CAPTION = 1011,
        IDC_TYPE_FIRST = 1012, // to 1018
        IDC_Y_CAPTION = 1019,
        IDC_SQL = 1020,
        IDC_NAME = 1021,
        IDC_RECORDS_PER_PAGE = 1022,
        IDC_LEGEND = 1024,
        IDC_ANGLE = 1025,
        IDC_COORDINATE = 1026,
    };
    // The chart type of each type button, 1012 to 1018 in order.
    static constexpr int kTypeOfButton[7] = {1, 2, 3, 5, 6, 8, 9};

    explicit CChartProperty(QWidget *parent = nullptr);

    ChartDesign *Chart = nullptr;
    CDlgView *Canvas = nullptr;

    void OnInitDialog() override;
    void OnOK() override;
    // Both field lists from the source the dialog shows, with the chart's choices
    // marked.
    void LoadFieldList();
    void OnSqlKillFocus();

    QLineEdit *NameEdit;
    QPushButton *TypeButtons[7];
    QComboBox *DataSources;
    QComboBox *Grids;
    QPlainTextEdit *SqlEdit;
    QComboBox *XFields;
    CColorListBox *ValueFields;
    QLineEdit *TitleEdit;
    QLineEdit *XCaptionEdit;
    QLineEdit *YCaptionEdit;
    QComboBox *Legends;
    QComboBox *Angles;
    QComboBox *Coordinates;
    QLineEdit *RecordsPerPageEdit;
    QComboBox *ValueDirections;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
