/*
 * Fills a transaction statement's parameter words from its stored values document and grades the
 * outcome as Filled, Missing or Unfit; it also builds the text a dialog shows for a refused value.
 */
#include "automation/transaction_parameters.h"

#include "core/named_values.h"
#include "core/param_substitution.h"
#include "core/xml_doc.h"
#include "data/rule_params.h"

ParameterFill FillTransactionParameters(QString &sql, const QString &parameter, QString *refused)
{
    // With no parameter word, only the login's words are replaced and the statement counts as
    // filled.
    if (!HoldsParamWord(sql)) {
        ReplaceIdentityWords(sql);
        return ParameterFill::Filled;
    }
    CXmlDoc values;
    // An empty or unparsable document leaves the lookup with no value for any name.
    const bool parsed = !parameter.isEmpty() && values.SetDocText(parameter);
    const ParamLookup lookup = [&](const QString &name) -> std::optional<QString> {
        if (!parsed || !FindNamedValue(values, name))
            return std::nullopt;
        return values.GetChildText();
    };
    // What is left is decided from the statement as designed: a "?" inside a value
    // is the value's own.
    bool complete = false;
    if (!FillParamWords(sql, QLatin1Char('?'), lookup, ParamTarget::Sql, refused, &complete, {.identity = true}))
        return ParameterFill::Unfit;
    return complete ? ParameterFill::Filled : ParameterFill::Missing;
}

QString UnfitParameterText(const QString &name)
{
    return QStringLiteral("参数%1的值不能用在这个位置(只能是数字或放在引号内)").arg(name);
}
