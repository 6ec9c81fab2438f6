#include "core/column_value_check.h"

#include "core/number_text.h"
#include "core/sql_literal.h"
#include "platform/db/column_traits.h"
#include "platform/db/exact_number.h"

#include <QRegularExpression>

#include <cmath>

using platform::db::TypeClass;

namespace {

// Digits alone are whole, however many (too many for a column is the
// database's refusal); with a point or an exponent the value must be.
bool IsWhole(QStringView number)
{
    if (!number.contains(u'.') && !number.contains(u'e') && !number.contains(u'E'))
        return true;
    std::int64_t ignored = 0;
    return WholeNumberOfText(number, &ignored);
}

} // namespace

bool WholeNumberOfText(QStringView text, std::int64_t *value)
{
    const QStringView number = text.trimmed();
    *value = 0;
    if (!number.contains(u'.') && !number.contains(u'e') && !number.contains(u'E'))
        return LeadingInteger(number, value);
    // A point or an exponent: the number must still be whole ("12.0", "1e3"),
    // counted by its digits, never as a double's neighbour.
    platform::db::ExactNumber exact;
    return platform::db::parseExactNumber(number, &exact) && platform::db::exactNumberToInteger(exact, value);
}

bool IsValueForColumnType(QStringView text, int adoType)
{
    const QStringView value = text.trimmed();
    const TypeClass kind = platform::db::typeClassOf(adoType);
    switch (kind) {
    case TypeClass::Boolean:
        if (value.compare(u"true", Qt::CaseInsensitive) == 0 || value.compare(u"false", Qt::CaseInsensitive) == 0)
            return true;
        [[fallthrough]];
    case TypeClass::SmallInteger:
    case TypeClass::Integer:
        return value.isEmpty() || (IsPlainNumber(value) && IsWhole(value));
    case TypeClass::Real:
        return value.isEmpty() || IsPlainNumber(value);
    case TypeClass::Currency: {
        double ignored = 0;
        return value.isEmpty() || AmountOfText(value, &ignored);
    }
    default:
        return true;
    }
}

bool AmountOfText(QStringView text, double *value)
{
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
    QString amount = text.trimmed().toString();
    if (grouped.match(amount).hasMatch())
        amount.remove(u',');
    else if (!IsPlainNumber(amount))
        return false;
    bool ok = false;
    *value = amount.toDouble(&ok);
    return ok && std::isfinite(*value);
}

QString NumberExpectedText(const QString &field)
{
    return QStringLiteral("数据错误:%1的数据应为数值型,请检查！").arg(field);
}
