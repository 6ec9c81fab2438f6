#pragma once

#include <QString>
#include <QStringView>

// How values of a result show in the grid and in what is made from it.

// Whether a number's text already reads as the number written with that many
// decimals would: an optional minus, no leading zero, exactly those decimals, and
// few enough digits for a double to keep them all. Such a text is taken as it is.
bool IsWrittenWithPrecision(const QString &text, int precision);

// A value of a decimal column written with `precision` decimals: the text as it
// stands when it already is, else its leading number (0 when it has none).
QString DecimalCellText(const QString &text, int precision);

// A date value in a column's date format: "%Y-%m-%d %H:%M:%S" for "日期时间",
// "%H:%M:%S" for "时间", else "%Y-%m-%d". The value is read by the locale-free date
// reader (an ISO 'T' between day and time is taken too); a null string when it
// does not read as a date.
QString DateCellText(const QString &value, const QString &dateFormat);

// Whether the text a cell of a column of `type` shows for a value read from the
// database stands for less than that value: a number rounded away from digits
// that are not zeros, a date shown without a time of day that is not midnight,
// or without its day. Writing such a text back would change the stored value.
bool ShownLosesValue(int type, const QString &shown, const QString &read);

// How a column shows its values, as its heading says: the column's type, the
// decimals of a decimal column and the date format of a date column.
struct CellValueFormat {
    int type = 0;
    int precision = 0;
    QString dateFormat;
};

// A value as a column of that format shows it: decimals written with the
// column's precision, dates in its date format, anything else as it stands.
QString FormatCellValue(const CellValueFormat &format, const QString &value);

bool IsDecimalType(int type); // 4, 5, 6, 131
bool IsDateType(int type);    // 7, 133, 134, 135
