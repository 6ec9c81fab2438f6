/*
 * Lists, for each control kind of a stored panel design, which string slots hold texts that name
 * other controls and in what form. ForEachReferenceText then hands each such text of the whole
 * design tree to one callback by reference, so that the callback can read the text or rewrite it
 * in place.
 */
#include "core/reference_slots.h"

#include "core/control_kinds.h"
#include "core/dlg_file.h"

namespace {

// A grid binds the controls it reloads by name only in its first link mode (the
// second of its further integers); otherwise the text pairs columns.
constexpr int kGridLinkModeSlot = 7;

void ForEachControlText(CDlgFile &record, const std::function<void(QString &, ReferenceForm)> &each)
{
    // Each child's texts are handed over before those of its own children, so the order is
    // depth-first and follows the stored child order.
    for (qsizetype i = 0; i < record.Children.GetSize(); ++i) {
        CDlgFile *child = record.Child(i);
        if (!child)
            continue;
        // The child's record is passed in so that a grid's slot list can depend on its link mode.
        for (const ReferenceSlot &slot : ReferenceSlotsOf(child->ControlKind, child))
            each(child->String(slot.Slot), slot.Form);
        ForEachControlText(*child, each);
    }
}

} // namespace

QList<ReferenceSlot> ReferenceSlotsOf(int kind, const CDlgFile *record)
{
    using F = ReferenceForm;
    switch (kind) {
    case CONTROL_PANEL:
        return {{9, F::NameList}, {11, F::Calculations}, {13, F::Messages}, {14, F::Calculations}};
    case CONTROL_STATIC:
        return {{3, F::Words}, {5, F::Messages}};
    case CONTROL_EDIT:
        return {{5, F::Messages}, {6, F::Words}, {8, F::TargetColumns}};
    case CONTROL_CHECKBOX:
        return {{5, F::Messages}};
    case CONTROL_DROPDOWN:
        return {{2, F::Words}, {3, F::Messages}};
    case CONTROL_DATETIME:
        return {{2, F::Messages}};
    case CONTROL_GRID: {
        // Every grid has these eight slots. Slot 9 is added only when its link mode is 0, so a
        // grid in mode 0 yields nine slots and any other mode yields eight.
        QList<ReferenceSlot> kept{{7, F::ColumnTargets}, {8, F::ColumnTargets}, {12, F::Name},
                                   {13, F::Name},          {14, F::Name},          {15, F::Name},
                                   {32, F::GridOperations}, {33, F::Messages}};
        // Integer is called through const_cast because it is not const; a null record never gets
        // slot 9.
        if (record && const_cast<CDlgFile *>(record)->Integer(kGridLinkModeSlot) == 0)
            kept.append({9, F::NameList});
        return kept;
    }
    case CONTROL_RADIO:
        return {{3, F::Messages}};
    case CONTROL_BUTTON:
        return {{3, F::Words}, {5, F::Tips}, {8, F::ButtonMessages}};
    case CONTROL_CHART:
        return {{2, F::Name}};
    case CONTROL_CHECKLIST:
        return {{2, F::Words}};
    case CONTROL_TREE:
        return {{11, F::RowMessages}};
    case CONTROL_SELFLIST:
        return {{3, F::Messages}};
    case CONTROL_ICONBOARD:
        return {{4, F::RowMessages}, {5, F::RowMessages}};
    case CONTROL_HTML:
        return {{3, F::RowMessages}};
    // Other kinds contribute no texts, but their children are still walked.
    default:
        return {};
    }
}

void ForEachReferenceText(CDlgFile &root, const std::function<void(QString &text, ReferenceForm form)> &each)
{
    // The root's own texts are always read through the panel's slot list, whatever its ControlKind
    // holds.
    for (const ReferenceSlot &slot : ReferenceSlotsOf(CONTROL_PANEL, &root))
        each(root.String(slot.Slot), slot.Form);
    ForEachControlText(root, each);
}
