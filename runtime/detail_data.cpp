#include "runtime/panel_host.h"

#include "runtime/control_command.h"

#include "core/xml_doc.h"

#include <QStringList>

QString PanelHost::CollectDetailData()
{
    if (ChildTable.isEmpty())
        return QString();
    CXmlDoc document;
    document.AddSiblingElement(QStringLiteral("Contents"));
    for (const QString &name : ChildTable.split(u';', Qt::SkipEmptyParts)) {
        // The host's own description of the named list. The list is named in the
        // target and also in the value, where the describing command reads it; so
        // only an answer that was given (1) counts.
        ControlCommandRecord record;
        record.target = name;
        record.value = name;
        if (SendDataChange(window_, CMD_DESCRIBE_DETAIL_GRID, &record) != 0 && !record.value.isEmpty())
            document.AddChildElement(QStringLiteral("ITEM"), record.value);
    }
    return document.GetDocText();
}
