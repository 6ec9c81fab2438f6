#pragma once

#include "core/param_substitution.h"
#include "platform/window_types.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

// The command carried by WM_DATACHANGE and WM_SENDTOWND and stored as the type of a
// configured message. Codes without a caption in the designer's list are internal.
enum ControlCommandCode : int {
    CMD_ADD = 0,
    CMD_DELETE = 1,
    CMD_EDIT = 2,
    CMD_SAVE = 3,
    CMD_OK = 4,
    CMD_CANCEL = 5,
    CMD_PRINT = 6,
    CMD_PRINT_PREVIEW = 7,
    CMD_OPEN_WINDOW = 8,
    CMD_RELOAD = 9,
    CMD_SHOW = 10,
    CMD_HIDE = 11,
    CMD_ENABLE = 12,
    CMD_DISABLE = 13,
    CMD_APPEND_TEXT = 14,
    CMD_UPDATE_TEXT = 15,
    CMD_BACKSPACE = 16,
    CMD_CALC_BY_NAME = 17,
    CMD_CALC_BY_PARAM = 18,
    CMD_FUZZY_FILTER = 19,
    CMD_ADVANCED_FILTER = 20,
    CMD_GOTO_PAGE = 21,
    CMD_SET_VALUE = 22,
    CMD_PREVIOUS_PAGE = 23,
    CMD_NEXT_PAGE = 24,
    CMD_FIRST_PAGE = 25,
    CMD_LAST_PAGE = 26,
    CMD_GRID_27 = 27,
    CMD_COLLECT_VALUES = 28,
    CMD_DESCRIBE_DETAIL_GRID = 29,
    CMD_REPLACE_ITEMS = 30,
    CMD_GET_VALUE = 31,
    CMD_INPUT_ASSIST = 32,
    CMD_ATTACHMENT_34 = 34,
    CMD_CLEAR_NAMESAKES = 35,
    CMD_REFRESH_OPTIONS = 36,
    CMD_IMPORT_EXCEL = 37,
    CMD_EXPORT_EXCEL = 38,
    CMD_DESCRIBE_DATA_SOURCE = 39,
    CMD_VALIDATE = 40,
    CMD_ENTER_OR_TAB = 41,
    CMD_PRESS = 42,
    CMD_QUERY_SOURCE = 43,
    CMD_GRID_44 = 44,
    CMD_CLOSE = 45,
    CMD_SET_READ_ONLY = 46,
    CMD_SET_NO_ADD = 47,
    CMD_SET_NO_DELETE = 48,
    CMD_IS_ACTIVE_PAGE = 49,
    CMD_PAGE_SELECTED = 50,
    CMD_GRID_51 = 51,
    CMD_SAVE_ALL = 52,
    CMD_MASTER_DETAIL_SAVE = 53,
    CMD_DETAIL_SAVE_DOCUMENT = 54,
    CMD_SUM_COLUMNS = 55,
    CMD_SET_SELFLIST_ROW = 56,
    CMD_GRID_57 = 57,
    CMD_UNCHECK_CHILDREN = 58,
    CMD_UNCHECK = 59,
    CMD_CHILD_CLICKED = 60,
    CMD_CHECK_WHEN_MATCHES = 61,
    CMD_REBUILD_TREE = 62,
    CMD_CHECK_ALL = 63,
    CMD_CHECK_NONE = 64,
    CMD_TAKE_FOCUS = 65,
    CMD_MAP_LINE = 66,
    CMD_MAP_MARKER = 67,
    CMD_MAP_CLEAR_LINES = 68,
    CMD_MAP_CLEAR_MARKERS = 69,
    CMD_SEND_SMS = 70,
    CMD_MAP_SQL_MARKERS = 71,
    CMD_REBUILD_ICONS = 72,
    CMD_BULK_SMS = 73,
    CMD_RUN_HTML_FUNCTION = 74,
    CMD_UPDATE_URL = 75,
    CMD_GRID_76 = 76,
    CMD_EXPORT_WORD = 77,
    CMD_DATA_SOURCE = 78,
    CMD_ENCIPHERED_EXPORT = 79,
    CMD_ENCIPHERED_IMPORT = 80,
    CMD_SHOW_PICTURE_FILE = 81,
};

// The record of one command, built on the sender's stack and valid for one
// synchronous send. No receiver keeps it or its texts beyond its handler.
struct ControlCommandRecord {
    // The window that is to act: a control name or the host's own name; a sender may
    // write a name, ":" and a sub-address, which the delivering host splits off.
    QString target;
    // The sub-address inside the target (a grid column, for example).
    QString part;
    // The command's input text, and the answer of queries.
    QString value;
    // The object a command passes along or answers with (the asking control, the
    // input-assist window, the grid a chart is to draw from). Held by a guarded
    // reference instead of an integer, so an object that is gone reads as null.
    QPointer<QObject> param;
    // Set to 1 by the host or container that found the target and forwarded it.
    int delivered = 0;
    // Set to 1 by a receiver whose write (a save, a delete) did not take place: it
    // was refused by the user's rights, a check, a tip or the database. A list of
    // configured messages ends there (ListGoesOn), so that what follows (a new
    // record, closing the panel) does not drop what the user typed.
    int refused = 0;
    // The answer of code 31 (CMD_GET_VALUE) as the panel holds it, where the panel
    // that answered knows it: a value of the record as the database gave it (a
    // number with every digit its control rounds away, a date with the time its
    // control does not show), else the control's text. `value` is what the
    // control shows. AskNamedValue hands on this one.
    std::optional<HeldValue> held{};
    // Where a configured message left the "?" words of `value` to the receiver,
    // which fills them itself (ReceiverFillsWords: a fuzzy filter's condition, a
    // short message, a Word export's description): `value` is the parameter as
    // designed, and these are the values the sender has for its words and the
    // rules it fills by. Empty otherwise.
    ParamLookup senderValues{};
    ParamFillRules senderRules{};
};

// Whether a list of configured messages goes on after the item that sent `record`.
inline bool ListGoesOn(const ControlCommandRecord &record)
{
    return record.refused == 0;
}

// The record a WM_DATACHANGE or WM_SENDTOWND carries; null for the posted close.
inline ControlCommandRecord *CommandRecordOf(LPARAM lParam)
{
    return reinterpret_cast<ControlCommandRecord *>(lParam);
}

// WM_DATACHANGE to the window that is to act: 1 when it carried the command out.
LRESULT SendDataChange(const QObject *receiver, int code, ControlCommandRecord *record);

// WM_SENDTOWND to a container that is to deliver the command by name.
LRESULT SendToWnd(const QObject *container, int code, ControlCommandRecord *record);

// The value of the control `name` (a name, ":" and a part for a grid column) as
// the container answers code 31 for it: as the panel holds it where the panel
// knows it (ControlCommandRecord::held), so that a statement takes its exact
// engine form and a person the form the row shows; else the text the control
// answers. None when nobody answered.
std::optional<HeldValue> AskNamedValue(const QObject *container, const QString &name);

// The same for a record a container answered code 31 with.
std::optional<HeldValue> AnsweredValue(const ControlCommandRecord &record);

// A configured message (of a control, the panel, a button, a grid operation, an
// icon, a page or a tree node) sent through `container` (WM_SENDTOWND) from
// `sender`. One that no control or panel of the receiver's name took is said,
// once for each receiver name of the sender's panel, naming the receiver: the
// user pressed something and nothing happened. Nothing else changes.
LRESULT SendConfiguredMessage(const QObject *container, int code, ControlCommandRecord &record, QWidget *sender);
