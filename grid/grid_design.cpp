/*
 * Copies a grid's design record into a CGridCtrl and back, driven by three tables of member
 * pointers so that reading and writing walk the same slots in the same order: strings 1 to 33,
 * integers 5 to 10 and trailing integers 1 to 6. Two of those strings also carry numbers,
 * ParamSource and DisplayMode, which are parsed on read and rewritten on write only when they
 * changed. BuildGridControl reads the design into a new grid, lets the hosting panel's opener
 * rights, node and parameter text override it, and then creates the widget. RegisterGridControl
 * installs that builder for the grid's control kind.
 */
#include "grid/grid_design.h"

#include "grid/advance_filter_door.h"
#include "grid/grid_ctrl.h"

#include "runtime/control_factory.h"
#include "runtime/control_type_code.h"
#include "runtime/panel_host.h"

#include "core/dlg_file.h"

#include <array>
#include <utility>

namespace {

// The grid's strings in the order of the record's strings 1 to 33.
std::array<QString CGridCtrl::*, 33> StringSlots()
{
    // Entry i stands for record string i + 1, so this order is the record's layout. Inserting or
    // swapping an entry shifts every later string on both read and write.
    return {&CGridCtrl::ControlName,         &CGridCtrl::SQLText,             &CGridCtrl::DataList,
            &CGridCtrl::DataKeyField,        &CGridCtrl::AutoField,           &CGridCtrl::AutoFieldRegulation,
            &CGridCtrl::SumField,            &CGridCtrl::AvgField,            &CGridCtrl::RelationRegulation,
            &CGridCtrl::DataShowDlgName,     &CGridCtrl::ParWndID,            &CGridCtrl::RecordCountName,
            &CGridCtrl::RecordPageName,      &CGridCtrl::CurPageName,         &CGridCtrl::MastDataName,
            &CGridCtrl::CompareField,        &CGridCtrl::TitleField,          &CGridCtrl::CompareRegulation,
            &CGridCtrl::SqlVerify,           &CGridCtrl::BeforeDelTip,        &CGridCtrl::AfterDelSuccessTip,
            &CGridCtrl::AfterDelLossTip,     &CGridCtrl::AfterAddSuccessTip,  &CGridCtrl::AfterAddLostTip,
            &CGridCtrl::AfterEditSuccessTip, &CGridCtrl::AfterEditLostTip,    &CGridCtrl::ShowFormat,
            &CGridCtrl::AddDlgName,          &CGridCtrl::DesignString29,      &CGridCtrl::DesignString30,
            &CGridCtrl::DataLookDlgName,     &CGridCtrl::FixColOprateString,  &CGridCtrl::MessageQueue};
}

// Integers 5 to 10 of the record.
std::array<int CGridCtrl::*, 6> IntegerSlots()
{
    // Entry i stands for record integer i + 5. Integers 1 to 4 are never touched here.
    return {&CGridCtrl::PageRecordCount, &CGridCtrl::RefreshInterval, &CGridCtrl::LinkMode,
            &CGridCtrl::GridType,        &CGridCtrl::RefreshMode, &CGridCtrl::AllowDeleteKey};
}

// The trailing integers T1 to T6.
std::array<int CGridCtrl::*, 6> TrailingSlots()
{
    // Entry i stands for trailing integer i + 1.
    return {&CGridCtrl::ROnly,                 &CGridCtrl::NoAdd,   &CGridCtrl::NoDelete,
            &CGridCtrl::LevelRelationDealWith, &CGridCtrl::IsLevel, &CGridCtrl::IsUniteSave};
}

// The strings that keep ParamSource and DisplayMode: their numbers, empty for 0.
constexpr int kParamSourceSlot = 29;
// These are the positions of DesignString29 and DesignString30 in StringSlots.
constexpr int kDisplayModeSlot = 30;

int NumberOf(const QString &stored)
{
    // Blanks around the number are dropped before parsing. Empty or non-numeric text gives 0,
    // because QString::toInt reports a failure as 0.
    return stored.trimmed().toInt();
}

// The text is rewritten only when the value changed, so that an unchanged design
// keeps its bytes.
void WriteNumber(CDlgFile &record, int slot, const QString &stored, int value)
{
    // Example: a stored " 3 " with value 3 stays as it is, and so does an empty string with value
    // 0. Value 2 writes "2", and value 0 over a stored "5" writes an empty string.
    if (NumberOf(stored) != value)
        record.String(slot) = value == 0 ? QString() : QString::number(value);
}

} // namespace

void ReadGridDesign(const CDlgFile &record, CGridCtrl &grid)
{
    auto &source = const_cast<CDlgFile &>(record);
    const auto strings = StringSlots();
    for (size_t i = 0; i < strings.size(); ++i)
        grid.*strings[i] = source.String(int(i) + 1);
    const auto integers = IntegerSlots();
    for (size_t i = 0; i < integers.size(); ++i)
        grid.*integers[i] = source.Integer(int(i) + 5);
    const auto trailing = TrailingSlots();
    for (size_t i = 0; i < trailing.size(); ++i)
        grid.*trailing[i] = source.Trailing(int(i) + 1);
    // Parsed only after the string loop has filled both design strings.
    grid.ParamSource = NumberOf(grid.DesignString29);
    grid.DisplayMode = NumberOf(grid.DesignString30);
}

void WriteGridDesign(const CGridCtrl &grid, CDlgFile &record)
{
    const auto strings = StringSlots();
    for (size_t i = 0; i < strings.size(); ++i)
        record.String(int(i) + 1) = grid.*strings[i];
    const auto integers = IntegerSlots();
    for (size_t i = 0; i < integers.size(); ++i)
        record.Integer(int(i) + 5) = grid.*integers[i];
    const auto trailing = TrailingSlots();
    for (size_t i = 0; i < trailing.size(); ++i)
        record.Trailing(int(i) + 1) = grid.*trailing[i];
    // Runs after the string loop, which has just copied DesignString29 into slot 29. Only a
    // changed ParamSource overwrites that copy, so the loop has to come first.
    WriteNumber(record, kParamSourceSlot, grid.DesignString29, grid.ParamSource);
    WriteNumber(record, kDisplayModeSlot, grid.DesignString30, grid.DisplayMode);
}

QWidget *BuildGridControl(const CDlgFile &record, const ControlSite &site)
{
    // Created with an empty rectangle; the real geometry comes from site.Rect in
    // CreateFromDefinition.
    auto *grid = new CGridCtrl(0, 0, 0, 0, site.Parent);
    ReadGridDesign(record, *grid);
    // The opener's flags can only set a right to 1 and never clear one the design set, so the
    // stricter of the two applies.
    if (site.Host.OpenerReadOnly)
        grid->ROnly = 1;
    if (site.Host.OpenerNoAdd)
        grid->NoAdd = 1;
    if (site.Host.OpenerNoDelete)
        grid->NoDelete = 1;
    grid->NodeID = site.Host.NodeID;
    grid->ParameterText = site.Host.ParameterText;
    // Called after every field is set, so the control is created from the final design, rights,
    // node and parameter text.
    grid->CreateFromDefinition(site.Parent, site.Rect);
    return grid;
}

void RegisterGridControl()
{
    RegisterControlKind(CONTROL_GRID, BuildGridControl);
    ConnectAdvanceFilterDoor();
}
