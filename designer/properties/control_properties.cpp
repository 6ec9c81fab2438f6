/*
 * Maps each control kind to the opener of its property dialog and runs that dialog for the
 * canvas's selected control. OnControlProperties finds the kind, skips kinds without properties,
 * calls the opener from kPropertyDialogs and reads its answer: -1 shows a not-available notice, 0
 * changes nothing, 1 marks the canvas modified. After a change, the reference texts are read
 * against the names the controls bore during the dialog. The edited control is then renamed to its
 * record's name, and the texts are written back.
 */
#include "designer/properties/control_properties.h"

#include "designer/dlg_view.h"
#include "designer/grid/grid_property_set.h"
#include "designer/properties/button_property.h"
#include "designer/properties/chart_property.h"
#include "designer/properties/check_properties.h"
#include "designer/properties/date_map_property.h"
#include "designer/properties/edit_property.h"
#include "designer/properties/icon_grid_property.h"
#include "designer/properties/list_ctrl_property.h"
#include "designer/properties/open_property_dialog.h"
#include "designer/properties/panel_property.h"
#include "designer/properties/radio_property.h"
#include "designer/properties/select_property.h"
#include "designer/properties/simple_properties.h"
#include "designer/properties/static_property.h"
#include "designer/properties/tab_ctrl_property.h"
#include "designer/properties/tree_property.h"

#include "controls/chart_view.h"
#include "controls/check_button.h"
#include "controls/check_list_box_ch.h"
#include "controls/edit_ch.h"
#include "controls/wb_button.h"
#include "runtime/control_type_code.h"

#include "core/dlg_file.h"
#include "shell/frame_dialogs.h"

#include <QDialog>

namespace {

int OpenButtonProperty(CDlgView &canvas, QWidget *control)
{
    // The icon bytes reach the record only when the dialog applied an icon; otherwise an empty
    // array is passed.
    return OpenPropertyDialog(canvas, control, &CButtonProperty::Button,
                              [](const CWBButton &button, CDlgFile &record, const CButtonProperty &dialog) {
                                  WriteButtonDesign(button, record, dialog.IconApplied ? dialog.IconBytes : QByteArray());
                              });
}

int OpenChartProperty(CDlgView &canvas, QWidget *control)
{
    auto *view = dynamic_cast<CChartView *>(control);
    if (!view)
        return -1;
    // The dialog edits a copy, so a dialog that is left changes neither the chart nor its record.
    ChartDesign chart = ChartDesign::FromChart(*view);
    CChartProperty dialog(&canvas);
    dialog.Chart = &chart;
    dialog.Canvas = &canvas;
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    chart.ToChart(*view);
    // A chart with no record is still updated on the canvas and still answers 1.
    if (CDlgFile *record = canvas.Designs.RecordOf(view))
        chart.ToRecord(*record);
    return 1;
}

int OpenCheckProperty(CDlgView &canvas, QWidget *control)
{
    return OpenPropertyDialog(canvas, control, &CCheckProperty::Check, &WriteCheckBoxDesign);
}

int OpenCheckListBoxProperty(CDlgView &canvas, QWidget *control)
{
    return OpenPropertyDialog(canvas, control, &CCheckListBoxProperty::List, &WriteCheckListDesign);
}

int OpenEditProperty(CDlgView &canvas, QWidget *control)
{
    auto *edit = dynamic_cast<CEditCh *>(control);
    if (!edit)
        return -1;
    CEditProperty dialog(&canvas);
    dialog.Edit = edit;
    dialog.Canvas = &canvas;
    // Held to see whether a test changed the statement while the dialog was open.
    const QString statement = edit->AssistSql;
    const bool applied = dialog.exec() == QDialog::Accepted;
    // "执行测试" may have stored a statement even when the dialog was left.
    if (CDlgFile *record = canvas.Designs.RecordOf(edit))
        WriteEditDesign(*edit, *record);
    // A dialog left after a test that changed AssistSql still answers 1, so the canvas is marked
    // modified.
    return applied || edit->AssistSql != statement ? 1 : 0;
}

struct PropertyDialogEntry {
    int Kind;
    PropertyDialogOpener Open;
};

// One line per control kind whose dialog is built.
constexpr PropertyDialogEntry kPropertyDialogs[] = {
    {CONTROL_PANEL, &OpenPanelProperty},
    {CONTROL_EDIT, &OpenEditProperty},
    {CONTROL_CHECKBOX, &OpenCheckProperty},
    {CONTROL_GRID, &OpenGridPropertySet},
    {CONTROL_BUTTON, &OpenButtonProperty},
    {CONTROL_CHART, &OpenChartProperty},
    {CONTROL_CHECKLIST, &OpenCheckListBoxProperty},
    {CONTROL_TREE, &OpenTreeProperty},
    {CONTROL_SELFLIST, &OpenListCtrlProperty},
    {CONTROL_ICONBOARD, &OpenIconGridProperty},
    {CONTROL_TABCTRL, &OpenTabCtrlProperty},
    {CONTROL_STATIC, &OpenStaticProperty},
    {CONTROL_DROPDOWN, &OpenSelectProperty},
    {CONTROL_DATETIME, &OpenDateTimeProperty},
    {CONTROL_MAP, &OpenDituProperty},
    {CONTROL_RADIO, &OpenRadioProperty},
    {CONTROL_GROUPBOX, &OpenGroupProperty},
    {CONTROL_HTML, &OpenHtmlProperty},
    {CONTROL_ATTACHMENT, &OpenOleProperty},
    {CONTROL_PICTURE, &OpenPictureProperty},
    {CONTROL_RICHEDIT, &OpenRichEditProperty},
};

} // namespace

PropertyDialogOpener FindPropertyDialog(int kind)
{
    // A kind that is not in the table gets null, which OnControlProperties treats like an answer
    // of -1.
    for (const PropertyDialogEntry &entry : kPropertyDialogs)
        if (entry.Kind == kind)
            return entry.Open;
    return nullptr;
}

bool KindWithoutProperties(int kind)
{
    // Any negative kind also counts as having no dialog.
    return kind == CONTROL_TABPAGE || (kind >= 16 && kind <= 19) || kind == CONTROL_FORM || kind < 0;
}

void CDlgView::OnControlProperties()
{
    QWidget *control = Selected;
    if (!control)
        return;
    const int kind = GetControlTypeCode(control);
    if (KindWithoutProperties(kind))
        return;
    const PropertyDialogOpener open = FindPropertyDialog(kind);
    // The texts as a placing tool may have left them are held before the dialog
    // shows them.
    References.ReadChanged(*this);
    // Read before the dialog, which may rename the panel; the resolver below matches this old
    // name.
    const QString panelName = Panel ? Panel->Name : QString();
    // A kind with no opener answers -1, as a control of the wrong class does.
    const int result = open ? open(*this, control) : -1;
    if (result < 0) {
        ShowNotAvailable(QStringLiteral("属性设置"));
        return;
    }
    if (result == 0)
        return;
    Modified = 1;
    // What the dialog wrote names controls as they were named while it was open
    // (the lists are renamed below): the dialog's own control by its old name,
    // or by the new one when no other control bore it.
    const CDlgFile *record = Designs.RecordOf(control);
    const QString renamed = control == Panel.data() ? Panel->Name : record ? record->Name : QString();
    // Names resolve in order: first the panel by its old name, then the controls list, which still
    // holds old names, and last the record's new name, which resolves to the edited control.
    References.ReadChanged(*this, [&](const QString &name) -> QWidget * {
        if (Panel && name == panelName)
            return Panel.data();
        for (const KeyValueItem &item : Controls)
            if (item.Value && item.Name == name)
                return item.Value.data();
        return name == renamed ? control : nullptr;
    });
    // A control without a record is not renamed.
    if (record)
        RenameControl(control, record->Name);
    // Every text now names each control by the name it bears.
    References.Write(*this);
    // The overlay repaints to show the changed control.
    overlay_->update();
}
