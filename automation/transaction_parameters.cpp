#include "automation/transaction_parameters.h"

#include "core/xml_doc.h"
#include "data/rule_params.h"

ParameterFill FillTransactionParameters(QString &sql, const QString &parameter, QString *refused)
{
    if (!parameter.isEmpty() && sql.contains(QLatin1Char('?'))) {
        CXmlDoc values(parameter);
        const ParamLookup lookup = [&values](const QString &name) -> std::optional<QString> {
            values.ResetChildPos();
            if (!values.FindChildElement(name))
                return std::nullopt;
            return values.GetChildText();
        };
        if (!FillParamWords(sql, QLatin1Char('?'), lookup, ParamTarget::Sql, refused))
            return ParameterFill::Unfit;
    }
    return sql.contains(QLatin1Char('?')) ? ParameterFill::Missing : ParameterFill::Filled;
}
