#include "core/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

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

namespace {

// std::to_chars gives printf's "%.*g" and "%.*f" texts without the C locale
// and without printf's parsing of the format; result documents hold one
// number per cell.
QString charsText(double value, std::chars_format form, int precision)
{
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, form, precision);
    if (r.ec != std::errc())
        return QString::asprintf(form == std::chars_format::fixed ? "%.*f" : "%.*g", precision, value);
    return QString::fromLatin1(buffer, r.ptr - buffer);
}

} // namespace

QString DoubleToString(int digits, double value)
{
    // printf takes a negative precision as none given.
    return charsText(value, std::chars_format::general, digits < 0 ? 6 : digits);
}

QString FloatToString(float value)
{
    return DoubleToString(10, double(value));
}

QString FormatNumber(int precision, double value)
{
    if (precision < 0 || precision > 15)
        precision = 2;
    // The shortest text that reads back as the value, rounded half away from
    // zero in decimal: 2.5 gives "3" and a typed 2.675 gives "2.68", as users
    // read the numbers they entered.
    char shortest[400];
    const auto r = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::fixed);
    if (r.ec != std::errc() || !std::isfinite(value))
        return charsText(value, std::chars_format::fixed, precision);
    const char *p = shortest;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    const char *end = r.ptr;
    const char *dot = std::find(p, end, '.');
    std::string digits(p, dot); // whole part, then the kept decimals
    const char *fraction = dot == end ? end : dot + 1;
    const qsizetype available = end - fraction;
    for (int i = 0; i < precision; ++i)
        digits += i < available ? fraction[i] : '0';
    if (available > precision && fraction[precision] >= '5') {
        qsizetype i = qsizetype(digits.size()) - 1;
        for (; i >= 0 && digits[size_t(i)] == '9'; --i)
            digits[size_t(i)] = '0';
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[size_t(i)];
    }
    QString out;
    out.reserve(qsizetype(digits.size()) + 2);
    if (negative)
        out += QLatin1Char('-');
    const size_t whole = digits.size() - size_t(precision);
    out += QLatin1String(digits.data(), qsizetype(whole));
    if (precision > 0) {
        out += QLatin1Char('.');
        out += QLatin1String(digits.data() + whole, precision);
    }
    return out;
}

namespace {

QByteArray leadingLatin(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    QByteArray out;
    for (; i < text.size() && text[i].unicode() < 128; ++i)
        out += char(text[i].unicode());
    if (out.startsWith('+'))
        out.remove(0, 1);
    return out;
}

} // namespace

bool LeadingInteger(QStringView text, std::int64_t *value)
{
    const QByteArray t = leadingLatin(text);
    *value = 0;
    const auto r = std::from_chars(t.constData(), t.constData() + t.size(), *value);
    if (r.ec == std::errc::result_out_of_range)
        return false;
    if (r.ec != std::errc())
        *value = 0;
    return true;
}

double LeadingReal(QStringView text)
{
    const QByteArray t = leadingLatin(text);
    double value = 0;
    const auto r = std::from_chars(t.constData(), t.constData() + t.size(), value);
    return r.ec == std::errc() ? value : 0.0;
}

QString ColorToHtml(std::uint32_t colour)
{
    return QString::asprintf("#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF,
                             (colour >> 16) & 0xFF);
}
