#pragma once

#include "core/control_renames.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

// A control of a design as written: its name, and the names inside a record
// written whole (a container whose inside the canvas does not manage).
struct NamedControl {
    QPointer<QWidget> Control;
    QString Name;
    QStringList Inner;
};

// The names a panel's rules (triggers, SQL calculations, workflow and short-
// message rules) and its groups' per-control rights are stored under, for the
// controls of a design canvas. A control's rules stay under the name it was
// stored with until the design is saved again: the rule editors store and list
// them under RulesName. A control that is not stored yet (placed, converted, or
// stored without a name) gets a name of its own for them that no other control
// can bear, so that it never takes the rules left under a name another control
// bore. Saving the design turns what changed into ControlRenames, computed
// against each design the save may find stored (DesignRenames).
class ControlRuleNames {
public:
    // The design as it is stored now (opened or just saved): its controls and
    // the panel, each with its name, and the stamp of its stored bytes. Names
    // handed out for unstored controls are forgotten: their rows have been moved.
    void Reset(const QList<NamedControl> &stored, const QString &stamp);
    // A save sent without a reply that says it was stored: it may have been.
    // Later saves carry their renames against that design as well.
    void NoteUnansweredSave(const QList<NamedControl> &sent, const QString &stamp);
    // A control converted into another kind keeps its name, place and role:
    // what is stored under its name stays its own. The controls stored inside
    // the old one (written whole with it) are gone.
    void Replace(const QWidget *old, QWidget *made);
    // The name the control's rules are stored under now.
    QString RulesName(const QWidget *control);
    // The control whose rules are stored under the name, if one was asked for
    // or stored under it.
    QWidget *ControlOfRules(const QString &rulesName) const;
    // What saving `design` (the controls as they will be stored) changes:
    // removed the names of stored controls that are gone (a deleted or converted
    // control), those of unstored controls that are gone, and whatever is stored
    // under a name the design gives a control that does not hold it yet (rows
    // a control bore before); moved each kept control's rules to its new name.
    ControlRenames Changes(const QList<NamedControl> &design) const;
    // The same against the design read and against each unanswered save's.
    DesignRenames DesignChanges(const QList<NamedControl> &design) const;
    // The stamp of the design the names stand on: the one read or last saved.
    const QString &Stamp() const { return stamp_; }

private:
    struct Entry {
        QPointer<QWidget> Control;
        QString Name; // its rules' name
        QStringList Inner;
        bool Stored = false;
    };
    static const Entry *Find(const QList<Entry> &entries, const QWidget *control);
    static ControlRenames ChangesFrom(const QList<Entry> &entries, const QList<NamedControl> &design);
    QList<Entry> entries_;
    QString stamp_;
    // Designs sent by saves that heard nothing back, each as it would be stored.
    struct Unanswered {
        QString Stamp;
        QList<Entry> Entries;
    };
    QList<Unanswered> unanswered_;
};
