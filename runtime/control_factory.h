#pragma once

#include "rights/key_value_item.h"
#include "runtime/panel_geometry.h"

#include <QRect>

#include <functional>

class CDlgFile;
class CObArray;
class PanelHost;
class QWidget;

// Where the control of one design record is being made.
struct ControlSite {
    PanelHost &Host;
    // The window the control goes into: the host, a group box or a tab page.
    QWidget *Parent;
    // The control's rectangle in its parent, already placed and scaled.
    QRect Rect;
    // The host's scale, for the children of a container.
    PanelScale Scale;

    // Makes the controls of a container's child records inside `parent`, registered in
    // the host's registry and in the container's own `list`.
    void CreateChildren(const CObArray &children, QWidget *parent, KeyValueArray &list) const;
};

// Makes the control of a design record: constructs it inside site.Parent (which owns
// it from then on), copies the design fields it takes and creates its window at
// site.Rect. A control whose window could not be created is still returned, and is
// registered; nullptr means the record makes no control at all.
using ControlBuilder = std::function<QWidget *(const CDlgFile &record, const ControlSite &site)>;

// The one table of control kinds. Every kind that panels create at run time has a
// builder; until a kind's own control class registers, a placeholder that shows the
// kind and the name stands in for it. Registering a kind again replaces its builder.
// Kinds that are never created at run time (0 panel, 14 tab page, 16 to 19 designer
// tools, 23 embedded form, codes outside the table) are refused: false.
bool RegisterControlKind(int kind, ControlBuilder builder);

// The builder of a kind; empty for kinds that are never created at run time.
ControlBuilder FindControlKind(int kind);

// Whether panels create controls of this kind.
bool IsRuntimeControlKind(int kind);
