#include "data/node_reference_moves.h"

#include "core/control_references.h"
#include "core/control_renames.h"
#include "core/dlg_file.h"
#include "core/node_name_id.h"
#include "core/object_encoding.h"
#include "core/reference_slots.h"
#include "data/data_service.h"

#include <QStringList>

#include <functional>

using platform::db::RowSet;
using platform::db::Value;

namespace {

// A name as the save's renames have it: moved, removed, or no control's.
FollowName RenamesFollower(const ControlRenames &renames)
{
    return [&renames](const QString &name) {
        for (const auto &[from, to] : renames.Moved)
            if (from == name)
                return NameFollow::renamed(to);
        return renames.Removed.contains(name) ? NameFollow::gone(name) : NameFollow::none();
    };
}

QString ForUpdate(const CDataService &service)
{
    return ServiceDatabaseKind(service) == 1 ? QStringLiteral(" for update") : QString();
}

// The sources of the bands and cells below a report record that name a moved
// control take its new name; one of a removed control then matches no source.
bool RenameSources(CDlgFile &record, const FollowName &follow)
{
    bool changed = false;
    for (qsizetype i = 0; i < record.Children.GetSize(); ++i) {
        CDlgFile *child = record.Child(i);
        if (!child)
            continue;
        const NameFollow to = follow(child->Name);
        if (to.kind == NameFollow::Renamed) {
            child->Name = to.name;
            changed = true;
        }
        changed = RenameSources(*child, follow) || changed;
    }
    return changed;
}

// The panel designs of model rows `condition` finds (its one parameter the
// node), each handed to `edit` and stored again when `edit` changed it; a
// design that does not read is left as it is.
bool RewriteDesigns(CDataService &service, const QString &condition, qint64 nodeId,
                    const std::function<bool(CDlgFile &)> &edit)
{
    RowSet rows;
    if (!RunServiceStatement(service,
                             QStringLiteral("select ID,ShowObject from model where %1%2")
                                 .arg(condition.arg(ServicePlaceholder(service, 1)), ForUpdate(service)),
                             {Value::fromInteger(nodeId)}, &rows))
        return false;
    for (int64_t r = 0; r < rows.rowCount(); ++r) {
        const Value &stored = rows.value(r, 1);
        if (stored.type() != platform::db::VarType::Bytes)
            continue;
        std::unique_ptr<CDlgFile> design = ObjectCast<CDlgFile>(BytesToObject(stored.bytes()));
        if (!design || !edit(*design))
            continue;
        const QByteArray bytes = ObjectToBytes(design.get());
        if (bytes.isEmpty()
            || !RunServiceStatement(service,
                                    QStringLiteral("update model set ShowObject=%1 where ID=%2")
                                        .arg(ServicePlaceholder(service, 1), ServicePlaceholder(service, 2)),
                                    {Value::fromBytes(bytes), Value::fromInteger(rows.value(r, 0).integer())}))
            return false;
    }
    return true;
}

// The report nodes below the panel: their row list, attached controls and the
// sources of their bands and cells.
bool MoveReportReferences(CDataService &service, qint64 nodeId, const FollowName &follow)
{
    return RewriteDesigns(service, QStringLiteral("ParentID=%1 and NodeType=4"), nodeId, [&](CDlgFile &design) {
        const FollowedReferences rowList = FollowReferences(design.Name, ReferenceForm::Name, follow);
        const FollowedReferences attached = FollowReferences(design.Caption, ReferenceForm::NameList, follow);
        const bool sources = RenameSources(design, follow);
        design.Name = rowList.text;
        design.Caption = attached.text;
        return rowList.changed || attached.changed || sources;
    });
}

bool MoveRunCodeReferences(CDataService &service, qint64 nodeId, const FollowName &follow)
{
    RowSet rows;
    if (!RunServiceStatement(service,
                             QStringLiteral("select AutoID,RunCode from Auto where RunCode like %1%2")
                                 .arg(ServicePlaceholder(service, 1), ForUpdate(service)),
                             {Value::fromText(QStringLiteral("%@%"))}, &rows))
        return false;
    for (int64_t r = 0; r < rows.rowCount(); ++r) {
        if (rows.value(r, 1).isNull())
            continue;
        const QString runCode = rows.value(r, 1).text();
        const qsizetype at = runCode.indexOf(u'@');
        if (at <= 0 || LeadingNodeId(runCode.left(at)) != nodeId)
            continue;
        // Each "control=parameter" item hands the parameter to the control of
        // the panel the transaction opens.
        const FollowedReferences items = FollowReferences(runCode.mid(at + 1), ReferenceForm::TargetColumns, follow);
        if (!items.changed)
            continue;
        if (!RunServiceStatement(service,
                                 QStringLiteral("update Auto set RunCode=%1 where AutoID=%2")
                                     .arg(ServicePlaceholder(service, 1), ServicePlaceholder(service, 2)),
                                 {Value::fromText(runCode.left(at + 1) + items.text),
                                  Value::fromInteger(rows.value(r, 0).integer())}))
            return false;
    }
    return true;
}

// Every other panel's design whose messages open the panel (message 8,
// "node@key=value;...") hands each value to the control its key names: the keys
// follow, and an item for a removed control goes.
bool MoveOpenWindowReferences(CDataService &service, qint64 nodeId, const FollowName &follow)
{
    return RewriteDesigns(service, QStringLiteral("NodeType in (2,3,5) and ID<>%1"), nodeId, [&](CDlgFile &design) {
        bool changed = false;
        ForEachReferenceText(design, [&](QString &text, ReferenceForm form) {
            if (!text.contains(u'@'))
                return;
            const FollowedReferences keys = FollowOpenedPanelKeys(text, form, nodeId, follow);
            if (keys.changed) {
                text = keys.text;
                changed = true;
            }
        });
        return changed;
    });
}

} // namespace

bool MoveNodeReferences(CDataService &service, qint64 nodeId, const ControlRenames &renames)
{
    if (renames.IsEmpty())
        return true;
    const FollowName follow = RenamesFollower(renames);
    return MoveReportReferences(service, nodeId, follow) && MoveRunCodeReferences(service, nodeId, follow)
           && MoveOpenWindowReferences(service, nodeId, follow);
}
