// The typed getters of CADORecordset and the rules by which values become text.
#include "data/ado_recordset.h"

#include "platform/db/ole_date.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <ctime>
#include <vector>

using platform::db::Error;
using platform::db::Value;
using platform::db::VarType;

namespace {

std::atomic<int> numberPrecision{0};

QString strftimeDate(const platform::db::DateParts &p, const QString &format)
{
    const QDate date(p.year, p.month, p.day);
    std::tm tm{};
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    tm.tm_wday = date.dayOfWeek() % 7;
    tm.tm_yday = date.dayOfYear() - 1;
    tm.tm_isdst = -1;
    const QByteArray pattern = format.toUtf8();
    std::vector<char> buffer(size_t(pattern.size()) * 8 + 64);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const size_t n = std::strftime(buffer.data(), buffer.size(), pattern.constData(), &tm);
        if (n > 0)
            return QString::fromUtf8(buffer.data(), qsizetype(n));
        buffer.resize(buffer.size() * 4);
    }
    return QString();
}

// Real numbers in the "%.*g" form, `digits` significant digits.
QString realText(double value, int digits)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general,
                                 std::clamp(digits, 1, 40));
    if (r.ec != std::errc())
        return QString::asprintf("%.*g", digits, value);
    return QString::fromLatin1(buffer, r.ptr - buffer);
}

// strftime codes over a stored date, independent of the time zone. The codes
// the system itself uses (%Y %m %d %H %M %S) are written here; a format with
// any other code goes through strftime.
QString formatDate(double oleDate, const QString &format)
{
    const platform::db::DateParts p = platform::db::datePartsFromOle(oleDate);
    if (p.year < 0 || p.year > 9999)
        return strftimeDate(p, format);
    const qsizetype n = format.size();
    QString out(n * 2, Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    char16_t *const begin = dst;
    auto two = [&dst](int v) {
        *dst++ = char16_t('0' + v / 10 % 10);
        *dst++ = char16_t('0' + v % 10);
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = format[i].unicode();
        if (c != '%' || i + 1 >= n) {
            *dst++ = c;
            continue;
        }
        switch (format[++i].unicode()) {
        case 'Y':
            two(p.year / 100);
            two(p.year % 100);
            break;
        case 'm': two(p.month); break;
        case 'd': two(p.day); break;
        case 'H': two(p.hour); break;
        case 'M': two(p.minute); break;
        case 'S': two(p.second); break;
        case '%': *dst++ = '%'; break;
        default: return strftimeDate(p, format);
        }
    }
    out.truncate(dst - begin);
    return out;
}

QDateTime dateTimeOf(double oleDate)
{
    const platform::db::DateParts p = platform::db::datePartsFromOle(oleDate);
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec));
}

} // namespace

void CADORecordset::SetNumberPrecision(int digits)
{
    numberPrecision = digits;
}

int CADORecordset::NumberPrecision()
{
    return numberPrecision;
}

const Value *CADORecordset::ReadValue(const QString &name)
{
    if (GetRecordCount() <= 0)
        return nullptr;
    const int index = Rows.fieldIndex(name);
    return index < 0 ? nullptr : ReadValue(index);
}

const Value *CADORecordset::ReadValue(int index)
{
    if (GetRecordCount() <= 0)
        return nullptr;
    if (const Value *v = Rows.current(index))
        return v;
    Value ignored;
    Error error;
    Rows.value(index, &ignored, &error);
    ReportError(error);
    return nullptr;
}

namespace {

bool intOf(const Value &v, int &out)
{
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
        out = 0;
        return true;
    case VarType::I2:
    case VarType::I4:
    case VarType::UI1:
    case VarType::Bool:
        out = int(v.integer());
        return true;
    case VarType::I8:
    case VarType::UI4:
        // Only what fits: a wider value is refused rather than wrapped.
        if (v.integer() < INT32_MIN || v.integer() > INT32_MAX)
            return false;
        out = int(v.integer());
        return true;
    default:
        return false;
    }
}

bool longOf(const Value &v, int64_t &out)
{
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
        out = 0;
        return true;
    case VarType::I2:
    case VarType::I4:
    case VarType::I8:
    case VarType::UI1:
    case VarType::UI4:
        out = v.integer();
        return true;
    default:
        return false;
    }
}

double doubleOf(const Value &v, bool byName)
{
    switch (v.type()) {
    case VarType::I2:
    case VarType::I4:
    case VarType::I8:
    case VarType::UI1:
    case VarType::UI4:
    case VarType::R4:
    case VarType::R8:
    case VarType::Decimal:
        return v.toDouble();
    case VarType::Date:
    case VarType::Cy:
        return byName ? v.toDouble() : 0.0;
    default:
        return 0.0;
    }
}

} // namespace

bool CADORecordset::GetFieldInt(const QString &name, int &value)
{
    return Read(name, value, intOf);
}

bool CADORecordset::GetFieldInt(int index, int &value)
{
    return Read(index, value, intOf);
}

bool CADORecordset::GetFieldLong(const QString &name, int64_t &value)
{
    return Read(name, value, longOf);
}

bool CADORecordset::GetFieldLong(int index, int64_t &value)
{
    return Read(index, value, longOf);
}

bool CADORecordset::GetFieldDouble(const QString &name, double &value)
{
    return Read(name, value, [](const Value &v, double &out) { return out = doubleOf(v, true), true; });
}

bool CADORecordset::GetFieldDouble(int index, double &value)
{
    return Read(index, value, [](const Value &v, double &out) { return out = doubleOf(v, false), true; });
}

bool CADORecordset::StringOf(const Value &v, const QString &dateFormat, bool byIndex, QString &out) const
{
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
        out.clear();
        return true;
    case VarType::I2:
    case VarType::I4:
    case VarType::I8:
    case VarType::UI1:
    case VarType::UI4:
        out = QString::number(v.integer());
        return true;
    case VarType::R4:
        out = realText(v.real(), 10);
        return true;
    case VarType::R8:
    case VarType::Decimal:
        out = realText(v.toDouble(), byIndex ? NumberPrecision() : 10);
        return true;
    case VarType::Date:
        out = formatDate(v.real(), dateFormat.isEmpty() ? QStringLiteral("%Y-%m-%d %H:%M:%S") : dateFormat);
        return true;
    case VarType::BStr:
        out = v.text();
        return true;
    default:
        return false; // currency, booleans, bytes
    }
}

bool CADORecordset::GetFieldString(const QString &name, QString &value, const QString &dateFormat)
{
    const Value *v = ReadValue(name);
    return v && StringOf(*v, dateFormat, false, value);
}

bool CADORecordset::GetFieldString(int index, QString &value, const QString &dateFormat)
{
    const Value *v = ReadValue(index);
    return v && StringOf(*v, dateFormat, true, value);
}

namespace {

bool dateTimeValueOf(const Value &v, QDateTime &out)
{
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
        out = QDateTime();
        return true;
    case VarType::Date:
        out = dateTimeOf(v.real());
        return true;
    default:
        return false;
    }
}

bool currencyOf(const Value &v, CurrencyValue &out)
{
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
        out = CurrencyValue{0, CurrencyValue::Null};
        return true;
    case VarType::Cy:
        out = CurrencyValue{v.integer(), CurrencyValue::Valid};
        return true;
    default:
        return false;
    }
}

} // namespace

bool CADORecordset::GetFieldDateTime(const QString &name, QDateTime &value)
{
    return Read(name, value, dateTimeValueOf);
}

bool CADORecordset::GetFieldDateTime(int index, QDateTime &value)
{
    return Read(index, value, dateTimeValueOf);
}

bool CADORecordset::GetFieldCurrency(const QString &name, CurrencyValue &value)
{
    return Read(name, value, currencyOf);
}

bool CADORecordset::GetFieldCurrency(int index, CurrencyValue &value)
{
    return Read(index, value, currencyOf);
}

bool CADORecordset::IsFieldNull(const QString &name)
{
    const int index = Rows.isOpen() ? Rows.fieldIndex(name) : -1;
    return index >= 0 && IsFieldNull(index);
}

bool CADORecordset::IsFieldNull(int index)
{
    Value v;
    Error error;
    if (!Rows.value(index, &v, &error)) {
        ReportError(error);
        return false;
    }
    return v.isNull();
}

bool CADORecordset::IsFieldEmpty(const QString &name)
{
    const int index = Rows.isOpen() ? Rows.fieldIndex(name) : -1;
    if (index < 0)
        return true;
    Value v;
    Error error;
    if (!Rows.value(index, &v, &error)) {
        ReportError(error);
        return false;
    }
    return v.isNull() || v.isEmpty();
}
