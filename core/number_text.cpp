#include "core/number_text.h"

QString IntToString(int value)
{
    return QString::number(value);
}

QString LongToString(std::int32_t value)
{
    return QString::number(value);
}

QString ULongToString(std::uint32_t value)
{
    return QString::number(value);
}

QString DoubleToString(int digits, double value)
{
    return QString::asprintf("%.*g", digits, value);
}

QString FloatToString(float value)
{
    return DoubleToString(10, double(value));
}

QString FormatNumber(int precision, double value)
{
    if (precision < 0 || precision > 15)
        precision = 2;
    return QString::asprintf("%.*f", precision, value);
}

QString ColorToHtml(std::uint32_t colour)
{
    return QString::asprintf("#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF,
                             (colour >> 16) & 0xFF);
}
