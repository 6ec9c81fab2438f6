#pragma once

#include "designer/grid/grid_property_set.h"

class CColumnFormatList;
class ItemListEditor;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;

// "主从显示": the grid's role in a master and detail set, the rights it enforces
// whatever the user's rights allow, how its rows show (a table, or icons chosen
// by a script), the display format of its columns and the messages it sends when
// the current row changes.
class CGridSection : public CGridSettingsPage {
public:
    CGridSection();

    void OnInitPage() override;
    void OnFieldList(const QList<DesignColumn> &columns) override;
    bool CheckPage() override;
    void WriteToGrid() override;

    // "本表作为" changed: 1 (detail) shows the master control and the cascade and
    // labels the relation "主从关联"; 0 (master) hides them and labels it "从表绑定".
    void ShowBindingControls(int position);
    // "显示方式:" changed: 1 (icons) shows the compare and title fields and the
    // expression; 0 hides them.
    void ShowIconControls(int position);

    QComboBox *GridTypes;
    QComboBox *MasterControls;
    QComboBox *Cascades;
    QPlainTextEdit *RelationEdit;
    QComboBox *DisplayModes;
    QComboBox *CompareFields;
    QComboBox *TitleFields;
    QPlainTextEdit *CompareRuleEdit;
    CColumnFormatList *Formats;
    ItemListEditor *Messages;
    QCheckBox *ReadOnlyCheck;
    QCheckBox *NoAddCheck;
    QCheckBox *NoDeleteCheck;
    QCheckBox *LevelCheck;
    QCheckBox *UniteSaveCheck;
    QCheckBox *DeleteKeyCheck;

    QLabel *MasterLabel;
    QLabel *CascadeLabel;
    QLabel *RelationLabel;
    QLabel *RelationExample;
    QList<QWidget *> IconControls;

private:
    bool columnsRead_ = false;
};
