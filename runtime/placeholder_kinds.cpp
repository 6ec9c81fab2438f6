#include "runtime/placeholder_kinds.h"

#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"
#include "runtime/panel_host.h"
#include "runtime/placeholder_control.h"
#include "runtime/placeholder_grid.h"
#include "runtime/placeholder_tab_ctrl.h"

#include "core/icon_file.h"

namespace {

// The kinds whose design font the control takes.
bool TakesFont(int kind)
{
    return kind == CONTROL_STATIC || kind == CONTROL_GROUPBOX || kind == CONTROL_CHECKBOX
           || kind == CONTROL_DROPDOWN || kind == CONTROL_RADIO;
}

QWidget *BuildPlain(const CDlgFile &record, const ControlSite &site)
{
    auto *control = new PlaceholderControl(record, site.Parent);
    if (TakesFont(record.ControlKind))
        control->SetFontAndColor(record.Font);
    control->CreateRuntimeWindow(site.Rect, site.Parent);
    return control;
}

QWidget *BuildGroupBox(const CDlgFile &record, const ControlSite &site)
{
    auto *box = new PlaceholderControl(record, site.Parent);
    box->SetFontAndColor(record.Font);
    // Children are created only once the box has a window; without a parent the box is returned
    // empty.
    if (box->CreateRuntimeWindow(site.Rect, site.Parent))
        site.CreateChildren(record.Children, box, box->ChildControls());
    return box;
}

QWidget *BuildButton(const CDlgFile &record, const ControlSite &site)
{
    auto *button = new PlaceholderControl(record, site.Parent);
    // The button's picture is read from the design's bytes in memory.
    if (button->CreateRuntimeWindow(site.Rect, site.Parent) && record.Data1Length() > 0)
        button->SetIcon(LoadIconFile(record.Data1));
    return button;
}

QWidget *BuildTabCtrl(const CDlgFile &record, const ControlSite &site)
{
    auto *tabs = new PlaceholderTabCtrl(record, site.Parent);
    // Without a parent window AddPage would return null for every page, so the control is returned
    // with no pages.
    if (!tabs->CreateRuntimeWindow(site.Rect, site.Parent))
        return tabs;
    for (qsizetype i = 0; i < record.Children.GetSize(); ++i) {
        const CDlgFile *pageRecord = record.Child(i);
        if (!pageRecord)
            continue;
        // Pages are not registered; their controls are, in the page's own list.
        if (PlaceholderControl *page = tabs->AddPage(*pageRecord))
            site.CreateChildren(pageRecord->Children, page, page->ChildControls());
    }
    // Pages are laid out once all exist, then the active page is set again: active starts at -1,
    // which SetActivePage turns into 0, so the first page shows after building, or none when there
    // are no pages.
    tabs->RecalcLayout();
    tabs->SetActivePage(tabs->GetActivePage());
    return tabs;
}

QWidget *BuildGrid(const CDlgFile &record, const ControlSite &site)
{
    auto *grid = new PlaceholderGrid(record, site.Parent);
    // The opener's rights win over the design's.
    grid->ReadOnly = site.Host.OpenerReadOnly ? 1 : DesignE(record, 0);
    grid->NoAdd = site.Host.OpenerNoAdd ? 1 : DesignE(record, 1);
    grid->NoDelete = site.Host.OpenerNoDelete ? 1 : DesignE(record, 2);
    grid->NodeID = site.Host.NodeID;
    grid->ParameterText = site.Host.ParameterText;
    grid->CreateRuntimeWindow(site.Rect, site.Parent);
    return grid;
}

} // namespace

void RegisterPlaceholderKinds(const std::function<void(int kind, ControlBuilder builder)> &add)
{
    for (int kind : {CONTROL_STATIC, CONTROL_EDIT, CONTROL_RICHEDIT, CONTROL_CHECKBOX, CONTROL_DROPDOWN,
                     CONTROL_DATETIME, CONTROL_PICTURE, CONTROL_ATTACHMENT, CONTROL_RADIO, CONTROL_CHART,
                     CONTROL_CHECKLIST, CONTROL_TREE, CONTROL_SELFLIST, CONTROL_MAP, CONTROL_ICONBOARD,
                     CONTROL_HTML})
        add(kind, BuildPlain);
    add(CONTROL_GROUPBOX, BuildGroupBox);
    add(CONTROL_BUTTON, BuildButton);
    add(CONTROL_TABCTRL, BuildTabCtrl);
    add(CONTROL_GRID, BuildGrid);
}
