/*
 * Keeps the name each canvas control's rules are stored under, together with a copy of that list
 * for each save that got no reply. Reset sets the stored baseline and drops pending saves, and
 * NoteUnansweredSave adds a copy for each sent design. Replace and RulesName keep the baseline and
 * every copy in step as controls are converted or first asked about. ChangesFrom compares one
 * entry list with the design about to be saved, and DesignChanges runs it for the baseline stamp
 * and again for each unanswered save.
 */
#include "designer/control_rule_names.h"

#include <QSet>
#include <QUuid>

#include <utility>

namespace {

// Skips empty names and keeps first-seen order, so lists built with it hold no duplicates.
void AddOnce(QStringList &names, const QString &name)
{
    if (!name.isEmpty() && !names.contains(name))
        names.append(name);
}

} // namespace

void ControlRuleNames::Reset(const QList<NamedControl> &stored, const QString &stamp)
{
    entries_.clear();
    // Controls whose pointer is already null are left out, so each entry starts with a live
    // widget.
    for (const NamedControl &control : stored)
        if (control.Control)
            entries_.append(Entry{control.Control, control.Name, control.Inner, true});
    stamp_ = stamp;
    // After this, DesignChanges yields only the one set, against this stamp.
    unanswered_.clear();
}

void ControlRuleNames::NoteUnansweredSave(const QList<NamedControl> &sent, const QString &stamp)
{
    Unanswered save{stamp, {}};
    for (const NamedControl &control : sent)
        if (control.Control)
            save.Entries.append(Entry{control.Control, control.Name, control.Inner, true});
    unanswered_.append(save);
}

void ControlRuleNames::Replace(const QWidget *old, QWidget *made)
{
    if (!old || !made)
        return;
    // The inner names move to an entry with no control that keeps the Stored flag; ChangesFrom
    // counts such an entry as not staying, so its names end up in Removed.
    const auto replace = [&](QList<Entry> &entries) {
        for (Entry &entry : entries) {
            if (!entry.Control || entry.Control.data() != old)
                continue;
            entry.Control = made;
            // What was stored inside it goes; an entry without a control is gone.
            if (!entry.Inner.isEmpty())
                entries.append(Entry{nullptr, QString(), std::exchange(entry.Inner, {}), entry.Stored});
            return;
        }
    };
    // Each unanswered save's copy is updated too, so renames computed against that design follow
    // the new widget.
    replace(entries_);
    for (Unanswered &save : unanswered_)
        replace(save.Entries);
}

const ControlRuleNames::Entry *ControlRuleNames::Find(const QList<Entry> &entries, const QWidget *control)
{
    if (!control)
        return nullptr;
    for (const Entry &entry : entries)
        if (entry.Control && entry.Control.data() == control)
            return &entry;
    return nullptr;
}

QString ControlRuleNames::RulesName(const QWidget *control)
{
    if (!control)
        return QString();
    for (Entry &entry : entries_) {
        if (!entry.Control || entry.Control.data() != control)
            continue;
        if (entry.Name.isEmpty()) // stored without a name: nothing is under it
            entry.Name = QStringLiteral("~") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        return entry.Name;
    }
    // Not stored yet: a name nobody bears, whatever the control is named now.
    const QString name = QStringLiteral("~") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Stored is false because this name was handed out here and not read from a design.
    entries_.append(Entry{const_cast<QWidget *>(control), name, {}, false});
    // Placed after an unanswered save: unstored whichever design is stored.
    for (Unanswered &save : unanswered_)
        if (!Find(save.Entries, control))
            save.Entries.append(entries_.last());
    return name;
}

// An empty rulesName never matches, even an entry with an empty name; entries whose widget was
// destroyed are skipped.
QWidget *ControlRuleNames::ControlOfRules(const QString &rulesName) const
{
    for (const Entry &entry : entries_)
        if (entry.Control && !rulesName.isEmpty() && entry.Name == rulesName)
            return entry.Control.data();
    return nullptr;
}

ControlRenames ControlRuleNames::Changes(const QList<NamedControl> &design) const
{
    return ChangesFrom(entries_, design);
}

DesignRenames ControlRuleNames::DesignChanges(const QList<NamedControl> &design) const
{
    DesignRenames renames;
    // The first set is against the baseline stamp, followed by one set per unanswered save in the
    // order they were noted.
    renames.Stamped = true;
    renames.Sets.append({stamp_, ChangesFrom(entries_, design)});
    for (const Unanswered &save : unanswered_)
        renames.Sets.append({save.Stamp, ChangesFrom(save.Entries, design)});
    return renames;
}

ControlRenames ControlRuleNames::ChangesFrom(const QList<Entry> &entries, const QList<NamedControl> &design)
{
    // written holds the widgets the save will write; designNames holds every name, outer and
    // inner, that the save will use.
    QSet<const QWidget *> written;
    QStringList designNames;
    for (const NamedControl &control : design) {
        written.insert(control.Control.data());
        AddOnce(designNames, control.Name);
        for (const QString &inner : control.Inner)
            AddOnce(designNames, inner);
    }
    // The names rows stand under for controls that stay, and for those that go.
    QSet<QString> held;
    QStringList gone;
    for (const Entry &entry : entries) {
        // An entry stays only if its widget is still in the design; entries without a control,
        // such as those made by Replace, never stay.
        const bool stays = entry.Control && written.contains(entry.Control.data());
        QStringList names = entry.Inner;
        names.prepend(entry.Name);
        for (const QString &name : names) {
            if (name.isEmpty())
                continue;
            if (stays)
                held.insert(name);
            else
                AddOnce(gone, name);
        }
    }
    // Rows under a name a control keeps belong to it; any other control that
    // takes the name of one gone, or of rows nobody holds, starts without them.
    const auto keptBy = [&](const QString &rulesName, const QWidget *other) {
        for (const NamedControl &control : design) {
            const Entry *entry = Find(entries, control.Control);
            if (control.Control.data() != other && entry && entry->Name == rulesName && control.Name == rulesName)
                return true;
        }
        return false;
    };
    ControlRenames renames;
    // A name is removed if a gone entry held it or the design uses it, unless a staying entry
    // holds it. Example: stored control A is deleted and a new control is named A; A is gone and
    // not held, so its rows are removed and the new control starts with none.
    for (const QString &name : gone + designNames)
        if (!held.contains(name))
            AddOnce(renames.Removed, name);
    QSet<QString> moved;
    for (const NamedControl &control : design) {
        const Entry *entry = Find(entries, control.Control);
        // Skipped: controls never recorded, empty or unchanged names, a name already moved, and a
        // name that another control keeps unchanged.
        if (!entry || entry->Name.isEmpty() || entry->Name == control.Name || moved.contains(entry->Name)
            || keptBy(entry->Name, control.Control))
            continue;
        moved.insert(entry->Name);
        // Example: entry Edit1 whose control is now named Total gives Moved {Edit1, Total}; if the
        // control has no name, Edit1 goes to Removed instead.
        if (control.Name.isEmpty())
            AddOnce(renames.Removed, entry->Name); // no name to follow
        else
            renames.Moved.append({entry->Name, control.Name});
    }
    return renames;
}
