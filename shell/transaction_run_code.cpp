#include "shell/transaction_run_code.h"

#include "core/named_values.h"
#include "core/node_name_id.h"
#include "core/xml_doc.h"

#include <QStringList>

namespace {

// The text of the root's child element of that name; false when there is none.
bool childText(CXmlDoc &doc, const QString &name, QString *text)
{
    if (!FindNamedValue(doc, name))
        return false;
    *text = doc.GetChildText();
    return true;
}

void addItem(CXmlDoc &out, const QString &key, const QString &text)
{
    out.AddChildElement(QStringLiteral("ITEM"), text);
    out.SetChildAttribute(QStringLiteral("KEY"), key);
}

} // namespace

RunCodeTarget ResolveRunCode(const QString &runCode, const QString &parameter)
{
    RunCodeTarget target;
    const qsizetype at = runCode.indexOf(QLatin1Char('@'));
    target.NodeID = LeadingNodeId(at > 0 ? runCode.left(at) : runCode);
    // The item list always gives a document, with the items the parameters hold
    // (none from an empty or broken parameter document).
    if (parameter.isEmpty() && at <= 0)
        return target;

    CXmlDoc values;
    const bool wellFormed = !parameter.isEmpty() && values.SetDocText(parameter);
    CXmlDoc out;
    out.AddElement(QStringLiteral("Contents"), QString(), 0);
    if (at > 0) {
        for (const QString &item : runCode.mid(at + 1).split(QLatin1Char(';'))) {
            const qsizetype eq = item.indexOf(QLatin1Char('='));
            QString text;
            if (wellFormed && eq >= 0 && childText(values, item.mid(eq + 1), &text))
                addItem(out, item.left(eq), text);
        }
    } else {
        if (!wellFormed)
            return target;
        values.ResetChildPos();
        while (values.FindChildElement())
            addItem(out, ValueNameAt(values, values.ChildPos()), values.GetChildText());
    }
    target.Parameter = out.GetDocText();
    return target;
}
