#include "designer/designed_controls.h"

#include "designer/designed_panel.h"

#include "controls/group_box.h"
#include "controls/tab_ctrl_template.h"
#include "runtime/control_type_code.h"
#include "runtime/panel_geometry.h"
#include "runtime/placeholder_control.h"

#include "core/dlg_file.h"

DesignedControls::DesignedControls() = default;
DesignedControls::~DesignedControls() = default;

void DesignedControls::Add(QWidget *control, std::unique_ptr<CDlgFile> design, bool keepsChildren)
{
    // operator[] creates the entry when it is missing. Adding the same control again replaces its
    // record and flag, and the previous record is released.
    DesignedControl &entry = controls_[control];
    entry.Control = control;
    entry.Design = std::move(design);
    entry.KeepsChildren = keepsChildren;
}

const DesignedControl *DesignedControls::Find(const QWidget *control) const
{
    const auto found = controls_.find(control);
    // The QPointer turns null once the widget is destroyed, so a stale key whose address a new
    // widget now occupies does not match.
    if (found == controls_.end() || found->second.Control != control)
        return nullptr;
    return &found->second;
}

CDlgFile *DesignedControls::RecordOf(const QWidget *control)
{
    const auto found = controls_.find(control);
    if (found == controls_.end() || found->second.Control != control)
        return nullptr;
    return found->second.Design.get();
}

KeyValueArray &DesignedControls::ListOf(QWidget *container)
{
    // The panel is checked first, by identity. A null container skips this test and, like any
    // window of an unrecognised class, gets a list kept in lists_, created empty on first use.
    if (container && container == panel_.data())
        return panel_->TopControls;
    if (auto *box = dynamic_cast<CGroupBox *>(container))
        return box->ChildControls();
    if (auto *placeholder = dynamic_cast<PlaceholderControl *>(container))
        return placeholder->ChildControls();
    if (auto *page = dynamic_cast<CTabCtrlTemplate *>(container))
        return page->PageControls;
    return lists_[container];
}

void DesignedControls::Clear()
{
    controls_.clear();
    lists_.clear();
}

namespace {

// A drop-down stand-in's window reaches over its list (four times its designed
// height); the real drop-down is made that high too but closes itself to its
// designed height at once.
bool ReachesOverItsList(const QWidget *control)
{
    return GetControlTypeCode(control) == CONTROL_DROPDOWN && dynamic_cast<const PlaceholderControl *>(control);
}

} // namespace

QRect DesignedRect(const QWidget *control)
{
    QRect rect = control->geometry();
    if (ReachesOverItsList(control))
        rect.setHeight(rect.height() / 4);
    return rect;
}

QRect WindowRectOf(int kind, const QRect &rect)
{
    return kind == CONTROL_DROPDOWN ? DropDownRect(rect) : rect;
}

void PlaceDesigned(QWidget *control, const QRect &rect)
{
    control->setGeometry(ReachesOverItsList(control) ? DropDownRect(rect) : rect);
}
