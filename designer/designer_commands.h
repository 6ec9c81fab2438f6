#pragma once

#include <QList>
#include <QString>

// The commands of the designer's two toolbars.
enum DesignerCommandId : int {
    ID_TOOL_STATIC = 32786,
    ID_TOOL_RADIO = 32804,
    ID_TOOL_GROUPBOX = 32803,
    ID_TOOL_EDIT = 32787,
    ID_TOOL_RICHEDIT = 32788,
    ID_TOOL_CHECKBOX = 32789,
    ID_TOOL_DROPDOWN = 32790,
    ID_TOOL_DATETIME = 32791,
    ID_TOOL_GRID = 32792,
    ID_TOOL_PICTURE = 32793,
    ID_TOOL_ATTACHMENT = 32794,
    ID_TOOL_BUTTON = 32795,
    ID_TOOL_TABCTRL = 32796,
    ID_TOOL_CHART = 32821,
    ID_TOOL_CHECKLIST = 32885,
    ID_TOOL_TREE = 32895,
    ID_TOOL_MAP = 32910,
    ID_TOOL_ICONBOARD = 32920,
    ID_TOOL_HTML = 32933,
    ID_TOOL_SELFLIST = 32896, // no toolbar button

    ID_ALIGN_LEFT = 32805,
    ID_ALIGN_RIGHT = 32806,
    ID_ALIGN_TOP = 32807,
    ID_ALIGN_BOTTOM = 32808,
    ID_SPACE_HORIZONTALLY = 32809,
    ID_SPACE_VERTICALLY = 32810,
    ID_SAME_WIDTH = 32811,
    ID_SAME_HEIGHT = 32812,
    ID_SAME_SIZE = 32813,
    ID_CHAIN_IN_ORDER = 32836,
    ID_CONTROL_PROPERTIES = 32820,
    ID_TOOL_RECORD_COUNT = 32873,
    ID_TOOL_SUM_AVERAGE = 32874,
    ID_TOOL_OK_CANCEL = 32875,
    ID_TOOL_FIELD_IMPORT = 32797,
    ID_CONVERT_CONTROL = 32798,
    ID_SET_TAB_ORDER = 32799,
    ID_DELETE_SELECTED = 32800,
    ID_DELETE_ALL = 32801,
    ID_SAVE_DESIGN = 32802,
};

// Toolbar resources.
enum : int { IDR_CONTROL_TOOLBAR = 177, IDR_LAYOUT_TOOLBAR = 190 };

// One command: its id, its tooltip (the string table's text) and the tool it arms
// (a control kind, or 16 to 19 for the combination tools), -1 for none. An id of 0
// is a separator.
struct DesignerCommand {
    int Id = 0;
    QString Tooltip;
    int Tool = -1;
};

// The buttons of the control toolbar (32 x 31) and of the layout toolbar (32 x 32),
// in order.
const QList<DesignerCommand> &ControlToolbarCommands();
const QList<DesignerCommand> &LayoutToolbarCommands();

// Any command of the designer, also the one without a button; null for other ids.
const DesignerCommand *FindDesignerCommand(int id);
// The command that arms a tool; null for other numbers.
const DesignerCommand *FindToolCommand(int tool);
