#pragma once

#include <QWidget>

class CReportCell;
class CReportView;
class QCheckBox;
class QComboBox;
class QLineEdit;

// The cell bar under the report designer's toolbar (dialog bar 323): the
// current cell's rectangle, border flags and text alignments, edited in place.
// Every change the user makes goes straight into the view's current cell,
// marks the design changed and repaints; without a current cell it does
// nothing.
class CCellBar : public QWidget {
public:
    static constexpr int IDD_CELL_BAR = 323;
    enum ControlId : int {
        IDC_CELL_LEFT = 1010,
        IDC_CELL_RIGHT = 1011,
        IDC_CELL_TOP = 1012,    // shown and typed positive, stored negated
        IDC_CELL_BOTTOM = 1013, // the same
        IDC_LEFT_BORDER = 1016,
        IDC_RIGHT_BORDER = 1017,
        IDC_TOP_BORDER = 1018,
        IDC_BOTTOM_BORDER = 1019,
        IDC_HORZ_ALIGN = 1002, // "左", "中", "右" and an empty entry: alignment 0 to 3
        IDC_VERT_ALIGN = 1003, // "上", "中", "下" and an empty entry
    };

    explicit CCellBar(CReportView *view, QWidget *parent = nullptr);

    // Shows the cell, or empties the bar for none: edits blank, boxes
    // unticked, both drop-downs on their empty entry.
    void Update(const CReportCell *cell);

    // The user's changes, by control id.
    void OnEditChanged(int id);
    void OnBorderClicked(int id);
    void OnAlignChosen(int id);

    QLineEdit *Edit(int id) const;
    QCheckBox *Border(int id) const;
    QComboBox *Alignment(int id) const;

private:
    void Changed();

    CReportView *view_;
};
