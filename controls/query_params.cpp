/*
 * Tells whether a data command is a query, and fills a query's "?" parameters with values asked of
 * the panel, reporting whether the query may run.
 */
#include "controls/query_params.h"

#include "controls/runtime_control.h"
#include "runtime/control_command.h"

bool IsQueryText(const QString &dataCommand)
{
    const QString lower = dataCommand.toLower();
    // A substring test in any case, so "selected" or "executive" in a fixed list also counts as a
    // query.
    return lower.contains(QLatin1String("select")) || lower.contains(QLatin1String("exec"));
}

bool RuntimeControl::FillParamsFromPanel(QString &sql, bool emptyAbandons) const
{
    // The control's own AskPanelValue answers each name.
    return FillQueryParams(
        sql, [this](const QString &name) { return AskPanelValue(name); },
        emptyAbandons ? EmptyParam::Abandons : EmptyParam::Fills);
}

bool FillQueryParams(QString &sql, const ParamLookup &ask, EmptyParam empty)
{
    bool emptyValue = false;
    const ParamFill fill = FillParams(
        sql, ParamTarget::Sql,
        [&](const QString &name) {
            const std::optional<HeldValue> value = ask(name);
            // Only a delivered empty value marks emptiness; an undelivered one fails through
            // fill.complete instead.
            emptyValue = emptyValue || (value && value->EngineText().isEmpty());
            return value;
        },
        {.identity = true});
    // Emptiness is judged only after the whole pass, so every name is still asked for after an
    // empty one.
    return fill.complete && !(emptyValue && empty == EmptyParam::Abandons);
}
