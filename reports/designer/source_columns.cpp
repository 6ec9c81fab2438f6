/*
 * Looks up the query behind a data source name in a stored panel design and requests that query's
 * columns. The panel's own name wins; otherwise the controls are searched depth-first, tab pages
 * included, for a grid of that name.
 */
#include "reports/designer/source_columns.h"

#include "core/dlg_file.h"
#include "reports/designer/node_design.h"
#include "runtime/control_type_code.h"

namespace {

const CDlgFile *findGrid(const CObArray &records, const QString &name)
{
    for (qsizetype i = 0; i < records.GetSize(); ++i) {
        const auto *record = dynamic_cast<const CDlgFile *>(records.GetAt(i));
        if (!record)
            continue;
        if (record->ControlKind == CONTROL_GRID && record->Name == name)
            return record;
        // A tab control's pages are searched before the records after it, so a grid on an earlier
        // tab wins over a later sibling of the same name.
        if (record->ControlKind == CONTROL_TABCTRL) {
            for (qsizetype p = 0; p < record->Children.GetSize(); ++p)
                if (const CDlgFile *page = record->Child(p))
                    if (const CDlgFile *grid = findGrid(page->Children, name))
                        return grid;
        }
    }
    return nullptr;
}

} // namespace

QString PanelSourceQuery(const CDlgFile &panel, const QString &name)
{
    // A panel keeps its query in its third text, a grid in its second.
    if (panel.Name == name)
        return panel.Str3;
    const CDlgFile *grid = findGrid(panel.Children, name);
    return grid ? grid->Caption : QString();
}

QList<DesignColumn> SourceColumns(int sourceNodeId, const QString &sourceName)
{
    if (sourceNodeId < 0)
        return {};
    const std::unique_ptr<CDlgFile> panel = StoredNodeDesign(sourceNodeId, {2, 5});
    if (!panel)
        return {};
    const QString query = PanelSourceQuery(*panel, sourceName);
    if (query.isEmpty())
        return {};
    return RequestQueryColumns(query);
}
