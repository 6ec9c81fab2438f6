#pragma once

#include <QString>
#include <QtGlobal>

class CLogFont;
class QCheckBox;
class QHBoxLayout;
class QPushButton;
class QRadioButton;
class QWidget;

// The look of report cells as both cell dialogs edit it: the alignment and
// border controls, and the choices made through system dialogs (colours, a
// font, a background picture).

struct CellLookControls {
    QRadioButton *HAlignButtons[3]; // 居左, 居中, 居右 under "文本左右对齐"
    QRadioButton *VAlignButtons[3]; // 居上, 居中, 居下 under "文本上下对齐"
    QCheckBox *BorderBoxes[4];      // 左边框显示, 右边框显示, 上边框显示, 下边框显示
    QPushButton *BackColorButton;   // 背景色
    QPushButton *BorderColorButton; // 边框颜色
    QPushButton *FontButton;        // 字体设置
    QPushButton *PictureButton;     // 背景图像设置

    // Makes the controls: the two alignment groups and "边框显示" into `groups`,
    // the four buttons into `buttons`.
    void Build(QHBoxLayout *groups, QHBoxLayout *buttons);
    // Ticks the button of the value in a group (none for a value outside 0 to
    // 2), and the ticked one's value (-1 for none).
    static void TickAlignment(QRadioButton *const (&group)[3], qint32 value);
    static qint32 TickedAlignment(const QRadioButton *const (&group)[3]);
};

// A cell font's height for a size in tenths of a point: the point size in
// hundredths of a millimetre, scaled from 72 to 96 per inch and shrunk to
// seven tenths, negative (9 points give -296, 12 points -394).
int ReportFontHeight(int tenthsOfPoint);

// The colour dialog; true with the chosen colour (0x00BBGGRR) on OK.
bool ChooseCellColour(QWidget *parent, quint32 initial, quint32 *chosen);

// The font dialog for screen fonts with effects and a colour, not started
// from any cell's font; on OK the font takes the chosen face, weight, italic,
// underline and strike-out, the height of its point size and the colour.
bool ChooseCellFont(QWidget *parent, CLogFont *font);

// The open-file dialog for a background picture ("jpg Files (*.jpg)|*.jpg|BMP
// Files (*.bmp)|*.bmp|All Files (*.*)|*.*||"); the chosen file read whole
// into Base64. False when cancelled, and, after telling the user, when the
// file cannot be read.
bool ChooseCellPicture(QWidget *parent, QString *base64);
