#pragma once

#include "designer/editors/designer_dialog.h"

#include <QPointer>
#include <QStringList>

class CDlgFile;
class CIconView;
class ItemListEditor;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

// "图形表格属性": an icon board's data source, layout, background picture, icon
// rule, the messages its icons send and its context menu, whose items each send
// one message. Nothing reaches the board before "确定".
class CIconGridProperty : public CDesignerDialog {
public:
    explicit CIconGridProperty(QWidget *parent = nullptr);

    QPointer<CIconView> Board;
    CDlgView *Canvas = nullptr;

    void OnInitDialog() override;
    void OnOK() override;

    QLineEdit *NameEdit;
    QLineEdit *RefreshEdit;
    QLineEdit *TitleFieldEdit;
    QLineEdit *PositionFieldEdit;
    QComboBox *IconSizes;
    QLineEdit *ButtonWidthEdit;
    QLineEdit *ButtonHeightEdit;
    QLineEdit *HorizontalGapEdit;
    QLineEdit *VerticalGapEdit;
    QComboBox *Backgrounds;
    QPlainTextEdit *TipEdit;
    QPlainTextEdit *DataSourceEdit;
    QLineEdit *TableEdit;
    QLineEdit *KeyFieldEdit;
    QComboBox *ParameterPanels;
    QLineEdit *DefaultParametersEdit;
    QCheckBox *LayoutCheck;
    QPlainTextEdit *IconRuleEdit;
    ItemListEditor *Messages;
    // The context menu: its rows (item text, display condition, then one message)
    // and the two edits an item's text and condition are typed into.
    ItemListEditor *Menu;
    QLineEdit *MenuNameEdit;
    QLineEdit *MenuConditionEdit;

private:
    // Runs the message editor for a menu row (empty for a new one); the row then
    // takes its item text and condition from the two edits.
    bool EditMenuRow(QStringList &row, QWidget *owner);
};

// The background pictures offered: the names of the ".jpg" files (the extension in
// any case) directly in the program's "Res" folder, sorted by name.
QStringList BackgroundPictureNames();

// The icon board's design slots from its members: integers 5 to 9, strings 1 to
// 14 and trailing 1.
void WriteIconBoardDesign(const CIconView &board, CDlgFile &record);

// "属性设置" on an icon board of the canvas.
int OpenIconGridProperty(CDlgView &canvas, QWidget *control);
