#include "core/param_document.h"

#include "core/param_substitution.h"
#include "core/result_rows.h"
#include "core/word_substitution.h"
#include "core/xml_doc.h"

#include <QStringList>

QString BuildParamDocument(QString &sql, const QString &valuesDocument)
{
    CXmlDoc values;
    if (!values.SetDocText(valuesDocument) || !values.FindElement())
        return QString();
    CXmlDoc document;
    document.AddSiblingElement(QStringLiteral("Contents"));
    const QString names = CollectParamNames(sql);
    for (const QString &name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        values.ResetChildPos();
        if (!values.FindChildElement(name))
            continue;
        const QString value = values.GetChildText();
        document.AddChildElement(QStringLiteral("ITEM"), value);
        document.SetChildAttribute(QStringLiteral("KEY"), name);
        ReplaceParamWord(sql, QLatin1Char('?') + name, value, ParamTarget::Sql);
    }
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
            document.AddChildElement(key, text);
    }
    *values = document.GetDocText();
    return true;
}
