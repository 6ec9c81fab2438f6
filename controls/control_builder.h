#pragma once

#include "runtime/control_factory.h"

#include "core/dlg_file.h"

// The id a control of the panel being built gets: its place in the order in
// which its host creates controls, so the design, not chance, decides it.
int NextControlId(const ControlSite &site);

// The control of one design record, as the kind table makes it: constructed in
// the site's parent, its design slots read, its window created. A control whose
// window could not be created is still returned (the host registers it).
template <class Control>
Control *MakeControl(const CDlgFile &record, const ControlSite &site)
{
    auto *control = new Control(site.Parent);
    control->ReadDesign(record);
    control->CreateRuntimeWindow(site.Rect, site.Parent, NextControlId(site));
    return control;
}

// MakeControl as a builder of the kind table.
template <class Control>
QWidget *BuildControl(const CDlgFile &record, const ControlSite &site)
{
    return MakeControl<Control>(record, site);
}
