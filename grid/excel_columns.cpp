/*
 * Converts between 0-based column indexes and one- or two-letter sheet column names. The two
 * functions count from different bases, so ExcelColumnName(27) gives "AB" while
 * ExcelColumnNumber("AB") gives 28.
 */
#include "grid/excel_columns.h"

QString ExcelColumnName(int column)
{
    if (column < 0)
        return QString();
    const int q = column / 26;
    const int r = column % 26;
    QString name;
    if (q >= 1 && q <= 26)
        name += QChar(u'A' + q - 1);
    name += QChar(u'A' + r);
    return name;
}

int ExcelColumnNumber(const QString &name)
{
    const auto letter = [](QChar c) { return c >= u'A' && c <= u'Z' ? c.unicode() - u'A' + 1 : 0; };
    if (name.size() == 1)
        return letter(name[0]);
    if (name.size() == 2 && letter(name[0]) && letter(name[1]))
        return 26 * letter(name[0]) + letter(name[1]);
    return 0;
}
