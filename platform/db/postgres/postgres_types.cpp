/*
 * Maps PostgreSQL built-in type oids onto the ADO types a SQL Server provider would report, and
 * turns libpq's text-format cells into Values. describeColumn fills a Column's type, defined size
 * and numeric precision from the oid and typmod. cellValue parses one cell per oid, with helpers
 * for money, bytea hex and doubles. cellTextIsValueText and plainTextKind tell when a cell's raw
 * text can stand for its value without being parsed, and which VarType that value has. Oids not
 * listed are handled as text.
 */
#include "platform/db/postgres/postgres_types.h"

#include "platform/db/ado_types.h"
#include "platform/db/column_traits.h"
#include "platform/db/ole_date.h"

#include <charconv>
#include <cstdlib>

namespace platform::db::postgres {

using namespace ado;

namespace {

// Type oids of the built-in types (pg_type.dat).
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kChar = 18,
    kName = 19,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kJson = 114,
    kXml = 142,
    kFloat4 = 700,
    kFloat8 = 701,
    kUnknown = 705,
    kMoney = 790,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestamptz = 1184,
    kTimetz = 1266,
    kNumeric = 1700,
    kUuid = 2950,
    kJsonb = 3802,
};

// Returns -1 for any character that is not a hex digit of either case, which makes decodeByteaHex
// stop.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "-$1,234.56" or "($1,234.56)" with lc_monetary C: units of 1/10000.
Value moneyValue(const char *text, int length)
{
    // Every '-' or '(' marks the value negative, every other non-digit except '.' (currency sign,
    // group separator) is skipped, and digits past the fourth decimal are dropped without
    // rounding.
    bool negative = false, fraction = false, any = false;
    int64_t units = 0;
    int decimals = 0;
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '-' || c == '(')
            negative = true;
        else if (c == '.')
            fraction = true;
        else if (c >= '0' && c <= '9') {
            if (fraction) {
                if (decimals >= 4)
                    continue;
                ++decimals;
            }
            units = units * 10 + (c - '0');
            any = true;
        }
    }
    // Text with no digit at all is kept as text rather than read as zero.
    if (!any)
        return Value::fromText(QString::fromUtf8(text, length));
    // Scales to four decimals: "-$1,234.5" gathers 12345 with one decimal, becomes 12345000 and is
    // stored as -12345000, that is -1234.5.
    for (; decimals < 4; ++decimals)
        units *= 10;
    return Value::fromCurrencyUnits(negative ? -units : units);
}

} // namespace

void describeColumn(Oid type, int typmod, Column *c)
{
    int t = adVarWChar;
    int32_t size = 0;
    switch (type) {
    case kBool: t = adBoolean; break;
    case kInt2: t = adSmallInt; break;
    case kInt4: t = adInteger; break;
    case kInt8: t = adBigInt; break;
    case kOid: t = adUnsignedInt; break;
    case kFloat4: t = adSingle; break;
    case kFloat8: t = adDouble; break;
    case kMoney: t = adCurrency; break;
    case kNumeric:
        t = adNumeric;
        // The typmod of numeric(p,s) is ((p << 16) | s) + 4: numeric(10,2) arrives as 655366,
        // giving precision 10 and scale 2. A typmod below 4 (no declared precision) gives 38 and
        // 0.
        if (typmod >= 4) {
            c->precision = uint8_t(((typmod - 4) >> 16) & 0xffff);
            c->numericScale = uint8_t((typmod - 4) & 0xffff);
        } else {
            c->precision = 38;
            c->numericScale = 0;
        }
        break;
    case kDate: t = adDBDate; break;
    case kTime:
    case kTimetz: t = adDBTime; break;
    case kTimestamp:
    case kTimestamptz: t = adDBTimeStamp; break;
    case kBytea: t = adLongVarBinary; size = kLongBinarySize; break;
    case kText:
    case kJson:
    case kJsonb:
    case kXml: t = adLongVarWChar; size = kLongTextSize; break;
    case kVarchar:
        // The typmod of varchar(n) is n + 4, so varchar(50) arrives as 54 and gets size 50.
        if (typmod >= 4) {
            t = adVarWChar;
            size = typmod - 4;
        } else {
            t = adLongVarWChar; // varchar without a length, as nvarchar(max)
            size = kLongTextSize;
        }
        break;
    // A bpchar with no typmod is reported as one character wide.
    case kBpchar: t = adWChar; size = typmod >= 4 ? typmod - 4 : 1; break;
    case kChar: t = adWChar; size = 1; break;
    case kName: t = adVarWChar; size = 63; break;
    case kUuid: t = adGUID; break;
    // Any oid not listed, kUnknown among them, is reported as varying text 255 wide.
    default: t = adVarWChar; size = 255; break;
    }
    c->type = t;
    // Types given no size above (numbers, dates, GUID) take the fixed size of their ADO type.
    c->definedSize = size ? size : fixedDefinedSize(t);
}

QByteArray decodeByteaHex(const char *text, int length)
{
    if (length < 2 || text[0] != '\\' || text[1] != 'x')
        return QByteArray(text, length); // not hex output: keep the raw text
    QByteArray out;
    // Each byte takes two hex digits after "\x", so "\x4142" gives a 2-byte buffer. A lone
    // trailing digit fails the loop test and is ignored.
    out.resize((length - 2) / 2);
    char *dst = out.data();
    int n = 0;
    for (int i = 2; i + 1 < length; i += 2) {
        const int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        // A non-hex pair ends the decoding, and the truncate below keeps only the bytes read
        // before it.
        if (hi < 0 || lo < 0)
            break;
        dst[n++] = char(hi << 4 | lo);
    }
    out.truncate(n);
    return out;
}

namespace {

// The server's text of a double (shortest round trip, "NaN", "Infinity"):
// read without strtod's locale, several times faster.
double realOf(const char *text, int length)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(text, text + length, value);
    // from_chars must consume the full length. Any text it refuses or reads only in part goes to
    // strtod instead.
    if (ec == std::errc() && end == text + length)
        return value;
    return std::strtod(text, nullptr);
}

} // namespace

Value cellValue(const char *text, int length, Oid type)
{
    // strtol, strtof and their kin stop at the first character that is not part of the number, so
    // these cases do not use length.
    switch (type) {
    case kInt2:
        return Value::fromI2(int16_t(std::strtol(text, nullptr, 10)));
    case kInt4:
        return Value::fromI4(int32_t(std::strtol(text, nullptr, 10)));
    case kInt8:
        return Value::fromI8(std::strtoll(text, nullptr, 10));
    case kOid:
        return Value::fromUI4(uint32_t(std::strtoul(text, nullptr, 10)));
    case kFloat4:
        return Value::fromR4(std::strtof(text, nullptr));
    case kFloat8:
        return Value::fromR8(realOf(text, length));
    case kNumeric:
        // Numeric text is kept as a decimal string, so no digit is lost to a binary double.
        return Value::fromDecimal(QString::fromLatin1(text, length));
    case kMoney:
        return moneyValue(text, length);
    case kBool:
        // Only a leading 't' reads as true; "f", or an empty text, is false.
        return Value::fromBool(length > 0 && text[0] == 't');
    case kDate:
    case kTime:
    case kTimetz:
    case kTimestamp:
    case kTimestamptz: {
        double d = 0;
        // Dates and times become ADO date numbers wherever parseDateText accepts them.
        if (parseDateText(QLatin1String(text, length), &d))
            return Value::fromDate(d);
        return Value::fromText(QString::fromLatin1(text, length)); // "infinity" and the like
    }
    case kBytea:
        return Value::fromBytes(decodeByteaHex(text, length));
    case kBpchar:
        // A fixed-width text comes padded with blanks the engine itself does not
        // count ('AB' = 'AB    '): the value is the text without them, so that it
        // finds the same rows as a varchar wherever it is used again.
        while (length > 0 && text[length - 1] == ' ')
            --length;
        return Value::fromText(QString::fromUtf8(text, length));
    default:
        return Value::fromText(QString::fromUtf8(text, length));
    }
}

bool cellTextIsValueText(const char *text, int length, Oid type, bool withDates)
{
    // Types whose Value comes from parsing never pass. A timestamp passes only with withDates and
    // the plain form, and a bpchar only when cellValue would trim no trailing blank.
    switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return true;
    case kTimestamp:
        return withDates && isPlainDateTimeText(text, length);
    case kFloat4:
    case kFloat8:
    case kNumeric:
    case kMoney:
    case kBool:
    case kDate:
    case kTime:
    case kTimetz:
    case kTimestamptz:
    case kBytea:
        return false;
    case kBpchar:
        return length == 0 || text[length - 1] != ' ';
    default:
        return true; // read as text
    }
}

VarType plainTextKind(Oid type)
{
    // Matches the cases that cellTextIsValueText passes: integers keep their width, a timestamp is
    // a Date, and everything else is text.
    switch (type) {
    case kInt2:
        return VarType::I2;
    case kInt4:
        return VarType::I4;
    case kInt8:
        return VarType::I8;
    case kOid:
        return VarType::UI4;
    case kTimestamp:
        return VarType::Date;
    default:
        return VarType::BStr;
    }
}

} // namespace platform::db::postgres
