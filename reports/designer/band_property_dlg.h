#pragma once

#include "designer/editors/designer_dialog.h"

#include <QtGlobal>

class CReportBand;
class CReportPage;
class CReportView;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

// "区段属性设置": which bands the report has, and the height, sources and flags
// of each. It works on the page as the user goes: ticking or unticking a band
// entry, "应用", "加明细组" and "删明细组" change the page at once and re-stack
// the bands in list order on the canvas; "确定" and "取消" only close it.
//
// The band list holds "页头", "表头", the base detail group "明细头", "明细",
// "明细尾", then the numbered detail groups ("明细头1" ... kinds 12, 13, 14),
// "表尾" and "页尾"; each entry carries its band kind and is ticked when the
// page has a band of that kind.
class CBandPropertyDlg : public CDesignerDialog {
public:
    explicit CBandPropertyDlg(QWidget *parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;

    // The list's selection changed (also when the user ticks or unticks the
    // entry): the controls show the band of the entry's kind; a ticked entry
    // without a band makes one, an unticked one with a band deletes it after
    // asking.
    void OnSelChangeBandList();
    // The user chose a "行表控件" entry: the attached list offers the details
    // but the chosen one, none ticked.
    void OnSelChangeRowSource();
    // "应用": the controls into the last band of the selected kind.
    void OnApply();
    // "加明细组": three unticked entries for a new group after the last group.
    void OnAddGroup();
    // "删明细组": the selected numbered group's entries and bands go.
    void OnDeleteGroup();

    // Whether the dialog changed the page, whichever button closes it.
    bool PageChanged() const { return changed_; }
    // The band kind an entry stands for.
    static qint32 EntryKind(const QListWidgetItem *item);

    CReportPage *Page = nullptr;
    CReportView *Canvas = nullptr;
    int Height = 0; // what the height edit shows, mm

    QListWidget *BandList;
    QLineEdit *HeightEdit;
    QComboBox *RowSourceBox;
    QCheckBox *KeySwitchBox;   // "打印焦点行" beside "行表控件"
    QListWidget *AttachedList; // "附表控件", alphabetical
    QCheckBox *OptionBox;      // "打印焦点行" beside "附表控件"
    QPushButton *ApplyButton;
    QPushButton *AddGroupButton;
    QPushButton *DeleteGroupButton;

private:
    QListWidgetItem *InsertEntry(int row, const QString &text, qint32 kind);
    void FillControls(int role);
    void OnBandTicked(QListWidgetItem *item);
    // Lays the ticked kinds' bands one under another; false, moving none, when
    // one would lie beyond the lengths a stored design keeps.
    bool Restack();
    void DeleteBand(const CReportBand *band);
    QStringList DetailNames() const;

    bool changed_ = false;
};
