/*
 * Converts between values documents (one child per name) and parameter documents (ITEMs with a KEY
 * attribute), filling the SQL parameters as it goes.
 */
#include "core/param_document.h"

#include "core/named_values.h"
#include "core/param_substitution.h"
#include "core/result_rows.h"
#include "core/xml_doc.h"

#include <QStringList>

QString BuildParamDocument(QString &sql, const QString &valuesDocument, bool *complete)
{
    CXmlDoc values;
    // When the values do not parse or hold no element, nothing is filled, so only a remaining
    // parameter word makes the result incomplete.
    if (!values.SetDocText(valuesDocument) || !values.FindElement()) {
        if (complete)
            *complete = !HoldsParamWord(sql);
        return QString();
    }
    CXmlDoc document;
    document.AddSiblingElement(QStringLiteral("Contents"));
    // FillParams asks for each name once. Every name found adds an ITEM, even one whose value then
    // cannot stand where its word is and so stays unfilled.
    const auto valueOf = [&](const QString &name) -> std::optional<QString> {
        if (!FindNamedValue(values, name))
            return std::nullopt;
        const QString value = values.GetChildText();
        document.AddChildElement(QStringLiteral("ITEM"), value);
        document.SetChildAttribute(QStringLiteral("KEY"), name);
        return value;
    };
    const bool filled = FillParams(sql, ParamTarget::Sql, valueOf, {.identity = true}).complete;
    if (complete)
        *complete = filled;
    return document.GetDocText();
}

bool ValuesOfKeyedItems(const QString &parameterText, QString *values)
{
    QList<QPair<QString, QString>> items;
    if (!ReadKeyedItems(parameterText, QStringLiteral("KEY"), &items))
        return false;
    CXmlDoc document;
    document.AddSiblingElement(QStringLiteral("Contents"));
    for (const auto &[key, text] : items) {
        if (!key.isEmpty())
            AddNamedValue(document, key, text);
    }
    *values = document.GetDocText();
    return true;
}
