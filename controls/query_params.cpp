#include "controls/query_params.h"

#include "core/param_substitution.h"
#include "core/word_substitution.h"

#include <QStringList>

bool FillQueryParams(QString &sql, const AskParamValue &ask, EmptyParam empty)
{
    const QString names = CollectParamNames(sql);
    if (names.isEmpty())
        return true;
    for (const QString &name : names.split(u';', Qt::SkipEmptyParts)) {
        QString value;
        if (!ask(name, &value))
            return false;
        if (value.isEmpty() && empty == EmptyParam::Abandons)
            return false;
        if (!ReplaceParamWord(sql, QLatin1Char('?') + name, value, ParamTarget::Sql))
            return false;
    }
    return true;
}
