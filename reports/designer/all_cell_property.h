#pragma once

#include "core/log_font.h"
#include "designer/editors/designer_dialog.h"
#include "reports/designer/cell_look.h"

#include <QString>
#include <QtGlobal>

class CReportCell;

// "单元格公共属性设置": the look of all picked cells at once: text alignment,
// borders, background and border colour, font and a background picture. It
// starts blank and touches no cell itself; after "确定" the designer applies
// it to each picked cell: the alignment (left or top for a group without a
// ticked button) and the four borders as the dialog shows them, and the
// colours, font and picture only when they were chosen.
class CAllCellProperty : public CDesignerDialog {
public:
    explicit CAllCellProperty(QWidget *parent = nullptr);

    void OnOK() override;
    void OnBackColor();
    void OnBorderColor();
    void OnFont();
    void OnPicture();

    // What the dialog sets on a cell.
    void ApplyTo(CReportCell &cell) const;

    // 0, 1, 2: left or top, centre, right or bottom.
    qint32 HAlign = 0;
    qint32 VAlign = 0;
    // 1 draws the line, 0 does not.
    qint32 LeftBorder = 0;
    qint32 TopBorder = 0;
    qint32 RightBorder = 0;
    qint32 BottomBorder = 0;
    CLogFont Font;
    bool FontChosen = false;
    QString Picture; // Base64 of the file
    bool PictureChosen = false;
    quint32 BorderColor = 0;
    bool BorderColorChosen = false;
    quint32 BackColor = 0xFFFFFF;
    bool BackColorChosen = false;

    CellLookControls Look;
};
