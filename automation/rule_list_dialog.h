#pragma once

#include "designer/editors/designer_dialog.h"
#include "designer/editors/designer_list.h"
#include "designer/rule_storage.h"

#include "platform/message_target.h"

#include <QHash>

#include <functional>

class CGetData;

// One column of a rule table after its key: the name written in the row
// document and the name the query answers it under.
struct RuleField {
    QString Column;
    QString ResultName;
};

// The rules of one control of a designed panel, kept in a table of their own
// (WorkFlow, Msg) and listed with their key first: the list is read when the
// dialog opens; adding, changing and deleting send the row at once as an
// asynchronous request to this window, and the list follows the replies. A
// reply that comes late still lands on the row of the key it was sent for,
// whichever row is selected by then. While a rule's change or delete is on its
// way, that rule is not changed or deleted again: a change sends every value, and
// the row would still show the values from before.
class RuleListDialog : public CDesignerDialog, public platform::MessageTarget {
public:
    // The reply kinds of the writes: the request commands.
    enum : int { ReplyInsert = 3, ReplyUpdate = 4, ReplyDelete = 5 };

    // Runs the rule's editor on the values after the key (empty for a new rule);
    // true with the values to store.
    using RuleEditor = std::function<bool(QStringList &values, QWidget *owner)>;

    RuleListDialog(const QString &table, const QList<DesignerListColumn> &columns, const QList<RuleField> &fields,
                   QWidget *parent = nullptr);

    int NodeId = -1;
    QString ControlName;
    // The stored design the control's rules name stands on (DesignRead, sent
    // with every write); empty: none to check.
    QString DesignRead;
    // The node, name and design of the rules' owner.
    void SetOwner(const RulesOwner &owner)
    {
        NodeId = owner.NodeId.trimmed().toInt();
        ControlName = owner.ControlName;
        DesignRead = owner.DesignReadDocument();
    }

    CDesignerListBox *ListBox() const { return box_; }
    CDesignerList *List() const;

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnSocketReturn(int kind, const CGetData *reply);

protected:
    void SetRuleEditor(RuleEditor editor) { editor_ = std::move(editor); }
    // The control's rules as the query answers them, one row each.
    void LoadRules(const QString &sql);

private:
    friend class RuleListBox;
    void OnAdd();
    void OnEdit(int row);
    void OnDelete(int row);
    void Send(int command, const QString &key, const QStringList &values);
    // Whether the rule of the key may be written now; else the user is told why.
    bool MayWrite(const QString &key, const QString &failure);
    QStringList Values(const QHash<QString, QString> &row) const;
    int RowOfKey(const QString &key) const;

    // A write's reply kind: its command plus its ticket times this.
    static constexpr int kTicketStep = 256;

    QString table_;
    QList<RuleField> fields_;
    quint32 lastTicket_ = 0;
    QHash<quint32, QString> writing_; // the keys of the writes on their way, by ticket
    CDesignerListBox *box_;
    RuleEditor editor_;
};
