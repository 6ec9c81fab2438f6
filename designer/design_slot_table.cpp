/*
 * Maps each control kind code to the design slots its class keeps, and copies exactly those slots
 * from one design record into another. Table builds the map once on first use. DesignSlotsOf looks
 * a kind up in it and falls back to an empty set. CopyDesignSlots takes that set's integer, string
 * and trailing lists, then its font and image flags, reading each numbered slot from the source
 * record and writing it to the same number in the target.
 */
#include "designer/design_slot_table.h"

#include "runtime/control_type_code.h"

#include "core/dlg_file.h"

#include <QHash>

namespace {

// Inclusive at both ends: Range(5, 8) yields 5, 6, 7, 8, and a last below first yields an empty
// list.
QList<int> Range(int first, int last)
{
    QList<int> numbers;
    for (int n = first; n <= last; ++n)
        numbers.append(n);
    return numbers;
}

// Each row fills DesignSlots in declaration order: integers, strings, trailing, then Font, Image
// and Children. Flags left out stay false, so the group box row {…, true, false, true} keeps its
// font and children but no image.
const QHash<int, DesignSlots> &Table()
{
    // The slots each kind's control class keeps as design members; the designer
    // reads the same slots it writes.
    static const QHash<int, DesignSlots> table = {
        {CONTROL_STATIC, {Range(5, 8), Range(1, 5), Range(1, 4), true}},
        {CONTROL_GROUPBOX, {{5}, {1, 2}, {}, true, false, true}},
        {CONTROL_EDIT, {Range(5, 10), Range(1, 9), {1, 2}}},
        {CONTROL_RICHEDIT, {{5}, {1}, {1}}},
        {CONTROL_CHECKBOX, {Range(5, 7), Range(1, 5), {}, true}},
        {CONTROL_DROPDOWN, {{5, 6}, Range(1, 4), {1, 2}, true}},
        {CONTROL_DATETIME, {{5, 6}, {1, 2}, {1}}},
        {CONTROL_GRID, {Range(5, 10), Range(1, 33), Range(1, 6)}},
        {CONTROL_PICTURE, {{}, {1}, {2}}},
        {CONTROL_ATTACHMENT, {{}, {1}, {}}},
        {CONTROL_RADIO, {{5}, {1, 2, 3}, {}, true}},
        {CONTROL_BUTTON, {Range(5, 8), Range(1, 9), {}, true, true}},
        {CONTROL_TABCTRL, {{}, {1}, {}, false, false, true}},
        {CONTROL_TABPAGE, {{}, {1, 2}, {}, false, false, true}},
        {CONTROL_CHART, {Range(5, 11), Range(1, 8), {}}},
        {CONTROL_CHECKLIST, {{5}, {1, 2}, {}}},
        {CONTROL_TREE, {{}, Range(1, 13), {}}},
        {CONTROL_SELFLIST, {{}, {1, 2, 3}, {1, 2, 3}}},
        {CONTROL_MAP, {{}, Range(1, 4), {}}},
        {CONTROL_ICONBOARD, {Range(5, 9), Range(1, 14), {1}}},
        {CONTROL_HTML, {{}, {1, 2, 3}, {1}}},
    };
    return table;
}

} // namespace

const DesignSlots &DesignSlotsOf(int kind)
{
    // Returned by reference for kinds without a row, so it has to outlive every caller. As a
    // function-local static it has empty lists and all three flags false.
    static const DesignSlots none;
    const auto found = Table().constFind(kind);
    return found == Table().constEnd() ? none : *found;
}

void CopyDesignSlots(int kind, const CDlgFile &from, CDlgFile &to)
{
    auto &source = const_cast<CDlgFile &>(from);
    const DesignSlots &kept = DesignSlotsOf(kind);
    // Only the listed slots are copied. Any slot missing from the kind's row keeps whatever `to`
    // already held, and child records are never touched here.
    for (int n : kept.Integers)
        to.Integer(n) = source.Integer(n);
    for (int n : kept.Strings)
        to.String(n) = source.String(n);
    for (int n : kept.Trailing)
        to.Trailing(n) = source.Trailing(n);
    if (kept.Font)
        CopyFontAndColor(from.Font, to.Font);
    if (kept.Image)
        to.Data1 = from.Data1;
}
