/*
 * Orders column values for the recordset filter and sort, choosing how to compare them from each
 * column's ADO type. compareKindOf maps a type to a CompareKind, which callers resolve once per
 * column. compareWithLiteral tests one field value against a filter literal, and compareValues
 * orders two field values for the sort. Both read values through textOfValue, numberOfValue,
 * dateOfValue or exact numbers, depending on the kind. Null and empty values come first, and
 * values the kind cannot read come after readable ones.
 */
#include "platform/db/row_compare.h"

#include "platform/db/ado_types.h"
#include "platform/db/column_traits.h"
#include "platform/db/column_value.h"
#include "platform/db/exact_number.h"
#include "platform/db/ole_date.h"

namespace platform::db {

using namespace ado;

namespace {

// Only operator< is used, so this also orders bools (false before true) and gives -1, 0 or 1.
template <typename T>
int order(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A Date value gives its serial real directly, and a text value is parsed as a date. Any other
// type gives false, which compareValues sorts after readable dates.
bool dateOfValue(const Value &v, double *out)
{
    if (v.type() == VarType::Date) {
        *out = v.real();
        return true;
    }
    if (v.type() == VarType::BStr)
        return parseDateText(QStringView(v.text()), out);
    return false;
}

} // namespace

// Binary is the only class refused. An adDecimal column whose class falls under Text or Other is
// still compared as a number; every other such type is compared as text.
bool compareKindOf(int type, CompareKind *kind)
{
    switch (typeClassOf(type)) {
    case TypeClass::Binary:
        return false;
    case TypeClass::SmallInteger:
    case TypeClass::Integer:
    case TypeClass::Real:
    case TypeClass::Currency:
        *kind = CompareKind::Number;
        return true;
    case TypeClass::Boolean:
        *kind = CompareKind::Boolean;
        return true;
    case TypeClass::Date:
        *kind = CompareKind::Date;
        return true;
    case TypeClass::Text:
    case TypeClass::Other:
        break;
    }
    *kind = type == adDecimal ? CompareKind::Number : CompareKind::Text;
    return true;
}

// Null, empty and byte values become the empty string, so a text comparison sees them as "". Types
// not listed are read as integers.
QString textOfValue(const Value &v)
{
    switch (v.type()) {
    case VarType::BStr:
    case VarType::Decimal:
        return v.text();
    case VarType::Empty:
    case VarType::Null:
    case VarType::Bytes:
        return QString();
    case VarType::Date:
        return formatDateText(v.real());
    case VarType::R4:
    case VarType::R8:
    case VarType::Cy:
        return realText(v.toDouble());
    default:
        return QString::number(v.integer());
    }
}

bool compareWithLiteral(const Value &v, const Value &literal, CompareKind kind, int *result)
{
    double d = 0;
    switch (kind) {
    case CompareKind::Number:
        if (literal.type() == VarType::Decimal) {
            // A literal keeps its digits: a decimal or a whole number beyond the
            // 53 bits of a double is told from its neighbours, a single-precision
            // 19.99 equals 19.99.
            if (v.type() == VarType::Decimal || v.type() == VarType::R4 || v.isIntegral()) {
                ExactNumber value, wanted;
                if (!exactNumberOfValue(v, &value) || !parseExactNumber(literal.text(), &wanted))
                    return false;
                *result = compareExactNumbers(value, wanted);
                return true;
            }
            // The field is a double: the literal's digits are read back as a double and compared
            // at that precision.
            double wanted = 0;
            if (!numberOfValue(v, &d) || !parseNumberText(literal.text(), &wanted))
                return false;
            *result = order(d, wanted);
            return true;
        }
        if (!numberOfValue(v, &d))
            return false;
        *result = order(d, literal.real());
        return true;
    case CompareKind::Boolean:
        if (!numberOfValue(v, &d))
            return false;
        *result = order(d != 0.0, literal.integer() != 0);
        return true;
    case CompareKind::Date:
        if (!dateOfValue(v, &d))
            return false;
        *result = order(d, literal.real());
        return true;
    case CompareKind::Text:
        *result = textOfValue(v).compare(literal.text(), Qt::CaseInsensitive);
        return true;
    }
    return false;
}

int compareValues(const Value &a, const Value &b, CompareKind kind)
{
    // With a null and a value, order(false, true) is -1, so the null sorts first. Two nulls give
    // 0.
    const bool aNull = a.isNull() || a.isEmpty(), bNull = b.isNull() || b.isEmpty();
    if (aNull || bNull)
        return order(!aNull, !bNull);
    if (kind == CompareKind::Text)
        return textOfValue(a).compare(textOfValue(b), Qt::CaseInsensitive);
    double x = 0, y = 0;
    const bool aRead = kind == CompareKind::Date ? dateOfValue(a, &x) : numberOfValue(a, &x);
    const bool bRead = kind == CompareKind::Date ? dateOfValue(b, &y) : numberOfValue(b, &y);
    // Values the column's kind cannot read (loosely kept texts) come after the others.
    if (!aRead || !bRead)
        return aRead != bRead ? order(!aRead, !bRead) : textOfValue(a).compare(textOfValue(b), Qt::CaseInsensitive);
    // Two integers compare as integers, so values above 2^53 that round to the same double still
    // differ.
    if (a.isIntegral() && b.isIntegral())
        return order(a.integer(), b.integer());
    // Decimals are ordered by their digits, not by the doubles nearest them.
    if (kind == CompareKind::Number && (a.type() == VarType::Decimal || b.type() == VarType::Decimal)) {
        ExactNumber p, q;
        if (exactNumberOfValue(a, &p) && exactNumberOfValue(b, &q))
            return compareExactNumbers(p, q);
    }
    // Reals, dates, booleans, and decimals that could not be read exactly compare as doubles.
    return order(x, y);
}

} // namespace platform::db
