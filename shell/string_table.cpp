/*
 * Holds the string table as one hash built on first use. Command entries are split at their first
 * newline into status text and tooltip.
 */
#include "shell/string_table.h"

#include "shell/resource_ids.h"

#include <QHash>

namespace {

const QHash<int, QString> &entries()
{
    // A function-local static, so the table is built once, on the first lookup.
    static const QHash<int, QString> table = {
        {IDS_SOCKETS_INIT_FAILED, QStringLiteral("Windows 套接字初始化失败。")},
        {IDS_OLE_INIT_FAILED, QStringLiteral("OLE初始化失败!")},
        {ID_SWITCH_VIEW, QStringLiteral("视图转换\n视图转换")},
        {ID_SERVER_SET, QStringLiteral("设置连接\n设置连接")},
        {ID_COMPACT_DATABASE, QStringLiteral("压缩数据库\n压缩数据库")},
        {ID_BACKUP_RESTORE, QStringLiteral("备份恢复数据库\n备份恢复数据库")},
        {ID_RIGHTS, QStringLiteral("\n权限管理")},
        {ID_TRANSACTION_LIST, QStringLiteral("自动事务\n自动事务")},
        {ID_BACKGROUND_PICTURE, QStringLiteral("视图背景设置\n视图背景设置")},
        {ID_SMS_CENTER, QStringLiteral("短信平台,发送短信\n短信平台,发送短信")},
        {ID_EXIT_SYSTEM, QStringLiteral("退出系统\n退出系统")},
        {ID_NAVIGATE_SET, QStringLiteral("面板设计\n面板设计")},
        {ID_SQL_WINDOW, QStringLiteral("高级查询\n高级查询")},
        {ID_DEBUG_WINDOW, QStringLiteral("程序调试\n程序调试")},
        {ID_AUTO_TRANSACTION, QStringLiteral("\n事务设计")},
        {ID_SYSTEM_SETTINGS, QStringLiteral("\n系统设置")},
        {ID_NEW_SYSTEM_DATABASE, QStringLiteral("\n新建系统数据库")},
        {ID_ABOUT_US, QStringLiteral("\n关于我们")},
        {ID_APP_ABOUT, QStringLiteral("显示程序信息、版本号和版权\n关于")},
        {ID_HELP_FINDER, QStringLiteral("帮助\n查看帮助文件")},
    };
    return table;
}

} // namespace

QString LoadResourceString(int id)
{
    // value() gives an empty QString for an id not in the table.
    return entries().value(id);
}

QString CommandStatusText(int id)
{
    // Section 0 is the whole entry when it has no newline. An entry that starts with a newline,
    // such as ID_RIGHTS, has empty status text.
    return LoadResourceString(id).section(QLatin1Char('\n'), 0, 0);
}

QString CommandTooltip(int id)
{
    const QString entry = LoadResourceString(id);
    const qsizetype at = entry.indexOf(QLatin1Char('\n'));
    // Everything after the first newline is returned, later newlines included.
    return at < 0 ? QString() : entry.mid(at + 1);
}
