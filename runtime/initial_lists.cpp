/*
 * Fills checklist and dropdown controls whose item list is a query. Each such query is put under
 * its control's name into one batch document, sent as a single QueryBatch request, and each named
 * list of rows in the reply is handed to the first control registered under that name by
 * WM_INITDATA. A failed request, a status other than 1 or a reply that is not well-formed fills
 * nothing.
 */
#include "runtime/panel_host.h"

#include "runtime/control_type_code.h"

#include "core/get_data.h"
#include "core/param_substitution.h"
#include "core/registered_messages.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/xml_doc.h"
#include "platform/window_message.h"

#include <QVariant>
#include <QWidget>

namespace {

// An item list that is a query: it holds one of the keywords, in any letter case,
// and no parameter that would still need a value.
bool IsListQuery(const QString &list)
{
    // A keyword counts anywhere in the text, as a substring.
    return !list.isEmpty()
           && (list.contains(QLatin1String("select"), Qt::CaseInsensitive)
               || list.contains(QLatin1String("exec"), Qt::CaseInsensitive))
           && !HoldsParamWord(list);
}

} // namespace

void PanelHost::SendInitialData()
{
    CXmlDoc queries;
    queries.AddSiblingElement(QStringLiteral("Contents"));
    for (const KeyValueItem &item : Controls) {
        QWidget *control = item.Value.data();
        if (!control)
            continue;
        const int kind = GetControlTypeCode(control);
        if (kind != CONTROL_CHECKLIST && kind != CONTROL_DROPDOWN)
            continue;
        const QString list = control->property(ItemListProperty).toString();
        if (!IsListQuery(list))
            continue;
        queries.AddChildElement(QStringLiteral("ITEM"), list);
        // The name is how the reply's rows find their control again.
        queries.SetChildAttribute(QStringLiteral("NAME"), item.Name);
    }

    // One request for all of them, also when there is none.
    CSendData request;
    request.Command = RequestCommand::QueryBatch;
    request.SqlText = queries.GetDocText();
    CGetData reply;
    if (!SubmitRequest(reply, request) || reply.Status != 1)
        return;
    CXmlDoc lists;
    if (!lists.SetDocText(reply.ResultXml) || !lists.IsWellFormed())
        return;
    while (lists.FindChildElement(QStringLiteral("ITEM"))) {
        const QString name = lists.GetChildAttribute(QStringLiteral("NAME"));
        // A reply item without a name cannot be routed, so its rows are skipped unread.
        if (name.isEmpty())
            continue;
        CXmlDoc entries;
        entries.AddSiblingElement(QStringLiteral("Contents"));
        // Entering and leaving around the inner loop keeps the outer search moving over the next
        // sibling "ITEM".
        lists.EnterElement();
        while (lists.FindChildElement(QStringLiteral("ITEM")))
            entries.AddChildElement(QStringLiteral("ITEM"), lists.GetChildText());
        lists.LeaveElement();
        // The first control of the name only.
        const auto &positions = RegistryPositions(name);
        if (positions.isEmpty())
            continue;
        QString text = entries.GetDocText();
        // The "Contents" document of plain "ITEM" rows goes by the address of a local string as
        // the message's LPARAM.
        platform::SendMessage(Controls[positions.first()].Value.data(), WM_INITDATA, 0, LPARAM(&text));
    }
}
