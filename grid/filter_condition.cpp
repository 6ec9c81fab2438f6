/*
 * Reads the filterable fields from a field list document, sorts ADO type codes into classes, and
 * turns a comparison word and a typed value into one "field operator literal" piece of an SQL
 * condition. The comparison words and the operator table in FilterSqlOperator share one order, and
 * a word's index picks its operator. FilterWordsOf offers the whole list or a leading part of it.
 * A dialog may check a value with IsFilterValueValid and show FilterValueRefusal, but
 * ComposeFilterPiece repeats the value checks itself, so it also refuses values that were never
 * checked.
 */
#include "grid/filter_condition.h"

#include "core/sql_date_literal.h"
#include "core/sql_literal.h"
#include "core/xml_doc.h"

QList<FilterField> ReadFilterFields(const QString &fieldListXml)
{
    QList<FilterField> fields;
    CXmlDoc doc;
    // An empty text is not parsed at all, and either way the result is an empty list.
    if (fieldListXml.isEmpty() || !doc.SetDocText(fieldListXml))
        return fields;
    while (doc.FindChildElement(QStringLiteral("ITEM")))
        fields.append({doc.GetChildText(), doc.GetChildAttribute(QStringLiteral("TYPE")).toInt()});
    return fields;
}

FilterTypeClass FilterTypeClassOf(int adoType)
{
    switch (adoType) {
    case 2: case 3: case 4: case 5: case 6:
    case 16: case 17: case 18: case 19: case 20: case 21:
    case 131:
        return FilterTypeClass::Number;
    case 11:
        return FilterTypeClass::Boolean;
    case 7: case 133: case 134: case 135:
        return FilterTypeClass::Date;
    case 129: case 130: case 200: case 201: case 202: case 203:
        return FilterTypeClass::Text;
    default:
        // Any unlisted code, including the 0 of a missing TYPE, lands here.
        return FilterTypeClass::Other;
    }
}

const QStringList &FilterComparisonWords()
{
    static const QStringList words{
        QStringLiteral("大于"), QStringLiteral("大于等于"), QStringLiteral("等于"), QStringLiteral("小于等于"),
        QStringLiteral("小于"), QStringLiteral("不等于"),   QStringLiteral("包含"),
    };
    return words;
}

QStringList FilterWordsOf(FilterTypeClass typeClass)
{
    switch (typeClass) {
    case FilterTypeClass::Number:
    case FilterTypeClass::Date:
        // The first six words leave out the seventh, whose operator is "like", so numbers and
        // dates never get a pattern match.
        return FilterComparisonWords().mid(0, 6);
    case FilterTypeClass::Text:
        return FilterComparisonWords();
    case FilterTypeClass::Boolean:
        return {QStringLiteral("等于")};
    case FilterTypeClass::Other:
        break;
    }
    return {};
}

QString FilterSqlOperator(const QString &word)
{
    // The index of a word in FilterComparisonWords picks its operator here, e.g. the third word,
    // "等于", gives "="; a word added to that list needs its operator at the same place.
    static const char *const operators[] = {">", ">=", "=", "<=", "<", "<>", "like"};
    const qsizetype index = FilterComparisonWords().indexOf(word);
    // A word not in the list (index -1) goes into the SQL exactly as typed.
    return index < 0 ? word : QString::fromLatin1(operators[index]);
}

bool IsFilterValueValid(FilterTypeClass typeClass, const QString &value)
{
    switch (typeClass) {
    case FilterTypeClass::Number:
    case FilterTypeClass::Boolean:
        // Digits, "." and "-" only, and the whole value one number: "1-2", "--"
        // (a comment in SQL) and a lone point stand outside quotes as no number.
        return IsDecimalNumber(value);
    case FilterTypeClass::Date: {
        QString literal;
        // Kind 0 is used only for the check; the literal is discarded, since ComposeFilterPiece
        // builds it again for the real engine.
        return SqlDateLiteralOfText(value, 0, &literal);
    }
    case FilterTypeClass::Text:
    case FilterTypeClass::Other:
        break;
    }
    return true;
}

QString FilterValueRefusal(FilterTypeClass typeClass)
{
    switch (typeClass) {
    case FilterTypeClass::Number:
    case FilterTypeClass::Boolean:
        return QStringLiteral("该字段为数值型,请输入数值型数据");
    case FilterTypeClass::Date:
        return QStringLiteral("该字段为日期型,请输入日期型数据,比如:2010-8-06或2010-8-06 13:53:15");
    case FilterTypeClass::Text:
    case FilterTypeClass::Other:
        break;
    }
    return QString();
}

bool ComposeFilterPiece(const FilterField &field, const QString &word, const QString &value, int databaseKind,
                        QString *piece)
{
    const QString op = FilterSqlOperator(word);
    const FilterTypeClass typeClass = FilterTypeClassOf(field.Type);
    QString literal;
    switch (typeClass) {
    case FilterTypeClass::Number:
        // On refusal the function returns false and *piece is left untouched.
        if (!IsDecimalNumber(value))
            return false;
        literal = value;
        break;
    case FilterTypeClass::Boolean:
        // Booleans are stored as 1 and 0 by the file engine and as true and false
        // by the server engine; any number other than 0 (Jet's -1 too) is true.
        if (!IsDecimalNumber(value))
            return false;
        // A value such as "0.0" reads as 0, so it gives "false" on kind 1 and "0" otherwise.
        if (databaseKind == 1)
            literal = value.toDouble() != 0 ? QStringLiteral("true") : QStringLiteral("false");
        else
            literal = value.toDouble() != 0 ? QStringLiteral("1") : QStringLiteral("0");
        break;
    case FilterTypeClass::Date:
        if (!SqlDateLiteralOfText(value, databaseKind, &literal))
            return false;
        break;
    case FilterTypeClass::Text:
        if (op == QLatin1String("like"))
            literal = QLatin1String("'%") + SqlEscaped(value) + QLatin1String("%'");
        else
            literal = SqlQuoted(value);
        break;
    case FilterTypeClass::Other:
        // "12" stays bare, while "abc" is quoted.
        literal = IsDecimalNumber(value) ? value : SqlQuoted(value);
        break;
    }
    *piece = QStringLiteral("%1 %2 %3").arg(field.Name, op, literal);
    return true;
}
