#pragma once

#include "controls/runtime_control.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

class CSendData;
class QMenu;
struct ControlSite;

// One row of the tree's table: its key, the key of the row it hangs under (both
// as the table holds them: codes '07' and '7' are two rows), the text shown and a
// second value kept for the selection messages.
struct TreeNodeRecord {
    QString Key;
    QString ParentKey;
    QString Text;
    QString Extra;
};

// The data tree of a running panel (control kind 21): the rows of one
// self-referencing table, each under the row whose key is its parent key. Its
// context menu adds a child, deletes a node with its subtree and edits a node,
// each through a designed panel opened as a dialog; a change of selection sends
// the tree's configured messages with the selected row's values filled in.
//
// Rows whose parent links form a loop are shown and deleted once each: a row
// already placed in the tree is not placed again. The top nodes are the rows
// whose parent key is empty or 0; a key of a number column is compared as the
// number it reads ("7.0" is "7", "0.00" is 0), any other as its text ('00' is
// a code of its own).
class CTreeCtrlCh : public QTreeWidget, public RuntimeControl {
public:
    // The reply kind of the node query.
    enum : int { ReplyNodes = 1 };
    // The context menu's commands.
    enum : int { CmdAddChild = 32890, CmdDeleteNode = 32891, CmdEditNode = 32893 };

    explicit CTreeCtrlCh(QWidget *parent = nullptr);
    ~CTreeCtrlCh() override;

    // S0 (name) and S1 to S12. The panel's node and rights come from the host.
    void ReadDesign(const CDlgFile &record) override;

    // The tree has no value: set value and get value are not its commands.
    QString Value() const override { return QString(); }
    void SetValue(const QString &) override {}

    // Empties the tree; with a root query, takes the key of the only top node from
    // its first value; then asks for the nodes (the reply builds the items).
    void LoadTree(const QString &rootQuery);
    // Builds the items from the node list: the root item, then the top node (or
    // every node under key 0) with everything below it.
    void BuildItems();

    // The context menu as it would open now, its entries greyed by the rights;
    // null when every change is forbidden. The caller owns it.
    QMenu *CreateContextMenu();
    void OnAddChild();
    void OnDeleteNode();
    void OnEditNode();

    // The selected item's node; null for the root item and for no selection.
    const TreeNodeRecord *SelectedNode() const;
    // The keys of the node with this key and of every node below it (the node's
    // own first, then depth first in list order), each once however the rows link.
    QStringList SubtreeKeys(const QString &key) const;
    // The item that carries this key (the first one), null when none.
    QTreeWidgetItem *ItemOfKey(const QString &key) const;
    // Whether a parent key (or root key) stands for no row: empty, or 0.
    static bool IsTopKey(const QString &key);

    // The design.
    QString DataCommand;
    QString DataListName;
    QString RootNodeName;
    QString AutoIDField;
    QString ParentIDField;
    QString NodeNameField;
    QString MessageParameterField;
    QString AddDlgName;
    QString EditDlgName;
    QString MessageQueue;
    QString AutoField;
    QString AutoFieldRegulation;
    // The panel's model node, sent with every write.
    int PanelNodeId = -1;
    int ReadOnly = 0;
    int NoAdd = 0;
    int NoDelete = 0;
    // The key of the only top node; empty (or 0) = every top node.
    QString TreeRootKey;
    // The columns and rows of the last node result, and the key and parent
    // columns' types.
    QStringList Columns;
    int KeyType = 0;
    int ParentKeyType = 0;
    QList<TreeNodeRecord> Nodes;

protected:
    void OnCreated() override;
    LRESULT OnDataChange(int code, ControlCommandRecord &record) override;
    void OnOwnReply(int kind, const CGetData &reply) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

    // Runs the panel of the model node modally with the document as its values;
    // true when the user confirmed, with the values it holds afterwards. A virtual
    // step so that the opening itself can be replaced where no dialog may run.
    virtual bool RunPanel(int node, const QString &document, QString *values);

private:
    void OnSelectionChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void SendSelectionMessages(QTreeWidgetItem *item);
    QTreeWidgetItem *NewItem(const QString &text, const QString &key) const;
    // Index of the first node of the key in the node list; -1 when none.
    int NodeIndex(const QString &key) const;
    // A key read from the table as the tree compares it: a number column's key
    // as the number it reads, any other as it is.
    static QString KeyText(QString value, int columnType);
    // Whether a change may go ahead: not forbidden by the rights (else the refusal
    // is shown) and, for a change that writes the table, the table and key named.
    bool MayChange(int forbidden, const QString &refusal, bool writesTable) const;
    // A key as the executor's statements take it, by the key column's type.
    QString KeyLiteral(const QString &key) const;
    // A write of the tree's table: the command, table, key column, the tree's name
    // and the panel's node.
    CSendData WriteRequest(int command) const;
    // Submits it; false, with the failure told, when it did not succeed.
    bool SubmitWrite(CSendData &request, CGetData &reply, const QString &failure) const;
    // The failure of a write told to the user, unless the request showed the
    // database's words already.
    void TellFailure(const QString &what, const CGetData &reply) const;
};

// The tree of a design record as the kind table makes it: its design, the panel's
// node and the host's read-only, no-add and no-delete flags, then its window.
QWidget *BuildTreeCtrl(const CDlgFile &record, const ControlSite &site);
