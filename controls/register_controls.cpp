/*
 * Fills the panel engine's table of control kinds with one builder per kind, then installs the
 * runner for the controls' configured messages and the maker of the input-assist window. Most
 * kinds use the generic BuildControl template with the control class as its argument. The group
 * box has its own builder here, because its child controls can only be made once the box's window
 * exists.
 */
#include "controls/word_shift.h"
#include "runtime/input_assist_window.h"
#include "controls/register_controls.h"

#include "controls/chart_view.h"
#include "controls/check_button.h"
#include "controls/check_list_box_ch.h"
#include "controls/control_builder.h"
#include "controls/cool_tab_ctrl.h"
#include "controls/date_time_ctrl_ch.h"
#include "controls/dt_html_view.h"
#include "controls/edit_ch.h"
#include "controls/group_box.h"
#include "controls/icon_view.h"
#include "controls/list_box_ch.h"
#include "controls/object_html.h"
#include "controls/ole_container.h"
#include "controls/picture_ch.h"
#include "controls/radio_btn.h"
#include "controls/rich_edit_ch.h"
#include "controls/self_list_ctrl.h"
#include "controls/static_ch.h"
#include "controls/tree_ctrl_ch.h"
#include "controls/wb_button.h"
#include "runtime/control_type_code.h"
#include "runtime/panel_steps.h"
#include "controls/message_queue.h"

namespace {

// A group box holds the controls of its child records, created inside it once its
// own window exists.
QWidget *BuildGroupBox(const CDlgFile &record, const ControlSite &site)
{
    // The box is returned even when CreateRuntimeWindow fails, which happens only when the site
    // has no parent; its child records are then never built.
    auto *box = new CGroupBox(site.Parent);
    box->ReadDesign(record);
    // Children come after the box has its id, geometry and parent, because they are created inside
    // its window.
    if (box->CreateRuntimeWindow(site.Rect, site.Parent, NextControlId(site)))
        site.CreateChildren(record.Children, box, box->ChildControls());
    return box;
}

} // namespace

void RegisterControls()
{
    // The controls' configured messages run in the panel engine.
    SetMessageQueueRunner(SendControlMessages);
    // Tab control, button, tree and icon board also have their own builders; each remaining kind
    // goes through BuildControl.
    RegisterControlKind(CONTROL_GROUPBOX, BuildGroupBox);
    RegisterControlKind(CONTROL_EDIT, BuildControl<CEditCh>);
    RegisterControlKind(CONTROL_CHECKBOX, BuildControl<CCheckButton>);
    RegisterControlKind(CONTROL_DATETIME, BuildControl<CDateTimeCtrlCh>);
    RegisterControlKind(CONTROL_TABCTRL, BuildCoolTabCtrl);
    RegisterControlKind(CONTROL_DROPDOWN, BuildControl<CListBoxCh>);
    RegisterControlKind(CONTROL_STATIC, BuildControl<CStaticCh>);
    RegisterControlKind(CONTROL_RADIO, BuildControl<CRadioBtn>);
    RegisterControlKind(CONTROL_RICHEDIT, BuildControl<CRichEditCh>);
    RegisterControlKind(CONTROL_CHECKLIST, BuildControl<CCheckListBoxCh>);
    RegisterControlKind(CONTROL_BUTTON, BuildWBButton);
    RegisterControlKind(CONTROL_TREE, BuildTreeCtrl);
    RegisterControlKind(CONTROL_SELFLIST, BuildControl<CSelfListCtrl>);
    RegisterControlKind(CONTROL_PICTURE, BuildControl<CPictureCh>);
    RegisterControlKind(CONTROL_ATTACHMENT, BuildControl<COleContainer>);
    RegisterControlKind(CONTROL_HTML, BuildControl<CObjectHtml>);
    RegisterControlKind(CONTROL_CHART, BuildControl<CChartView>);
    RegisterControlKind(CONTROL_MAP, BuildControl<CDTHtmlView>);
    RegisterControlKind(CONTROL_ICONBOARD, BuildIconView);
    // Each host the engine hands over gets a new CWordShift with that host as its Qt parent.
    SetInputAssistMaker([](QWidget *host) -> QWidget * { return new CWordShift(host); });
}
