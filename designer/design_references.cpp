#include "designer/design_references.h"

#include "designer/dlg_view.h"
#include "designer/opening_references.h"

#include "controls/runtime_control.h"
#include "grid/grid_ctrl.h"
#include "grid/grid_design.h"
#include "runtime/control_type_code.h"

#include "core/dlg_file.h"

namespace {

// The panel's own texts, by the slot of its record they are written to.
QString *PanelText(DesignedPanel &panel, int slot)
{
    switch (slot) {
    case 9:
        return &panel.ChildTable;
    case 11:
        return &panel.FieldCalText;
    case 13:
        return &panel.InitMsgQueue;
    case 14:
        return &panel.InitCalText;
    default:
        return nullptr;
    }
}

QString SlotText(CDlgView &view, QWidget *owner, int slot)
{
    if (owner == view.Panel.data()) {
        const QString *text = PanelText(*view.Panel, slot);
        return text ? *text : QString();
    }
    CDlgFile *record = view.Designs.RecordOf(owner);
    return record ? record->String(slot) : QString();
}

// Written into what the save writes (the panel's member, the control's design
// record) and into the live control, whose dialog shows it next.
void SetSlotText(CDlgView &view, QWidget *owner, int slot, const QString &text)
{
    if (owner == view.Panel.data()) {
        if (QString *own = PanelText(*view.Panel, slot))
            *own = text;
        return;
    }
    CDlgFile *record = view.Designs.RecordOf(owner);
    if (!record)
        return;
    record->String(slot) = text;
    if (auto *grid = dynamic_cast<CGridCtrl *>(owner))
        ReadGridDesign(*record, *grid);
    else if (auto *control = dynamic_cast<RuntimeControl *>(owner))
        control->ReadDesign(*record);
}

// The name a control bears on the canvas now; empty for none.
QString NameOn(const CDlgView &view, const QWidget *control)
{
    if (!control)
        return QString();
    if (control == view.Panel.data())
        return view.Panel->Name;
    for (const KeyValueItem &item : view.Controls)
        if (item.Value.data() == control)
            return item.Name;
    return QString();
}

// The texts' owners: the panel, then every control of the canvas's list with
// the kind it is written as.
struct ReferenceOwner {
    QWidget *Control;
    int Kind;
    const CDlgFile *Record;
};

QList<ReferenceOwner> OwnersOn(CDlgView &view)
{
    QList<ReferenceOwner> owners;
    if (!view.Panel)
        return owners;
    owners.append({view.Panel.data(), CONTROL_PANEL, nullptr});
    for (const KeyValueItem &item : view.Controls) {
        QWidget *control = item.Value.data();
        const CDlgFile *record = control ? view.Designs.RecordOf(control) : nullptr;
        if (!record)
            continue;
        int kind = GetControlTypeCode(control);
        if (kind < 0)
            kind = record->ControlKind;
        owners.append({control, kind, record});
    }
    return owners;
}

} // namespace

int DesignReferences::IdOf(QWidget *control)
{
    for (int id = 0; id < identities_.size(); ++id)
        if (identities_[id].Control.data() == control)
            return id;
    identities_.append({control, QString()});
    return int(identities_.size()) - 1;
}

void DesignReferences::Read(HeldText &held, const QString &text, ReferenceForm form, qint64 node, const Resolve &resolve)
{
    held.Original = text;
    held.Form = form;
    held.Written = text;
    held.Ids.clear();
    FollowReferences(text, form, [&](const QString &name) {
        QWidget *control = resolve(name);
        if (!control)
            return NameFollow::none();
        held.Ids.insert(name, IdOf(control));
        return NameFollow::same();
    }, node);
}

void DesignReferences::Hold(CDlgView &view)
{
    identities_.clear();
    texts_.clear();
    namesOfGone_.clear();
    ReadChanged(view);
}

void DesignReferences::ReadChanged(CDlgView &view)
{
    ReadChanged(view, [&view](const QString &name) { return view.ControlNamed(name); });
}

void DesignReferences::ReadChanged(CDlgView &view, const Resolve &resolve)
{
    // A text lives as long as its owner and its slot; one written since (or not
    // held yet) is read with the names it was written with.
    QList<HeldText> kept;
    for (const ReferenceOwner &owner : OwnersOn(view)) {
        for (const ReferenceSlot &slot : ReferenceSlotsOf(owner.Kind, owner.Record)) {
            const QString text = SlotText(view, owner.Control, slot.Slot);
            HeldText held;
            bool found = false;
            for (const HeldText &before : texts_) {
                if (before.Owner && before.Owner.data() == owner.Control && before.Slot == slot.Slot) {
                    held = before;
                    found = true;
                }
            }
            held.Owner = owner.Control;
            held.Slot = slot.Slot;
            if (!found || held.Form != slot.Form || held.Written != text)
                Read(held, text, slot.Form, view.NodeId, resolve);
            kept.append(held);
        }
    }
    texts_ = kept;
}

FollowName DesignReferences::Follow(CDlgView &view, const HeldText &held, const QSet<const QWidget *> *gone) const
{
    return [this, &view, &held, gone](const QString &name) {
        const int id = held.Ids.value(name, -1);
        if (id < 0)
            return NameFollow::none();
        const Identity &identity = identities_[id];
        const QWidget *control = identity.Control.data();
        if (gone) {
            // Only what the deletion asked about: the rest stays as it is.
            if (control && !gone->contains(control))
                return NameFollow::same();
            return NameFollow::gone(control ? NameOn(view, control) : identity.LastName);
        }
        const QString now = NameOn(view, control);
        if (!control || now.isEmpty())
            return NameFollow::gone(identity.LastName.isEmpty() ? name : identity.LastName);
        return now == name ? NameFollow::same() : NameFollow::renamed(now);
    };
}

void DesignReferences::Write(CDlgView &view)
{
    // A text written since it was last read here is never written over with an
    // older one: it is read first, with the names the controls bear now.
    ReadChanged(view);
    for (Identity &identity : identities_) {
        const QString now = NameOn(view, identity.Control.data());
        if (identity.Control && !now.isEmpty())
            identity.LastName = now;
    }
    namesOfGone_.clear();
    for (HeldText &held : texts_) {
        if (!held.Owner)
            continue;
        const FollowedReferences followed = FollowReferences(held.Original, held.Form, Follow(view, held, nullptr), view.NodeId);
        for (const QString &name : followed.kept)
            namesOfGone_.insert(name);
        if (SlotText(view, held.Owner.data(), held.Slot) != followed.text)
            SetSlotText(view, held.Owner.data(), held.Slot, followed.text);
        held.Written = followed.text;
    }
}

void DesignReferences::Replace(const QWidget *old, QWidget *made)
{
    for (Identity &identity : identities_)
        if (identity.Control && identity.Control.data() == old)
            identity.Control = made;
}

QStringList DesignReferences::LeftEmptyBy(CDlgView &view, const QList<QWidget *> &gone) const
{
    // What lies inside a control goes with it.
    QSet<const QWidget *> going;
    for (QWidget *control : gone)
        if (control)
            going.insert(control);
    for (const KeyValueItem &item : view.Controls)
        for (QWidget *control : gone)
            if (control && item.Value && control->isAncestorOf(item.Value.data()))
                going.insert(item.Value.data());
    QSet<QString> goingNames;
    for (const QWidget *control : going)
        goingNames.insert(NameOn(view, control));
    QStringList lines;
    for (const HeldText &held : texts_) {
        if (!held.Owner || going.contains(held.Owner.data()))
            continue;
        QStringList names;
        for (const QString &name : FollowReferences(held.Original, held.Form, Follow(view, held, &going), view.NodeId).kept)
            if (goingNames.contains(name))
                names << name;
        if (!names.isEmpty())
            lines << QStringLiteral("%1: %2").arg(NameOn(view, held.Owner.data()), names.join(QStringLiteral(", ")));
    }
    // Other panels that open this one hand values to the controls by the names
    // they are stored under.
    QSet<QString> storedNames;
    for (const QWidget *control : going)
        storedNames.insert(view.RuleNames.RulesName(control));
    lines << OpeningsNaming(view.NodeId, storedNames);
    lines.removeDuplicates();
    return lines;
}
