/*
 * Keeps one constant table that pairs each control-command code with its caption and with the
 * receiver kinds it is listed for. Every lookup scans that table in order. IsCommandOffered first
 * requires the receiver kind to be listed, then drops the exceptions of each editor: the button
 * editor leaves out what only the control editor has, and the control editor leaves out what only
 * buttons offer. OfferedCommands runs each table entry through IsCommandOffered, so its result
 * follows table order. Nothing but the constant table is shared.
 */
#include "runtime/control_command_names.h"

#include "runtime/control_command.h"
#include "runtime/control_type_code.h"

namespace {

struct CommandEntry {
    int code;
    const char16_t *name;
    // The receiver kinds either editor may offer the code for; an empty list keeps the caption but
    // makes IsCommandOffered false for every receiver.
    QList<int> offeredFor;
};

constexpr int kPanel = CONTROL_PANEL;
constexpr int kGrid = CONTROL_GRID;

// Show, hide, enable and disable are offered for every kind but the panel, the tab
// page and the embedded form.
#define EVERY_CONTROL                                                                                              \
    {CONTROL_STATIC, CONTROL_GROUPBOX, CONTROL_EDIT, CONTROL_RICHEDIT, CONTROL_CHECKBOX, CONTROL_DROPDOWN,          \
     CONTROL_DATETIME, CONTROL_GRID, CONTROL_PICTURE, CONTROL_ATTACHMENT, CONTROL_RADIO, CONTROL_BUTTON,            \
     CONTROL_TABCTRL, CONTROL_CHART, CONTROL_CHECKLIST, CONTROL_TREE, CONTROL_SELFLIST, CONTROL_MAP,               \
     CONTROL_ICONBOARD, CONTROL_HTML}
#define TEXT_CONTROLS {CONTROL_EDIT, CONTROL_RICHEDIT, CONTROL_DROPDOWN}
#define PAGING_CONTROLS {kGrid, CONTROL_CHART}

// Codes with a caption, and the receivers either editor offers them for.
const CommandEntry kCommands[] = {
    {CMD_ADD, u"增加", {kPanel, kGrid, CONTROL_SELFLIST}},
    {CMD_DELETE, u"删除", {kPanel, kGrid, CONTROL_SELFLIST}},
    {CMD_EDIT, u"编辑", {kGrid}},
    {CMD_SAVE, u"保存", {kPanel}},
    {CMD_OK, u"确定", {kPanel}},
    {CMD_CANCEL, u"取消", {kPanel}},
    {CMD_PRINT, u"打印", {kPanel}},
    {CMD_PRINT_PREVIEW, u"打印预览", {kPanel}},
    {CMD_OPEN_WINDOW, u"打开窗口", {kPanel}},
    {CMD_RELOAD, u"刷新数据",
     {kPanel, CONTROL_STATIC, CONTROL_DROPDOWN, kGrid, CONTROL_CHART, CONTROL_CHECKLIST, CONTROL_ICONBOARD}},
    {CMD_SHOW, u"显示控件", EVERY_CONTROL},
    {CMD_HIDE, u"隐藏控件", EVERY_CONTROL},
    {CMD_ENABLE, u"控件有效", EVERY_CONTROL},
    {CMD_DISABLE, u"控件失效", EVERY_CONTROL},
    {CMD_APPEND_TEXT, u"追加字符", TEXT_CONTROLS},
    {CMD_UPDATE_TEXT, u"更新字符", TEXT_CONTROLS},
    {CMD_BACKSPACE, u"退格", TEXT_CONTROLS},
    {CMD_CALC_BY_NAME, u"按名称计算", {kPanel}},
    {CMD_CALC_BY_PARAM, u"按参数计算", {kPanel}},
    {CMD_FUZZY_FILTER, u"模糊筛选", {kPanel, kGrid, CONTROL_ICONBOARD}},
    {CMD_ADVANCED_FILTER, u"高级筛选", {kGrid, CONTROL_ICONBOARD}},
    {CMD_GOTO_PAGE, u"指定翻页", PAGING_CONTROLS},
    {CMD_SET_VALUE, u"给控件值",
     {CONTROL_STATIC, CONTROL_GROUPBOX, CONTROL_EDIT, CONTROL_RICHEDIT, CONTROL_CHECKBOX, CONTROL_DATETIME,
      CONTROL_RADIO, CONTROL_CHECKLIST, CONTROL_SELFLIST}},
    {CMD_PREVIOUS_PAGE, u"向上翻页", PAGING_CONTROLS},
    {CMD_NEXT_PAGE, u"向下翻页", PAGING_CONTROLS},
    {CMD_FIRST_PAGE, u"首页", PAGING_CONTROLS},
    {CMD_LAST_PAGE, u"尾页", PAGING_CONTROLS},
    {CMD_INPUT_ASSIST, u"辅助录入", {CONTROL_EDIT}},
    {CMD_REFRESH_OPTIONS, u"刷新下拉选项", {}}, // a caption that no list offers
    {CMD_IMPORT_EXCEL, u"导入EXCEL", {kGrid}},
    {CMD_EXPORT_EXCEL, u"导出EXCEL", {kGrid}},
    {CMD_SAVE_ALL, u"统一保存", {kGrid}},
    {CMD_MASTER_DETAIL_SAVE, u"主从保存", {kPanel}},
    {CMD_SUM_COLUMNS, u"合计前台列并赋值", {kGrid}},
    {CMD_SET_SELFLIST_ROW, u"为SelfListCtrl焦点行赋值", {CONTROL_SELFLIST}},
    {CMD_UNCHECK_CHILDREN, u"子控件非选", {CONTROL_GROUPBOX}},
    {CMD_REBUILD_TREE, u"重建树", {CONTROL_TREE}},
    {CMD_CHECK_ALL, u"全选", {CONTROL_CHECKLIST}},
    {CMD_CHECK_NONE, u"全不选", {CONTROL_CHECKLIST}},
    {CMD_TAKE_FOCUS, u"获得焦点", {CONTROL_EDIT}},
    {CMD_MAP_LINE, u"地图连线", {CONTROL_MAP}},
    {CMD_MAP_MARKER, u"参数标记", {CONTROL_MAP}},
    {CMD_MAP_CLEAR_LINES, u"清除连线", {CONTROL_MAP}},
    {CMD_MAP_CLEAR_MARKERS, u"清除标记", {CONTROL_MAP}},
    {CMD_SEND_SMS, u"发送短信", {kPanel}},
    {CMD_MAP_SQL_MARKERS, u"SQL标记", {CONTROL_MAP}},
    {CMD_REBUILD_ICONS, u"重建图形", {CONTROL_ICONBOARD}},
    {CMD_BULK_SMS, u"群发短信", {kGrid}},
    {CMD_RUN_HTML_FUNCTION, u"执行HTML函数", {CONTROL_HTML}},
    {CMD_UPDATE_URL, u"更新URL", {CONTROL_HTML}},
    {CMD_EXPORT_WORD, u"导出Word", {kPanel}},
    {CMD_ENCIPHERED_EXPORT, u"加密导出", {kPanel}},
    {CMD_ENCIPHERED_IMPORT, u"导入加密文件", {kPanel}},
};

#undef EVERY_CONTROL
#undef TEXT_CONTROLS
#undef PAGING_CONTROLS

// Linear scan in table order, so a code listed twice would always answer with its first entry;
// nullptr for codes the table lacks.
const CommandEntry *FindEntry(int code)
{
    for (const CommandEntry &entry : kCommands) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}

// What the control-message editor leaves out of the shared list, and what only it has.
bool OnlyForButtons(int code, int kind)
{
    // For a panel, grid or self-list receiver, names codes that the shared list contains but the
    // control editor leaves out. For example, CMD_SAVE_ALL on a grid is offered by the button
    // editor only. Every other kind gives false.
    switch (kind) {
    case CONTROL_PANEL:
        return code == CMD_MASTER_DETAIL_SAVE || code == CMD_EXPORT_WORD || code == CMD_ENCIPHERED_EXPORT
               || code == CMD_ENCIPHERED_IMPORT;
    case CONTROL_GRID:
        return code == CMD_SAVE_ALL || code == CMD_SUM_COLUMNS;
    case CONTROL_SELFLIST:
        return code == CMD_SET_SELFLIST_ROW;
    default:
        return false;
    }
}

bool OnlyForControls(int code, int kind)
{
    // The one exception the other way: unchecking children is offered for a group box by the
    // control editor alone.
    return code == CMD_UNCHECK_CHILDREN && kind == CONTROL_GROUPBOX;
}

} // namespace

QString ControlCommandName(int code)
{
    const CommandEntry *entry = FindEntry(code);
    // Codes without an entry get an empty string rather than a placeholder caption.
    return entry ? QString::fromUtf16(entry->name) : QString();
}

bool IsCommandOffered(int code, int receiverKind, MessageEditor editor)
{
    const CommandEntry *entry = FindEntry(code);
    if (!entry)
        return false;
    bool listed = false;
    // The receiver counts as listed if any kind in the entry equals it; the exceptions below only
    // ever remove codes, never add them.
    for (int kind : entry->offeredFor)
        listed = listed || kind == receiverKind;
    if (!listed)
        return false;
    // Worked case: CMD_UNCHECK_CHILDREN for CONTROL_GROUPBOX is listed. In the button editor
    // OnlyForControls is true, so the result is false. In the control editor OnlyForButtons falls
    // to its default false, so the result is true.
    if (editor == MessageEditor::Button)
        return !OnlyForControls(code, receiverKind);
    return !OnlyForButtons(code, receiverKind);
}

QList<int> OfferedCommands(int receiverKind, MessageEditor editor)
{
    QList<int> codes;
    // Each entry is judged through IsCommandOffered, which looks the code up again, so a
    // duplicated code would be judged by its first entry.
    for (const CommandEntry &entry : kCommands) {
        if (IsCommandOffered(entry.code, receiverKind, editor))
            codes.append(entry.code);
    }
    return codes;
}
