/*
 * Holds the report designer toolbar's button list, pairing each command id with the Chinese text
 * used as its tooltip and status tip. The list is a function-local static, built once on the first
 * call and returned by reference, so every caller sees the same entries in the same order.
 */
#include "reports/designer/report_designer_commands.h"

const QList<ReportDesignerCommand> &ReportToolbarCommands()
{
    // The order here is the toolbar's order, because CReportFrm::OnCreate adds one button per
    // entry as it walks the list. 退出系统 is listed, but CReportView::HasCommand rejects it, so its
    // button is created disabled.
    static const QList<ReportDesignerCommand> commands{
        {ID_REPORT_PROPERTIES, QStringLiteral("报表属性")},
        {ID_BAND_PROPERTIES, QStringLiteral("区段属性")},
        {ID_CELL_PROPERTIES, QStringLiteral("单元格属性")},
        {ID_REPORT_ALIGN_LEFT, QStringLiteral("左对齐")},
        {ID_REPORT_ALIGN_RIGHT, QStringLiteral("右对齐")},
        {ID_REPORT_ALIGN_TOP, QStringLiteral("上对齐")},
        {ID_REPORT_ALIGN_BOTTOM, QStringLiteral("下对齐")},
        {ID_REPORT_SPACE_HORIZONTALLY, QStringLiteral("横向间隔均匀")},
        {ID_REPORT_SPACE_VERTICALLY, QStringLiteral("纵向间隔均匀")},
        {ID_REPORT_SAME_WIDTH, QStringLiteral("宽度相等")},
        {ID_REPORT_SAME_HEIGHT, QStringLiteral("高度相等")},
        {ID_REPORT_SAME_SIZE, QStringLiteral("大小相等")},
        {ID_INSERT_CELL, QStringLiteral("插入单元格")},
        {ID_DELETE_CELLS, QStringLiteral("删除单元格")},
        {ID_CHAIN_CELLS, QStringLiteral("前后顺序连接")},
        {ID_IMPORT_CELLS, QStringLiteral("导入单元格")},
        {ID_DELETE_ALL_CELLS, QStringLiteral("删除全部")},
        {ID_SAVE_REPORT, QStringLiteral("保存")},
        {ID_REPORT_EXIT_SYSTEM, QStringLiteral("退出系统")},
    };
    // The reference stays valid for the rest of the program, since the static is never rebuilt.
    return commands;
}
