#include "controls/tree_node_messages.h"

#include "controls/query_params.h"
#include "controls/tree_ctrl_ch.h"
#include "runtime/control_command.h"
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

namespace {

// The node's key, parent, text and extra stand for the columns named so (in any
// letter case); an empty text or extra fills nothing.
ParamLookup NodeValues(const TreeMessageColumns &columns, const TreeNodeRecord *node)
{
    return [columns, node](const QString &name) -> std::optional<QString> {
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
}

} // namespace

bool FillTreeMessage(const QString &parameter, int code, const TreeMessageColumns &columns,
                     const TreeNodeRecord *node, QString *value)
{
    if (parameter.isEmpty())
        return false;
    // A "?" inside a value is the node's own.
    const ParamLookup valueOf = NodeValues(columns, node);
    QString filled = parameter;
    const MessageValues form = IsQueryText(parameter) ? MessageValues::Sql : MessageValuesFor(code, parameter);
    if (!FillMessageParams(filled, form, valueOf))
        return false;
    *value = filled;
    return true;
}

bool FillTreeMessageRecord(const QString &parameter, int code, const TreeMessageColumns &columns,
                           const TreeNodeRecord *node, ControlCommandRecord &record)
{
    QString value;
    if (!FillTreeMessage(parameter, code, columns, node, &value))
        return false;
    // Whether a word would be left is judged from the parameter as designed; the
    // receiver then fills it once.
    if (ReceiverFillsWords(code))
        SetMessageValue(record, code, parameter, NodeValues(columns, node));
    else
        record.value = value;
    return true;
}
