#include "controls/tree_node_messages.h"

#include "controls/query_params.h"
#include "controls/tree_ctrl_ch.h"
#include "runtime/panel_steps.h"

#include "core/decimal_text.h"
#include "core/param_substitution.h"
#include "core/xml_doc.h"

QList<TreeMessage> ReadTreeMessages(const QString &messageQueue)
{
    QList<TreeMessage> messages;
    CXmlDoc doc;
    if (messageQueue.isEmpty() || !doc.SetDocText(messageQueue) || !doc.FindElement())
        return messages;
    while (doc.FindChildElement(QStringLiteral("ITEM"))) {
        messages.append({doc.GetChildAttribute(QStringLiteral("ACCEPT")),
                         DecimalTextValue(doc.GetChildAttribute(QStringLiteral("MESSAGETYPE"))),
                         doc.GetChildAttribute(QStringLiteral("MESSAGEPAR"))});
    }
    return messages;
}

bool FillTreeMessage(const QString &parameter, int code, const TreeMessageColumns &columns,
                     const TreeNodeRecord *node, QString *value)
{
    if (parameter.isEmpty())
        return false;
    // The node's key, parent, text and extra stand for the columns named so (in any
    // letter case); an empty text or extra fills nothing. A "?" inside a value is
    // the node's own.
    const auto valueOf = [&](const QString &name) -> std::optional<QString> {
        const QString lower = name.toLower();
        if (lower == columns.Key.toLower())
            return node ? node->Key : QString();
        if (lower == columns.Parent.toLower())
            return node ? node->ParentKey : QString();
        if (lower == columns.Text.toLower() && node && !node->Text.isEmpty())
            return node->Text;
        if (lower == columns.Extra.toLower() && node && !node->Extra.isEmpty())
            return node->Extra;
        return std::nullopt;
    };
    QString filled = parameter;
    const MessageValues form = IsQueryText(parameter) ? MessageValues::Sql : MessageValuesFor(code, parameter);
    if (!FillMessageParams(filled, form, valueOf))
        return false;
    *value = filled;
    return true;
}
