/*
 * Converts each stored panel design in the model table to HTML kept beside it, for administrators
 * only, and only when an export is registered and the user confirms. It first makes sure the HTML
 * columns exist, then lists the design nodes by key. It reads each design on its own, renders it,
 * and writes the HTML and its InitCtrl list back under the same key. A failure to reach the
 * database stops everything before any row is touched; a node that cannot be read or rendered is
 * skipped, and the run carries on.
 */
#include "shell/main_frame.h"

#include "shell/admin_right.h"
#include "shell/design_html.h"
#include "shell/frame_dialogs.h"
#include "shell/shell_requests.h"

#include "data/data_dialog.h"
#include "platform/message_box.h"

namespace {

// The columns that keep each design's HTML beside it, added once. The check
// reads the columns the table has, so the same statements serve both engines.
bool EnsureHtmlColumns()
{
    QStringList columns;
    // The condition 1=2 matches no row, so only the column list comes back; a table that reports
    // no columns stops the conversion.
    if (!QueryRows(QStringLiteral("select * from model where 1=2"), nullptr, false, &columns) || columns.isEmpty())
        return false;
    // Names are upper-cased so the lookups below do not depend on the case the engine reports.
    for (QString &column : columns)
        column = column.toUpper();
    if (!columns.contains(QStringLiteral("SHOWOBJECTSTR"))
        && !QueryRows(QStringLiteral("alter table model add column ShowObjectStr text"), nullptr))
        return false;
    // The second column is added only when the first is present or was just added; the result is
    // true only when both now exist.
    return columns.contains(QStringLiteral("INITCTRL"))
           || QueryRows(QStringLiteral("alter table model add column InitCtrl varchar(255)"), nullptr);
}

} // namespace

void CMainFrame::OnConvertDesigns()
{
    if (!RequireAdministrator())
        return;
    if (!HasPanelHtmlExporter()) {
        ShowNotAvailable(QStringLiteral("设计转换"));
        return;
    }
    if (platform::messageBox(this, QStringLiteral("即将进行转换,确认?"), QStringLiteral("提示"), platform::MB_YESNO)
        != platform::IDYES)
        return;
    QList<ResultRow> nodes;
    // Node types 2, 3 and 5 and above are selected; type 4 and types below 2 are never converted.
    if (!EnsureHtmlColumns()
        || !QueryRows(QStringLiteral("select AutoID,ID from model where NodeType>=2 and NodeType<>4"), &nodes)) {
        platform::messageBox(this, QStringLiteral("访问数据库失败"), ApplicationTitle(), platform::MB_OK);
        return;
    }
    for (const ResultRow &node : nodes) {
        qint64 key = 0;
        // A row whose AutoID cannot be read as a key is skipped silently.
        if (!ReadRowKey(node, QStringLiteral("AUTOID"), &key))
            continue;
        QList<ResultRow> design;
        if (!QueryRows(QStringLiteral("select ShowObject from model where AutoID=%1").arg(key), &design, true)
            || design.isEmpty() || !design.first().contains(QStringLiteral("SHOWOBJECT")))
            continue;
        QString initCtrl, refusal;
        const QString html = RenderDesignHtml(design.first().value(QStringLiteral("SHOWOBJECT")), &initCtrl, &refusal);
        // A design the page could not read back whole keeps what it had, and
        // the user hears which one.
        if (!refusal.isEmpty())
            platform::messageBox(this, QStringLiteral("节点%1的设计未转换:%2").arg(node.value(QStringLiteral("ID")), refusal),
                                 QStringLiteral("提示"), platform::MB_OK);
        // An empty fragment, refused or undecodable, leaves both stored columns as they were.
        if (html.isEmpty())
            continue;
        // Both columns are written in one update keyed by AutoID, so the HTML and its InitCtrl
        // list stay paired.
        UpdateRowByKey(QStringLiteral("model"), QStringLiteral("AUTOID"), key,
                       {{QStringLiteral("SHOWOBJECTSTR"), html}, {QStringLiteral("INITCTRL"), initCtrl}});
    }
    // This is reported even when some nodes were skipped or refused.
    platform::messageBox(this, QStringLiteral("转换完成"), QStringLiteral("提示"), platform::MB_OK);
}
