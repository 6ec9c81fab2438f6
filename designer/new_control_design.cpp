#include "designer/new_control_design.h"

#include "designer/properties/check_properties.h"
#include "designer/properties/date_map_property.h"
#include "designer/properties/edit_property.h"
#include "designer/properties/select_property.h"
#include "designer/properties/simple_properties.h"

#include "controls/check_button.h"
#include "controls/date_time_ctrl_ch.h"
#include "controls/edit_ch.h"
#include "controls/list_box_ch.h"
#include "controls/rich_edit_ch.h"
#include "grid/grid_ctrl.h"
#include "grid/grid_design.h"
#include "runtime/control_type_code.h"

#include "core/dlg_file.h"

namespace {

// The slots of a default-made control of class C, written as its property
// dialog writes them, with the tab index its class starts with (integer 5).
template <class C, class Write>
void SeedFrom(CDlgFile &record, Write write, int tabIndex)
{
    const C control;
    write(control, record);
    record.Integer(5) = tabIndex;
}

} // namespace

void SeedNewControlDesign(CDlgFile &record)
{
    const QString name = record.Name;
    switch (record.ControlKind) {
    case CONTROL_EDIT:
        SeedFrom<CEditCh>(record, &WriteEditDesign, CEditCh().tabindex);
        break;
    case CONTROL_RICHEDIT:
        SeedFrom<CRichEditCh>(record, &WriteRichEditDesign, CRichEditCh().EnterTarget);
        break;
    case CONTROL_DROPDOWN:
        SeedFrom<CListBoxCh>(record, &WriteDropDownDesign, CListBoxCh().tabindex);
        break;
    case CONTROL_DATETIME:
        SeedFrom<CDateTimeCtrlCh>(record, &WriteDateTimeDesign, CDateTimeCtrlCh().tabindex);
        break;
    case CONTROL_CHECKBOX:
        SeedFrom<CCheckButton>(record, &WriteCheckBoxDesign, CCheckButton().tabindex);
        break;
    case CONTROL_GRID: {
        const CGridCtrl grid;
        WriteGridDesign(grid, record);
        break;
    }
    default:
        return;
    }
    // The writers take the default control's (empty) name.
    record.Name = name;
}
