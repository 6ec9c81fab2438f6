#include "controls/query_params.h"

#include "controls/runtime_control.h"
#include "runtime/control_command.h"

#include "core/param_substitution.h"
#include "core/word_substitution.h"

#include <QStringList>

bool IsQueryText(const QString &dataCommand)
{
    const QString lower = dataCommand.toLower();
    return lower.contains(QLatin1String("select")) || lower.contains(QLatin1String("exec"));
}

bool RuntimeControl::FillParamsFromPanel(QString &sql, bool emptyAbandons) const
{
    const auto ask = [this](const QString &name, QString *value) {
        ControlCommandRecord get;
        get.target = name;
        SendParentToWnd(CMD_GET_VALUE, get);
        *value = get.value;
        return get.delivered != 0;
    };
    return FillQueryParams(sql, ask, emptyAbandons ? EmptyParam::Abandons : EmptyParam::Fills);
}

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
