#include "runtime/fuzzy_condition.h"

#include "runtime/control_command.h"
#include "runtime/panel_steps.h"

#include <QHash>

FuzzyCondition FillFuzzyCondition(const ControlCommandRecord &record, const ParamLookup &own,
                                  const ParamFillRules &ownRules, QString *condition)
{
    const QString designed = record.value;
    const ReceivedValues values = ValuesForReceiver(record, own, ownRules);
    // Each name's answer, kept for the test of an empty search below.
    QHash<QString, std::optional<HeldValue>> answers;
    const ParamLookup asked = [&](const QString &name) {
        const auto found = answers.constFind(name);
        if (found != answers.cend())
            return *found;
        return *answers.insert(name, values.lookup(name));
    };
    *condition = designed;
    // The condition's own login words ("CurUser()") go in in the same pass: the
    // receivers send their query as filled, and a value's own "CurUser()" is its
    // text.
    ParamFillRules conditionRules = values.rules;
    conditionRules.identity = true;
    const ParamFill fill = FillParams(*condition, ParamTarget::Sql, asked, conditionRules);
    // The designed condition with every empty value left out and every other one
    // as a mark without "%": "%%" in it is a wildcard pattern with nothing to
    // search for between its two "%". A value of its own ending in "%" ("50%") is
    // no empty search.
    QString shape = designed;
    ParamFillRules shapeRules = values.rules;
    if (shapeRules.unanswered)
        shapeRules.unanswered = shapeRules.unanswered->isEmpty() ? QString() : QStringLiteral("x");
    FillParams(
        shape, ParamTarget::Text,
        [&](const QString &name) -> std::optional<QString> {
            const std::optional<HeldValue> value = asked(name);
            if (!value)
                return std::nullopt;
            return value->EngineText().isEmpty() ? QString() : QStringLiteral("x");
        },
        shapeRules);
    if (shape.contains(QStringLiteral("%%")))
        return FuzzyCondition::Empty;
    return fill.complete ? FuzzyCondition::Ready : FuzzyCondition::Unfilled;
}
