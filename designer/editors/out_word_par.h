#pragma once

#include "designer/editors/designer_dialog.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <vector>

class CDesignerList;
class CTreeCtr;
class QCheckBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTreeWidgetItem;

// One block of a Word export (one "GRID" element): where its rows come from (a
// control of the panel or an SQL statement), its template, its exported fields
// ("field" or "field:bookmark" items joined by ";"), its relation to the master
// block, whether only the focused row goes out and how (0 fill, 1 split).
struct WordExportNode {
    QString CTRL;
    QString DOT;
    QString FIELD;
    QString Related;
    int FOCUS = 0; // read from "Focus" as the export reads it, else "FOCUS"
    int SPLIT = 0;
    // What the editor does not show, carried as it stands: the element's other
    // attributes (name and value) and its child elements other than "GRID"
    // (their markup, a "FieldSet" for one).
    QList<QPair<QString, QString>> OtherAttributes;
    QStringList OtherElements;

    bool operator==(const WordExportNode &) const = default;
};

// The blocks of a parameter text as a tree: every "GRID" child of an element, in
// document order, with its own "GRID" children under it. The root's name is not
// checked.
struct WordExportTree {
    WordExportNode Node;
    std::vector<WordExportTree> Children;

    bool operator==(const WordExportTree &) const = default;
};

// Blocks are read down to this many levels; deeper ones are left out (and the
// user told so).
constexpr int kWordExportMaxDepth = 32;

// The blocks of a parameter text; false when the text is not well formed.
// *truncated is set when blocks deeper than kWordExportMaxDepth were left out.
bool ReadWordExportBlocks(const QString &text, std::vector<WordExportTree> *blocks, bool *truncated = nullptr);
// The parameter text of the blocks: root "Word", one "GRID" per block with
// "FIELD", "CTRL", "DOT", "Related", "SPLIT" and "FOCUS" in this order, then
// its other attributes, and inside it its other elements before its blocks.
QString WriteWordExportBlocks(const std::vector<WordExportTree> &blocks);

// "OutWord参数设置": the parameter of a Word export message, edited as a tree of
// blocks under the root "Word". The opener sets the canvas (whose controls name
// the blocks' sources) and the parameter text; after IDOK the text is rewritten.
class COutWordPar : public CDesignerDialog {
public:
    // The commands of the tree's pop-up menu.
    enum : int { ID_ADD_CHILD = 32890, ID_DELETE_NODE = 32891, ID_EDIT_NODE = 32893 };

    explicit COutWordPar(QWidget *parent = nullptr);

    CDlgView *Canvas = nullptr;
    QString Parameter;

    void OnInitDialog() override;
    void OnOK() override;

    // The tree.
    void OnTreeSelChanged();
    void OnAddChild();
    void OnDeleteNode();
    // The block's edits, when they lose the focus after a change.
    void OnCtrlKillFocus();
    void OnDotKillFocus();
    void OnRelatedKillFocus();
    void OnFocusClicked();
    void OnSplitClicked(int split);
    // The field list and the edits below it.
    void OnFieldRowSelected(int row);
    void OnFieldCheckClicked();
    void OnBookmarkKillFocus();

    // The current block's node; null for the root or no selection.
    WordExportNode *CurrentNode();
    const std::vector<WordExportNode> &Nodes() const { return nodes_; }

    CTreeCtr *Tree;
    QMenu *TreeMenu;
    QLineEdit *CtrlEdit;
    QLineEdit *DotEdit;
    QLineEdit *RelatedEdit;
    CDesignerList *FieldList;
    QCheckBox *FieldCheck;
    QLineEdit *FieldNameEdit;
    QLineEdit *BookmarkEdit;
    QCheckBox *FocusCheck;
    QRadioButton *FillRadio;
    QRadioButton *SplitRadio;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The item the menu's commands act on: the selected one. The tree makes its
    // first item current when it takes the keyboard focus, selecting nothing.
    QTreeWidgetItem *MarkedItem() const;
    QTreeWidgetItem *AddBlockItem(QTreeWidgetItem *parent, const WordExportNode &node);
    void AddBlocks(QTreeWidgetItem *parent, const std::vector<WordExportTree> &blocks);
    std::vector<WordExportTree> BlocksUnder(const QTreeWidgetItem *item) const;
    // Empties the field list and its edits and refills the list with the columns
    // of the block's source.
    void RebuildFieldList(const QString &ctrl);
    // The statement a CTRL text stands for: itself when it is SQL, the data
    // statement of the panel or grid it names, else empty.
    QString StatementOf(const QString &ctrl) const;
    void ShowFieldMarks(const QString &field);
    void RebuildFieldText();
    // The bookmark typed for the field shown below the list, into its row.
    void StorePendingBookmark();
    int RowOfField(const QString &name) const;

    std::vector<WordExportNode> nodes_;
    QTreeWidgetItem *root_ = nullptr;
    // The blocks as the parameter was read: "确定" without a change keeps the
    // parameter's own text.
    std::vector<WordExportTree> read_;
    int current_ = -1;
    bool ctrlChanged_ = false;
    bool dotChanged_ = false;
    bool relatedChanged_ = false;
    bool bookmarkChanged_ = false;
    // False when the stored parameter text did not read: "确定" keeps it.
    bool parameterRead_ = true;
};
