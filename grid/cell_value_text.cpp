/*
 * Turns values read from the database into the text a grid cell shows, and judges whether that
 * text drops part of the value. Decimal types (4, 5, 6, 131) and date types (7, 133 to 135) are
 * picked out by number. FormatCellValue sends decimals to the precision test and the number
 * formatter, and dates to DateCellText. Anything else, and any value that does not read, is left
 * as it stands.
 */
#include "grid/cell_value_text.h"

#include "core/date_text.h"
#include "core/number_text.h"

// With precision 2, "-12.50" passes, while "012.50" (leading zero), "12.5" (one decimal) and "12."
// (dot without digits) do not.
bool IsWrittenWithPrecision(const QString &text, int precision)
{
    const qsizetype size = text.size();
    qsizetype at = text.startsWith(u'-') ? 1 : 0;
    const qsizetype integerFrom = at;
    while (at < size && text[at] >= u'0' && text[at] <= u'9')
        ++at;
    const qsizetype integerDigits = at - integerFrom;
    if (integerDigits == 0 || (integerDigits > 1 && text[integerFrom] == u'0'))
        return false;
    qsizetype decimals = 0;
    if (at < size && text[at] == u'.') {
        ++at;
        while (at < size && text[at] >= u'0' && text[at] <= u'9') {
            ++at;
            ++decimals;
        }
        if (decimals == 0)
            return false;
    }
    if (at != size || decimals != precision || integerDigits + decimals > 15)
        return false;
    // A minus zero is left to the formatter.
    bool nonZero = integerFrom == 0;
    for (qsizetype i = integerFrom; i < size && !nonZero; ++i)
        nonZero = text[i] >= u'1' && text[i] <= u'9';
    return nonZero;
}

QString DecimalCellText(const QString &text, int precision)
{
    if (IsWrittenWithPrecision(text, precision))
        return text;
    return FormatNumberText(precision, text);
}

QString DateCellText(const QString &value, const QString &dateFormat)
{
    double when = 0;
    // The value is first read as it stands. Only when that fails is a 'T' at position 10 (just
    // after "YYYY-MM-DD") turned into a space.
    if (!ParseDateText(value, &when)) {
        // "2024-01-02T08:30:05", as some engines write a timestamp.
        if (value.size() < 11 || value[10] != u'T')
            return QString();
        QString spaced = value;
        spaced[10] = u' ';
        if (!ParseDateText(spaced, &when))
            return QString();
    }
    // The format names are compared exactly, so any other name, including an empty one, shows the
    // date alone.
    if (dateFormat == QStringLiteral("日期时间"))
        return FormatOleDate(when, DateTimeFormat());
    if (dateFormat == QStringLiteral("时间"))
        return FormatOleDate(when, TimeOnlyFormat());
    return FormatOleDate(when, DateOnlyFormat());
}

QString FormatCellValue(const CellValueFormat &format, const QString &value)
{
    // An empty value stays empty rather than being formatted as a number.
    if (value.isEmpty())
        return value;
    if (IsDecimalType(format.type)) {
        if (IsWrittenWithPrecision(value, format.precision))
            return value;
        bool ok = false;
        // The parsed double is thrown away; the test only keeps text such as "abc" from reaching
        // the formatter.
        value.toDouble(&ok);
        if (!ok)
            return value;
        // Rounded by its digits: a key of nineteen digits shows its own.
        return FormatNumberText(format.precision, value);
    }
    if (IsDateType(format.type)) {
        const QString shown = DateCellText(value, format.dateFormat);
        // A null result means the value did not read as a date, so the raw text is shown.
        return shown.isNull() ? value : shown;
    }
    return value;
}

bool IsDecimalType(int type)
{
    return type == 4 || type == 5 || type == 6 || type == 131;
}

bool IsDateType(int type)
{
    return type == 7 || (type >= 133 && type <= 135);
}

bool ShownLosesValue(int type, const QString &shown, const QString &read)
{
    if (shown == read)
        return false;
    if (IsDateType(type))
        return !(read.startsWith(shown) && (read.size() == shown.size() || read.mid(shown.size()) == u" 00:00:00"));
    if (!IsDecimalType(type))
        return true;
    // Plain decimal text is compared digit by digit, as it stands: lost are the
    // digits past those shown, unless they are all zeros.
    for (const QChar c : read) {
        // Text such as "1e5" is not plain decimal, so only the leading numbers are compared.
        if ((c < u'0' || c > u'9') && c != u'.' && c != u'-')
            return LeadingReal(shown) != LeadingReal(read);
    }
    const qsizetype readDot = read.indexOf(u'.');
    // A read value with no dot has no decimals to lose.
    if (readDot < 0)
        return false;
    const qsizetype shownDot = shown.indexOf(u'.');
    // With shown "3.14" two decimals are kept. Read "3.14159" then loses "159", while read
    // "3.1400" loses nothing.
    const qsizetype kept = shownDot < 0 ? 0 : shown.size() - shownDot - 1;
    for (qsizetype i = readDot + 1 + kept; i < read.size(); ++i) {
        if (read[i] != u'0')
            return true;
    }
    return false;
}
