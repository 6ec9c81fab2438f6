/*
 * Holds the static command tables of the designer's two toolbars, plus the editable list's
 * command, which has no button, and looks commands up by id or by the tool they arm. Each table is
 * built once on first use and returned by reference, so the pointers the finders hand out stay
 * valid for the rest of the run. Both finders search the control toolbar first, then the layout
 * toolbar, then the buttonless command, and return the first match.
 */
#include "designer/designer_commands.h"

#include "runtime/control_type_code.h"

namespace {

// The editable list's command, reached without a button.
const DesignerCommand &SelfListCommand()
{
    // Kept outside both toolbar lists so that no button is made for it. Both finders still reach
    // it as a last resort.
    static const DesignerCommand command{ID_TOOL_SELFLIST, QStringLiteral("数据采集窗口表格控件"), CONTROL_SELFLIST};
    return command;
}

} // namespace

const QList<DesignerCommand> &ControlToolbarCommands()
{
    // The entries appear here in the order of the control toolbar's buttons. The HTML entry
    // carries an empty tooltip.
    static const QList<DesignerCommand> commands = {
        {ID_TOOL_STATIC, QStringLiteral("静态控件"), CONTROL_STATIC},
        {ID_TOOL_RADIO, QStringLiteral("单选控件"), CONTROL_RADIO},
        {ID_TOOL_GROUPBOX, QStringLiteral("Group框控件"), CONTROL_GROUPBOX},
        {ID_TOOL_EDIT, QStringLiteral("编辑框控件"), CONTROL_EDIT},
        {ID_TOOL_RICHEDIT, QStringLiteral("多文本控件"), CONTROL_RICHEDIT},
        {ID_TOOL_CHECKBOX, QStringLiteral("选择控件"), CONTROL_CHECKBOX},
        {ID_TOOL_DROPDOWN, QStringLiteral("下拉控件"), CONTROL_DROPDOWN},
        {ID_TOOL_DATETIME, QStringLiteral("日期控件"), CONTROL_DATETIME},
        {ID_TOOL_GRID, QStringLiteral("数据操作表格控件"), CONTROL_GRID},
        {ID_TOOL_PICTURE, QStringLiteral("图像控件"), CONTROL_PICTURE},
        {ID_TOOL_ATTACHMENT, QStringLiteral("OLE控件"), CONTROL_ATTACHMENT},
        {ID_TOOL_BUTTON, QStringLiteral("按钮控件"), CONTROL_BUTTON},
        {ID_TOOL_TABCTRL, QStringLiteral("TAB选项页控件"), CONTROL_TABCTRL},
        {ID_TOOL_CHART, QStringLiteral("图表控件"), CONTROL_CHART},
        {ID_TOOL_CHECKLIST, QStringLiteral("多项选择控件"), CONTROL_CHECKLIST},
        {ID_TOOL_TREE, QStringLiteral("树形控件"), CONTROL_TREE},
        {ID_TOOL_MAP, QStringLiteral("地图控件"), CONTROL_MAP},
        {ID_TOOL_ICONBOARD, QStringLiteral("图形表格"), CONTROL_ICONBOARD},
        {ID_TOOL_HTML, QString(), CONTROL_HTML},
    };
    return commands;
}

const QList<DesignerCommand> &LayoutToolbarCommands()
{
    // Entries written as {} have id 0 and tool -1 and stand for separators. The four combination
    // tools carry tool numbers 16 to 19 instead of control kinds.
    static const QList<DesignerCommand> commands = {
        {ID_ALIGN_LEFT, QStringLiteral("左对齐")},
        {ID_ALIGN_RIGHT, QStringLiteral("右对齐")},
        {ID_ALIGN_TOP, QStringLiteral("上对齐")},
        {ID_ALIGN_BOTTOM, QStringLiteral("下对齐")},
        {},
        {ID_SPACE_HORIZONTALLY, QStringLiteral("横向间隔均匀")},
        {ID_SPACE_VERTICALLY, QStringLiteral("纵向间隔均匀")},
        {ID_SAME_WIDTH, QStringLiteral("宽度相等")},
        {ID_SAME_HEIGHT, QStringLiteral("高度相等")},
        {ID_SAME_SIZE, QStringLiteral("大小相等")},
        {ID_CHAIN_IN_ORDER, QStringLiteral("前后顺序连接")},
        {},
        {ID_CONTROL_PROPERTIES, QStringLiteral("属性设置")},
        {},
        {ID_TOOL_RECORD_COUNT, QStringLiteral("导入表格记录数控件组合"), 17},
        {ID_TOOL_SUM_AVERAGE, QStringLiteral("自动生成合计平均控件"), 18},
        {ID_TOOL_OK_CANCEL, QStringLiteral("确定取消组合按钮"), 19},
        {ID_TOOL_FIELD_IMPORT, QStringLiteral("自动导入控件"), 16},
        {},
        {ID_CONVERT_CONTROL, QStringLiteral("转换控件")},
        {ID_SET_TAB_ORDER, QStringLiteral("Tab键序设置")},
        {ID_DELETE_SELECTED, QStringLiteral("删除当前选中控件")},
        {ID_DELETE_ALL, QStringLiteral("删除全部控件")},
        {ID_SAVE_DESIGN, QStringLiteral("保存当前设置")},
    };
    return commands;
}

const DesignerCommand *FindDesignerCommand(int id)
{
    // Id 0 marks a separator, so it is refused up front. Without this check the first separator in
    // the lists would be returned.
    if (id == 0)
        return nullptr;
    for (const auto *list : {&ControlToolbarCommands(), &LayoutToolbarCommands()})
        for (const DesignerCommand &command : *list)
            if (command.Id == id)
                return &command;
    return id == ID_TOOL_SELFLIST ? &SelfListCommand() : nullptr;
}

const DesignerCommand *FindToolCommand(int tool)
{
    // Every command that arms nothing has tool -1, so a negative number would otherwise match the
    // first such entry.
    if (tool < 0)
        return nullptr;
    for (const auto *list : {&ControlToolbarCommands(), &LayoutToolbarCommands()})
        for (const DesignerCommand &command : *list)
            if (command.Tool == tool)
                return &command;
    // Reached only when neither toolbar list holds the tool.
    return tool == SelfListCommand().Tool ? &SelfListCommand() : nullptr;
}
