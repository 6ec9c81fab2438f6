/*
 * Lists each other panel whose stored design opens the panel given by `nodeId` with a key naming
 * one of the asked controls, together with those names. Each stored design is decoded, and every
 * reference text holding '@' goes to FollowOpenedPanelKeys. A callback collects the asked names it
 * meets, each once and in first-seen order, and returns same() so every key is left unchanged.
 */
#include "designer/opening_references.h"

#include "core/control_references.h"
#include "core/dlg_file.h"
#include "core/object_encoding.h"
#include "core/reference_slots.h"
#include "shell/shell_requests.h"

QStringList OpeningsNaming(int nodeId, const QSet<QString> &names)
{
    QStringList lines;
    if (nodeId < 0 || names.isEmpty())
        return lines;
    QList<ResultRow> rows;
    // A failed query gives no lines, just as a negative node or an empty name set does before any
    // query runs.
    if (!QueryRows(QString::asprintf("select ID,NodeName,ShowObject from model where NodeType in (2,3,5) and ID<>%d",
                                     nodeId),
                   &rows, true))
        return lines;
    for (const ResultRow &row : rows) {
        const QString stored = row.value(QStringLiteral("SHOWOBJECT"));
        if (stored.isEmpty())
            continue;
        const std::unique_ptr<CDlgFile> design = ObjectCast<CDlgFile>(Base64ToObject(stored));
        if (!design)
            continue;
        QStringList named;
        const FollowName asked = [&](const QString &name) {
            if (!names.contains(name))
                return NameFollow::none();
            if (!named.contains(name))
                named << name;
            return NameFollow::same();
        };
        ForEachReferenceText(*design, [&](QString &text, ReferenceForm form) {
            if (text.contains(u'@'))
                FollowOpenedPanelKeys(text, form, nodeId, asked);
        });
        if (named.isEmpty())
            continue;
        QString panel = row.value(QStringLiteral("NODENAME"));
        // A panel with an empty name is shown by its ID instead.
        if (panel.isEmpty())
            panel = row.value(QStringLiteral("ID"));
        lines << QStringLiteral("%1: %2").arg(panel, named.join(QStringLiteral(", ")));
    }
    return lines;
}
