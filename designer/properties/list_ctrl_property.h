#pragma once

#include "designer/editors/designer_dialog.h"

#include "controls/self_list_ctrl.h"

#include <QList>
#include <QPointer>

class CDlgFile;
class ItemListEditor;
class QCheckBox;
class QLineEdit;
class QListWidget;

// "列设置": one column of a collection list: its caption, width, type (0 "只读",
// 1 "编辑", 2 "选择", 3 "下拉") and, for a drop-down column, its options joined by
// "#". The opener presets the four values and reads them back after "确定".
class CSelfColSet : public CDesignerDialog {
public:
    explicit CSelfColSet(QWidget *parent = nullptr);

    QString Caption;
    int Width = 80;
    int Type = 0;
    QString Choices;

    void OnInitDialog() override;
    void OnOK() override;

    QLineEdit *CaptionEdit;
    QLineEdit *WidthEdit;
    QComboBox *Types;
    QLineEdit *ChoicesEdit;
};

// "采集表格属性设置": a collection list's name, its three flags, its columns and
// the messages sent when the selected row changes. Column changes act on the
// list's columns at once; the name, the flags, the columns' stored text and the
// messages are written on "确定" only.
class CListCtrlProperty : public CDesignerDialog {
public:
    explicit CListCtrlProperty(QWidget *parent = nullptr);

    QPointer<CSelfListCtrl> List;
    CDlgView *Canvas = nullptr;

    void OnInitDialog() override;
    void OnOK() override;
    void OnAddColumn();
    void OnEditColumn();
    void OnDeleteColumn();

    QLineEdit *NameEdit;
    QCheckBox *ReadOnlyCheck;
    QCheckBox *NoAddCheck;
    QCheckBox *NoDeleteCheck;
    QListWidget *Columns;
    QPushButton *AddColumnButton;
    QPushButton *EditColumnButton;
    QPushButton *DeleteColumnButton;
    ItemListEditor *Messages;

private:
    void FillColumnCaptions();
    // The entry selected in "字段列表", -1 with none.
    int MarkedColumn() const;
    // False when the stored column list did not read: "确定" keeps it.
    bool columnsRead_ = true;
};

// The stored text of a column list: a "Data" root with one "COL" per column in
// order (FieldText, FieldWidth, ColType, SelStr); the empty root for none.
QString ColumnListText(const QList<SelfListColumn> &columns);

// The list's design slots from its members: strings 1 to 3 and trailing 1 to 3.
void WriteSelfListDesign(const CSelfListCtrl &list, CDlgFile &record);

// "属性设置" on a collection list of the canvas.
int OpenListCtrlProperty(CDlgView &canvas, QWidget *control);
