/*
 * Holds the single process-wide table from control kind to builder. On first use it is filled with
 * the placeholder builders, keeping only kinds that panels create at run time. RegisterControlKind
 * later overwrites entries and FindControlKind reads them. IsRuntimeControlKind is the one gate
 * for the initial fill, for registration and for lookup.
 */
#include "runtime/control_factory.h"

#include "runtime/control_type_code.h"
#include "runtime/panel_host.h"
#include "runtime/placeholder_kinds.h"

#include <QHash>

namespace {

// Used on the user-interface thread only.
QHash<int, ControlBuilder> &builders()
{
    // A function-local static, built once on the first call, so registration and lookup always see
    // the filled table.
    static QHash<int, ControlBuilder> table = [] {
        QHash<int, ControlBuilder> initial;
        RegisterPlaceholderKinds([&initial](int kind, ControlBuilder builder) {
            if (IsRuntimeControlKind(kind))
                initial.insert(kind, std::move(builder));
        });
        return initial;
    }();
    return table;
}

} // namespace

void ControlSite::CreateChildren(const CObArray &children, QWidget *parent, KeyValueArray &list) const
{
    Host.CreateControls(children, parent, list, Scale.inner());
}

bool IsRuntimeControlKind(int kind)
{
    switch (kind) {
    case CONTROL_PANEL:
    case CONTROL_TABPAGE:
    case CONTROL_FORM:
        return false;
    default:
        // Any other kind counts only if it has a class name, so codes outside the class table are
        // refused.
        return !ControlClassName(kind).isEmpty();
    }
}

bool RegisterControlKind(int kind, ControlBuilder builder)
{
    if (!IsRuntimeControlKind(kind) || !builder)
        return false;
    builders().insert(kind, std::move(builder));
    return true;
}

ControlBuilder FindControlKind(int kind)
{
    if (!IsRuntimeControlKind(kind))
        return ControlBuilder();
    return builders().value(kind);
}
