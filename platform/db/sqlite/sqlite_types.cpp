/*
 * Turns SQLite cells into the ADO-typed values a RowSet holds. declaredColumn maps a column's
 * declared type text (lower-cased, with size and scale split off) to an ADO type and sizes through
 * kKinds, and falls back to substring checks. cellValue then converts each cell by its storage
 * class to that type, and keeps the text or bytes when a conversion fails. putCell fills the row
 * being built, passing texts through as UTF-8 where it can and otherwise going through cellValue.
 * Columns with no declared type are stored first with looseCellValue; once all rows are in,
 * settleInferredColumn picks a type from their values and rewrites the cells.
 */
#include "platform/db/sqlite/sqlite_types.h"

#include "platform/db/ado_types.h"
#include "platform/db/column_traits.h"
#include "platform/db/ole_date.h"

#include <QByteArrayView>
#include <QList>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace platform::db::sqlite {

using namespace ado;

namespace {

// One entry of the lookup table: a declared name as declaredColumn compares it, and the ADO type
// it gives.
struct Kind {
    const char *name;
    int type;
};

// Declared type names (lower case, size removed) and the ADO type the Jet or SQL
// Server provider reports for such a column.
constexpr Kind kKinds[] = {
    {"integer", adInteger},       {"int", adInteger},          {"long", adInteger},
    {"counter", adInteger},       {"autoincrement", adInteger}, {"mediumint", adInteger},
    {"int4", adInteger},          {"integer4", adInteger},     {"smallint", adSmallInt},
    {"short", adSmallInt},        {"int2", adSmallInt},        {"integer2", adSmallInt},
    {"tinyint", adUnsignedTinyInt}, {"byte", adUnsignedTinyInt}, {"integer1", adUnsignedTinyInt},
    {"bigint", adBigInt},         {"int8", adBigInt},          {"real", adDouble},
    {"double", adDouble},         {"double precision", adDouble}, {"float", adDouble},
    {"float8", adDouble},         {"number", adDouble},        {"ieeedouble", adDouble},
    {"single", adSingle},         {"float4", adSingle},        {"ieeesingle", adSingle},
    {"currency", adCurrency},     {"money", adCurrency},       {"smallmoney", adCurrency},
    {"numeric", adNumeric},       {"decimal", adNumeric},      {"dec", adNumeric},
    {"datetime", adDate},         {"date", adDate},            {"time", adDate},
    {"timestamp", adDate},        {"smalldatetime", adDate},   {"bit", adBoolean},
    {"boolean", adBoolean},       {"bool", adBoolean},         {"yesno", adBoolean},
    {"logical", adBoolean},       {"varchar", adVarWChar},     {"nvarchar", adVarWChar},
    {"character varying", adVarWChar}, {"char varying", adVarWChar}, {"varchar2", adVarWChar},
    {"string", adVarWChar},       {"char", adWChar},           {"nchar", adWChar},
    {"character", adWChar},       {"memo", adLongVarWChar},    {"longtext", adLongVarWChar},
    {"ntext", adLongVarWChar},    {"longchar", adLongVarWChar}, {"note", adLongVarWChar},
    {"clob", adLongVarWChar},     {"longbinary", adLongVarBinary}, {"image", adLongVarBinary},
    {"blob", adLongVarBinary},    {"oleobject", adLongVarBinary}, {"general", adLongVarBinary},
    {"varbinary", adVarBinary},   {"binary", adBinary},        {"guid", adGUID},
    {"uniqueidentifier", adGUID},
};

// The checks run in this order and the first hit wins: "unsigned big int" gives adInteger,
// "floating" gives adDouble, and a name matching none, such as "xyz", gives adNumeric.
int typeByAffinity(const QByteArray &name)
{
    // SQLite's own affinity rules for names outside the table.
    if (name.contains("int"))
        return adInteger;
    if (name.contains("char") || name.contains("clob") || name.contains("text"))
        return adLongVarWChar;
    if (name.contains("blob"))
        return adLongVarBinary;
    if (name.contains("real") || name.contains("floa") || name.contains("doub"))
        return adDouble;
    return adNumeric;
}

QString utf8Text(sqlite3_stmt *st, int i)
{
    // sqlite3_column_text is called before sqlite3_column_bytes, so the byte count is that of the
    // text form, even when the cell is stored as a number.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
    return QString::fromUtf8(p, sqlite3_column_bytes(st, i));
}

QByteArray blobBytes(sqlite3_stmt *st, int i)
{
    // The blob is fetched before its size, for the same reason as in utf8Text: the count then
    // matches the form just returned.
    const void *p = sqlite3_column_blob(st, i);
    return QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(st, i));
}

Value integerOfType(int64_t v, int type)
{
    // A value is narrowed only when it fits the column's type; otherwise it falls through to
    // Value::fromInteger. For example, 300 in an adUnsignedTinyInt column is not made a UI1.
    switch (type) {
    case adSmallInt:
        if (v >= INT16_MIN && v <= INT16_MAX)
            return Value::fromI2(int16_t(v));
        break;
    case adUnsignedTinyInt:
        if (v >= 0 && v <= 255)
            return Value::fromUI1(uint8_t(v));
        break;
    case adBigInt:
        return Value::fromI8(v);
    default:
        break;
    }
    return Value::fromInteger(v);
}

bool parseInteger(const QString &text, int64_t *out)
{
    // Blanks around the number are ignored, so " 42 " reads as 42, while "4.2" or a number beyond
    // 64 bits fails and the caller keeps the text.
    bool ok = false;
    *out = text.trimmed().toLongLong(&ok);
    return ok;
}

// The shortest text that reads back as the same double: SQLite's own text of
// a real keeps only fifteen digits of it.
QString shortestRealText(double value)
{
    char text[64];
    // std::to_chars with no precision writes the shortest form that reads back to the same double,
    // so 0.1 gives "0.1" and not "0.10000000000000001". The 17-digit form is used only if that
    // fails.
    const auto written = std::to_chars(text, text + sizeof text, value);
    return written.ec == std::errc() ? QString::fromLatin1(text, written.ptr - text) : QString::number(value, 'g', 17);
}

bool parseReal(const QString &text, double *out)
{
    bool ok = false;
    *out = text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

bool declaredColumn(const char *declaredType, Column *column)
{
    // Without a declared type the column is left untouched, and the caller infers the type from
    // the values.
    if (!declaredType || !*declaredType)
        return false;
    QByteArray name = QByteArray(declaredType).trimmed().toLower();
    int size = -1, scale = -1;
    // For "decimal(10, 2)" the name becomes "decimal", size 10 and scale 2. If ")" is missing, the
    // rest of the text is taken. A size that is not a number stays -1.
    const qsizetype open = name.indexOf('(');
    if (open >= 0) {
        const qsizetype close = name.indexOf(')', open);
        const QByteArray inside = name.mid(open + 1, close < 0 ? -1 : close - open - 1);
        const QList<QByteArray> parts = inside.split(',');
        bool ok = false;
        size = parts.value(0).trimmed().toInt(&ok);
        if (!ok)
            size = -1;
        if (parts.size() > 1)
            scale = parts[1].trimmed().toInt();
        name = name.left(open).trimmed();
    }
    // "integer primary key", "int not null": the first words name the type.
    int type = -1;
    // A name matches an entry exactly or as its first word: "integer primary key" matches
    // "integer". "int8" does not match "int", because the byte after "int" is '8', not a blank.
    // The first entry that matches wins.
    for (const Kind &k : kKinds) {
        const QByteArrayView kn(k.name);
        if (name == kn || (name.startsWith(kn) && name.size() > kn.size() && name[kn.size()] == ' ')) {
            type = k.type;
            break;
        }
    }
    // "text" is not in the table: "text(50)" becomes adVarWChar of size 50, and a bare "text"
    // becomes adLongVarWChar.
    if (name == "text")
        type = size > 0 ? adVarWChar : adLongVarWChar; // Text(n) is Jet's Text, a bare TEXT its Memo
    if (type < 0)
        type = typeByAffinity(name);

    column->type = type;
    // Starts from the type's fixed size; the switch below overrides it for the sized and long
    // kinds.
    column->definedSize = fixedDefinedSize(type);
    switch (type) {
    case adVarWChar:
    case adWChar:
        // A character column with no size given, such as a bare "varchar", is given 255; a binary
        // column with no size is given 510.
        column->definedSize = size > 0 ? size : 255;
        break;
    case adVarBinary:
    case adBinary:
        column->definedSize = size > 0 ? size : 510;
        break;
    case adLongVarWChar:
        column->definedSize = kMemoSize;
        break;
    case adLongVarBinary:
        column->definedSize = kLongBinarySize;
        break;
    case adNumeric:
        // "numeric(10,2)" gives precision 10 and scale 2; a bare "numeric" gives 18 and 0.
        column->precision = uint8_t(size > 0 ? size : 18);
        column->numericScale = uint8_t(scale > 0 ? scale : 0);
        break;
    default:
        break;
    }
    return true;
}

Value cellValue(sqlite3_stmt *st, int i, int type)
{
    const int storage = sqlite3_column_type(st, i);
    // A NULL cell is null whatever the column's type.
    if (storage == SQLITE_NULL)
        return Value::null();
    switch (type) {
    case adSmallInt:
    case adInteger:
    case adUnsignedTinyInt:
    case adBigInt:
        if (storage == SQLITE_INTEGER)
            return integerOfType(sqlite3_column_int64(st, i), type);
        // A real stored in an integer column stays a double (R8) and is not truncated.
        if (storage == SQLITE_FLOAT)
            return Value::fromR8(sqlite3_column_double(st, i));
        if (storage == SQLITE_TEXT) {
            const QString text = utf8Text(st, i);
            int64_t v = 0;
            if (parseInteger(text, &v))
                return integerOfType(v, type);
            return Value::fromText(text);
        }
        return Value::fromBytes(blobBytes(st, i));
    case adSingle:
    case adDouble: {
        double v = 0;
        // Both integer and real storage are read as a double here.
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            v = sqlite3_column_double(st, i);
        else if (storage == SQLITE_TEXT) {
            const QString text = utf8Text(st, i);
            if (!parseReal(text, &v))
                return Value::fromText(text);
        } else
            return Value::fromBytes(blobBytes(st, i));
        // For adSingle the double is narrowed to float.
        return type == adSingle ? Value::fromR4(float(v)) : Value::fromR8(v);
    }
    case adNumeric:
        if (storage == SQLITE_BLOB)
            return Value::fromBytes(blobBytes(st, i));
        // A real goes through shortestRealText; integer and text cells are taken as the engine's
        // text of them, so 5 becomes the decimal "5".
        if (storage == SQLITE_FLOAT)
            return Value::fromDecimal(shortestRealText(sqlite3_column_double(st, i)));
        return Value::fromDecimal(utf8Text(st, i));
    case adCurrency:
        // Currency is held in units of 1/10000: the integer 3 becomes 30000, and 1.23456 becomes
        // llround(12345.6) = 12346.
        if (storage == SQLITE_INTEGER)
            return Value::fromCurrencyUnits(sqlite3_column_int64(st, i) * 10000);
        if (storage == SQLITE_FLOAT)
            return Value::fromCurrencyUnits(std::llround(sqlite3_column_double(st, i) * 10000.0));
        if (storage == SQLITE_TEXT) {
            const QString text = utf8Text(st, i);
            double v = 0;
            if (parseReal(text, &v))
                return Value::fromCurrencyUnits(std::llround(v * 10000.0));
            return Value::fromText(text);
        }
        return Value::fromBytes(blobBytes(st, i));
    case adDate:
        if (storage == SQLITE_TEXT) {
            const QString text = utf8Text(st, i);
            double d = 0;
            if (parseDateText(text, &d))
                return Value::fromDate(d);
            return Value::fromText(text);
        }
        if (storage == SQLITE_BLOB)
            return Value::fromBytes(blobBytes(st, i));
        // An integer or real cell is taken as the date's number as stored.
        return Value::fromDate(sqlite3_column_double(st, i));
    case adBoolean:
        // Any nonzero number is true. Text is checked against the words true/yes/on and
        // false/no/off, then as an integer, so "2" is true.
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return Value::fromBool(sqlite3_column_double(st, i) != 0.0);
        if (storage == SQLITE_TEXT) {
            const QString text = utf8Text(st, i).trimmed().toLower();
            if (text == QLatin1String("true") || text == QLatin1String("yes") || text == QLatin1String("on"))
                return Value::fromBool(true);
            if (text == QLatin1String("false") || text == QLatin1String("no") || text == QLatin1String("off"))
                return Value::fromBool(false);
            int64_t v = 0;
            if (parseInteger(text, &v))
                return Value::fromBool(v != 0);
            return Value::fromText(text);
        }
        return Value::fromBytes(blobBytes(st, i));
    case adLongVarBinary:
    case adVarBinary:
    case adBinary:
        return Value::fromBytes(blobBytes(st, i));
    default:
        // Text-like and unlisted types get the cell's text; a number becomes the engine's text of
        // it.
        return Value::fromText(utf8Text(st, i));
    }
}

void putCell(sqlite3_stmt *st, int i, int type, RowSet *rows)
{
    const int storage = sqlite3_column_type(st, i);
    const auto keepText = [&](VarType kind) {
        rows->putUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i), kind);
    };
    switch (type) {
    // -1 marks a column with no declared type. Text is kept as UTF-8 BStr, and other cells are
    // kept loose until settleInferredColumn fixes the type.
    case -1:
        if (storage == SQLITE_TEXT)
            keepText(VarType::BStr);
        else
            rows->put(looseCellValue(st, i));
        return;
    case adDate:
        // A date in the default format is kept as its text, read as it stands.
        if (storage == SQLITE_TEXT
            && isPlainDateTimeText(reinterpret_cast<const char *>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i))) {
            keepText(VarType::Date);
            return;
        }
        // Text in any other format goes through cellValue, which parses it as a date or keeps it
        // as text.
        rows->put(cellValue(st, i, type));
        return;
    case adSmallInt:
    case adInteger:
    case adUnsignedTinyInt:
    case adBigInt:
    case adSingle:
    case adDouble:
    case adCurrency:
    case adBoolean:
        rows->put(cellValue(st, i, type));
        return;
    case adLongVarBinary:
    case adVarBinary:
    case adBinary:
        // Whatever the storage, the bytes are the engine's blob of it (a stored
        // design is tens of kilobytes: it goes into the rows in one copy).
        if (storage == SQLITE_NULL) {
            rows->put(Value::null());
        } else {
            // The blob is read before its size, so the size matches the bytes returned.
            const char *bytes = static_cast<const char *>(sqlite3_column_blob(st, i));
            rows->putBytes(bytes, sqlite3_column_bytes(st, i));
        }
        return;
    case adNumeric:
        // A real's own text keeps fifteen digits of it: a real is read whole.
        if (storage == SQLITE_NULL || storage == SQLITE_BLOB || storage == SQLITE_FLOAT)
            rows->put(cellValue(st, i, type));
        else
            keepText(VarType::Decimal);
        return;
    // Text-like types and any type not listed: non-null cells are kept as text.
    default:
        if (storage == SQLITE_NULL)
            rows->put(Value::null());
        else
            keepText(VarType::BStr);
        return;
    }
}

Value looseCellValue(sqlite3_stmt *st, int i)
{
    // Integers always come out 64-bit here; settleInferredColumn narrows them later if it can.
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return Value::fromI8(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT:
        return Value::fromR8(sqlite3_column_double(st, i));
    case SQLITE_TEXT:
        return Value::fromText(utf8Text(st, i));
    case SQLITE_BLOB:
        return Value::fromBytes(blobBytes(st, i));
    default:
        return Value::null();
    }
}

void settleInferredColumn(RowSet *rows, int c)
{
    // The first pass only gathers flags. Cells of any other type, nulls among them, hit `continue`
    // and leave `any` false.
    bool text = false, real = false, blob = false, wide = false, any = false;
    const int64_t n = rows->rowCount();
    for (int64_t r = 0; r < n; ++r) {
        const Value v = rows->value(r, c);
        switch (v.type()) {
        case VarType::BStr:
            text = true;
            break;
        case VarType::R8:
            real = true;
            break;
        case VarType::Bytes:
            blob = true;
            break;
        case VarType::I8:
            // An integer outside the 32-bit range, such as 3000000000, makes the column adBigInt
            // unless a text, blob or real cell decides first.
            if (v.integer() < INT32_MIN || v.integer() > INT32_MAX)
                wide = true;
            break;
        default:
            continue;
        }
        any = true;
    }
    Column &col = rows->columns[size_t(c)];
    int type = adInteger;
    // The order of precedence is text, then blob, then real, then 64-bit integer; with none of
    // these the column is adInteger.
    if (text)
        type = adVarWChar;
    else if (blob)
        type = adLongVarBinary;
    else if (real)
        type = adDouble;
    else if (wide)
        type = adBigInt;
    col.type = type;
    col.definedSize = type == adVarWChar ? 255 : type == adLongVarBinary ? kLongBinarySize : fixedDefinedSize(type);
    col.attributes = columnAttributes(type, false);
    // With no counted values, the column stays adInteger and its cells are left as they are, as
    // for an aggregate over an empty table.
    if (!any)
        return;
    for (int64_t r = 0; r < n; ++r) {
        const Value v = rows->value(r, c);
        if (v.isNull())
            continue;
        switch (type) {
        case adVarWChar:
            // Integers become their decimal text, reals their text with 15 significant digits
            // (0.1+0.2 gives "0.3"), and bytes are read as UTF-8.
            if (v.type() == VarType::I8)
                rows->setValue(r, c, Value::fromText(QString::number(v.integer())));
            else if (v.type() == VarType::R8)
                rows->setValue(r, c, Value::fromText(QString::number(v.real(), 'g', 15)));
            else if (v.type() == VarType::Bytes)
                rows->setValue(r, c, Value::fromText(QString::fromUtf8(v.bytes())));
            break;
        case adDouble:
            // In a real column, integer cells become doubles; reals are left as they are.
            if (v.type() == VarType::I8)
                rows->setValue(r, c, Value::fromR8(double(v.integer())));
            break;
        case adInteger:
            // This branch is taken only when no text, blob, real or wide flag was set, so each I8
            // cell here fits 32 bits. An adBigInt column keeps its I8 cells unchanged.
            rows->setValue(r, c, Value::fromI4(int32_t(v.integer())));
            break;
        default:
            break;
        }
    }
}

} // namespace platform::db::sqlite
