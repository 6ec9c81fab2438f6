#include "controls/tree_node_messages.h"

#include "controls/query_params.h"
#include "controls/tree_ctrl_ch.h"

#include "core/decimal_text.h"
#include "core/param_substitution.h"
#include "core/word_substitution.h"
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

bool FillTreeMessage(const QString &parameter, const TreeMessageColumns &columns, const TreeNodeRecord *node,
                     QString *value)
{
    if (parameter.isEmpty())
        return false;
    QString filled = parameter;
    if (filled.contains(u'?')) {
        const bool query = IsQueryText(parameter);
        const auto put = [&](const QString &name, const QString &text) {
            const QString word = QLatin1Char('?') + name;
            if (query)
                ReplaceParamWord(filled, word, text, ParamTarget::Sql);
            else
                ReplaceWord(filled, word, text);
        };
        for (const QString &name : CollectParamNames(parameter).split(u';', Qt::SkipEmptyParts)) {
            const QString lower = name.toLower();
            if (lower == columns.Key.toLower())
                put(name, node ? QString::number(node->Key) : QString());
            else if (lower == columns.Parent.toLower())
                put(name, node ? QString::number(node->ParentKey) : QString());
            else if (lower == columns.Text.toLower()) {
                if (node && !node->Text.isEmpty())
                    put(name, node->Text);
            } else if (lower == columns.Extra.toLower()) {
                if (node && !node->Extra.isEmpty())
                    put(name, node->Extra);
            }
        }
    }
    if (filled.contains(u'?'))
        return false;
    *value = filled;
    return true;
}
