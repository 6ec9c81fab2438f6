// Field values as the texts that result documents, reports and totals carry.
#include "data/ado_recordset.h"
#include "data/attachment_names.h"

#include "core/base64.h"
#include "core/date_text.h"
#include "core/file_value.h"
#include "core/number_text.h"
#include "core/object_encoding.h"
#include "core/ole_file.h"
#include "data/field_value_reading.h"
#include "platform/db/column_traits.h"
#include "platform/db/exact_number.h"
#include "platform/program_folder.h"
#include "platform/request_deadline.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

using platform::db::Value;
using platform::db::VarType;
using platform::db::TypeClass;
using platform::db::typeClassOf;

namespace {

// The columns of model nodes and navigation panels that hold designs.
bool isDesignColumn(const QString &name)
{
    // The names match in any letter case.
    return name.compare(QLatin1String("showobject"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("navigate"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("navigatetip"), Qt::CaseInsensitive) == 0;
}

// Null when ObjectCast finds no COleFile in what BytesToObject gives.
std::unique_ptr<COleFile> storedFileRecord(const QByteArray &bytes)
{
    return ObjectCast<COleFile>(BytesToObject(bytes));
}

// Only a name that IsPlainFileName accepts is joined to the program folder's UserData path. A
// refused name, a file that won't open and a read error each give an empty text, never a partial
// one.
QString storedFileBase64(const QString &storedName)
{
    // A stored file record names a file of the "UserData" folder.
    if (!IsPlainFileName(storedName))
        return QString();
    QFile file(platform::programFolder() + QStringLiteral("/UserData/") + storedName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return QString();
    return BytesToBase64(bytes);
}

// Modes other than 0, 1 and 2 give an empty format.
QString dateFormatFor(int mode)
{
    switch (mode) {
    case 0: return DateOnlyFormat();
    case 1: return DateTimeFormat();
    case 2: return TimeOnlyFormat();
    default: return QString();
    }
}

} // namespace

// The display form ignores the column and mode: a stored file record shows as FileValueText of its
// two names, and anything else is empty. In the full form the design columns give all their bytes
// in Base64 whatever the mode. Other columns give text only for modes 1 and 2, and only when the
// bytes hold a stored file record.
QString CADORecordset::LongBinaryText(int index, const QByteArray &bytes, int mode, TextForm form) const
{
    if (form == TextForm::Display) {
        const std::unique_ptr<COleFile> file = storedFileRecord(bytes);
        return file ? FileValueText(file->First, file->Second) : QString();
    }
    if (isDesignColumn(Rows.column(index).name))
        return BytesToBase64(bytes);
    if (mode != 1 && mode != 2)
        return QString();
    const std::unique_ptr<COleFile> file = storedFileRecord(bytes);
    if (!file)
        return QString();
    return mode == 1 ? file->First : storedFileBase64(file->Second);
}

bool CADORecordset::GetFieldCellTextAt(int index, int mode, platform::db::CellText *out)
{
    return GetFieldCellTextAt(index, typeClassOf(GetFieldTypeAt(index)), mode, out);
}

// The fast path serves text columns, integer columns and, only with mode 1, date columns; anything
// else answers false at once so the caller makes the value. An integer column counts only when the
// engine's value was I2, I4, I8 or UI4, and a date column only when the value was a date.
bool CADORecordset::GetFieldCellTextAt(int index, TypeClass kind, int mode, platform::db::CellText *out)
{
    // Texts, whole numbers and dates in the default format come as the engine's
    // own text where it has it, without a value made and printed again.
    if (kind != TypeClass::Text && kind != TypeClass::Integer && (kind != TypeClass::Date || mode != 1))
        return false;
    VarType is = VarType::Empty;
    if (!Rows.currentText(index, true, out, &is)) // none without a current record
        return false;
    const bool whole = is == VarType::I2 || is == VarType::I4 || is == VarType::I8 || is == VarType::UI4;
    return kind == TypeClass::Text || (kind == TypeClass::Integer && whole)
           || (kind == TypeClass::Date && is == VarType::Date);
}

namespace {

// The number a real or currency column's text shows.
double shownNumberOf(const Value &v, TypeClass kind, bool byName)
{
    if (kind != TypeClass::Currency)
        return DoubleOfValue(v, byName);
    CurrencyValue money;
    CurrencyOfValue(v, money);
    return money.ToDouble();
}

} // namespace

namespace {

// Zeros after the point of the number written from `first` to `end` until it
// has `minDecimals`.
char *padDecimals(char *first, char *end, int minDecimals)
{
    // For "19.99" and 6 decimals, two are present, so four zeros follow: "19.990000". "5" with 2
    // decimals gets a point and becomes "5.00". The caller must leave room after `end` for the
    // point and the zeros.
    char *point = std::find(first, end, '.');
    const int have = point == end ? 0 : int(end - point - 1);
    if (have >= minDecimals)
        return end;
    if (point == end)
        *end++ = '.';
    return std::fill_n(end, minDecimals - have, '0');
}

// A decimal's or an amount's exact text, rounded to `precision` decimals (0 to
// 15, else 2) as FormatNumber rounds; none for a value of another kind.
std::optional<QString> exactShownNumber(const Value &v, int precision)
{
    // Only decimals, amounts and texts qualify, and only when exactNumberOfValue reads them; the
    // rounding works on the digits.
    if (v.type() != VarType::Decimal && v.type() != VarType::Cy && v.type() != VarType::BStr)
        return std::nullopt;
    platform::db::ExactNumber n;
    if (!platform::db::exactNumberOfValue(v, &n))
        return std::nullopt;
    if (precision < 0 || precision > 15)
        precision = 2;
    return platform::db::exactNumberText(platform::db::roundedExactNumber(n, precision), precision);
}

} // namespace

char *CADORecordset::WriteFieldNumberTextAt(int index, TypeClass kind, int minDecimals, char *first)
{
    // Without a current record the number reads as zero, as in TextAt.
    Value v;
    // A failed read leaves an Empty value, which falls through to the formatting at the end.
    if (!ReadValue(index, &v))
        v = Value();
    switch (v.type()) {
    case VarType::R8:
        if (std::isfinite(v.real()))
            return padDecimals(first, WriteShortestFixed(first, v.real()), minDecimals);
        break;
    case VarType::R4: {
        const float single = float(v.real());
        if (!std::isfinite(single))
            break;
        // A float prints in the shortest fixed form for single precision, so 19.99f writes "19.99"
        // rather than the double's longer digits. The last 16 bytes of the room are kept free for
        // padDecimals.
        const auto written = std::to_chars(first, first + kNumberTextRoom - 16, single, std::chars_format::fixed);
        if (written.ec == std::errc())
            return padDecimals(first, written.ptr, minDecimals);
        break;
    }
    case VarType::Decimal:
    case VarType::Cy:
    case VarType::BStr:
        return nullptr; // GetFieldNumberTextAt: every digit
    default:
        break;
    }
    return WriteFormatNumber(first, minDecimals, shownNumberOf(v, kind, false));
}

QString CADORecordset::GetFieldNumberTextAt(int index, TypeClass kind, int minDecimals)
{
    Value v;
    if (!ReadValue(index, &v))
        v = Value();
    platform::db::ExactNumber n;
    // Decimals, amounts and texts that read as exact numbers print by their digits through
    // exactNumberText. Others are written into a local buffer, reading the value again; when that
    // gives null (an exact kind that didn't read), FormatNumber makes the text from the shown
    // double.
    if ((v.type() == VarType::Decimal || v.type() == VarType::Cy || v.type() == VarType::BStr)
        && platform::db::exactNumberOfValue(v, &n))
        return platform::db::exactNumberText(n, minDecimals);
    char text[kNumberTextRoom];
    const char *end = WriteFieldNumberTextAt(index, kind, minDecimals, text);
    return end ? QString::fromLatin1(text, end - text) : FormatNumber(minDecimals, shownNumberOf(v, kind, false));
}

QString CADORecordset::TextAt(int index, int precision, int mode, TextForm form, bool byName)
{
    // A column of no known class gives an empty text before anything is read. Otherwise the
    // engine's own text is taken when GetFieldCellTextAt allows it, and only when it doesn't is
    // the value read and made.
    const int type = GetFieldTypeAt(index);
    const TypeClass kind = typeClassOf(type);
    if (kind == TypeClass::Other)
        return QString();
    platform::db::CellText cell;
    if (GetFieldCellTextAt(index, mode, &cell))
        return cell.toString();
    // Without a current record the getters give nothing and numbers read as zero.
    Value v;
    if (!ReadValue(index, &v))
        v = Value();
    switch (kind) {
    case TypeClass::SmallInteger:
    case TypeClass::Boolean: {
        int n = 0;
        IntOfValue(v, n);
        return IntToString(n);
    }
    case TypeClass::Integer: {
        // Big integers show whole, not cut to 32 bits.
        int64_t n = 0;
        LongOfValue(v, n);
        return QString::number(n);
    }
    case TypeClass::Real:
    case TypeClass::Currency:
        // A decimal or an amount is rounded by its digits, never through a double.
        if (const std::optional<QString> exact = exactShownNumber(v, precision))
            return *exact;
        return FormatNumber(precision, shownNumberOf(v, kind, byName));
    case TypeClass::Date:
        // A date column whose value is not a date (null, empty or no current record) gives an
        // empty text.
        if (v.type() != VarType::Date)
            return QString();
        return FormatOleDate(v.real(), dateFormatFor(mode));
    case TypeClass::Binary:
        // Only a bytes value is turned into text; null or a failed read gives an empty text.
        if (v.type() != VarType::Bytes)
            return QString();
        return LongBinaryText(index, v.bytes(), mode, form);
    case TypeClass::Text: {
        QString text;
        // A double in a text column prints with NumberPrecision digits when read by index and with
        // 10 when read by name, since StringOf receives the inverse of byName.
        StringOf(v, QString(), !byName, text);
        return text;
    }
    case TypeClass::Other:
        break;
    }
    return QString();
}

QString CADORecordset::GetFieldText(const QString &name, int precision, int mode)
{
    if (!FieldExists(name))
        return QString();
    return TextAt(Rows.fieldIndex(name), precision, mode, TextForm::Full, true);
}

QString CADORecordset::GetFieldTextAt(int index, int precision, int mode)
{
    return TextAt(index, precision, mode, TextForm::Full, false);
}

QString CADORecordset::GetFieldDisplayText(const QString &name, int precision, int mode)
{
    if (!FieldExists(name))
        return QString();
    return TextAt(Rows.fieldIndex(name), precision, mode, TextForm::Display, true);
}

QString CADORecordset::GetFieldDisplayTextAt(int index, int precision, int mode)
{
    return TextAt(index, precision, mode, TextForm::Display, false);
}

bool CADORecordset::TotalOf(const QString &name, FieldTotal *total)
{
    if (!FieldExists(name) || !IsOpen())
        return false;
    const int index = Rows.fieldIndex(name);
    total->Type = GetFieldTypeAt(index);
    const TypeClass kind = typeClassOf(total->Type);
    const bool summable = kind == TypeClass::SmallInteger || kind == TypeClass::Integer || kind == TypeClass::Real
                          || kind == TypeClass::Currency;
    // The cursor is moved to the first record before the walk and again after it, also when the
    // time runs out. On every return after this point the caller finds the cursor on the first
    // record.
    MoveFirst();
    // Every record counts; the sum is kept in 64 bits so that a long column
    // never wraps.
    total->Records = GetRecordCount();
    if (summable) {
        // A request's rows are summed only until its time is up.
        int64_t walked = 0;
        for (; !IsEof(); MoveNext()) {
            // The time is checked once every 1024 records (when walked reaches 1024, 2048 and so
            // on), so the check costs little per record; when it has run out, the totals are
            // dropped.
            if ((++walked & 1023) == 0 && platform::requestTimeIsUp()) {
                MoveFirst();
                return false;
            }
            Value value;
            // Empty and null values add nothing, but Records already counts them, so 10, empty and
            // 20 average to 10.
            if (!Rows.current(index, &value) || value.isEmpty() || value.isNull())
                continue;
            const Value *v = &value;
            switch (kind) {
            case TypeClass::SmallInteger: {
                int n = 0;
                IntOfValue(*v, n);
                total->Integer += n;
                break;
            }
            case TypeClass::Integer: {
                int64_t n = 0;
                LongOfValue(*v, n);
                total->Integer += n;
                break;
            }
            case TypeClass::Currency: {
                CurrencyValue money;
                CurrencyOfValue(*v, money);
                // Currency sums its Units, whole ten-thousandths, in the integer total; SumText
                // and AverageText divide by 10000, so 123450 units are 12.345 before formatting.
                total->Integer += money.Units;
                break;
            }
            default:
                // Real columns sum as doubles, read the way the by-name getters read them.
                total->Real += DoubleOfValue(*v, true);
                break;
            }
        }
    }
    MoveFirst();
    return summable;
}

QString CADORecordset::SumText(const FieldTotal &total, int precision)
{
    switch (typeClassOf(total.Type)) {
    case TypeClass::SmallInteger:
    case TypeClass::Integer:
        return QString::number(total.Integer);
    case TypeClass::Currency:
        return FormatNumber(precision, double(total.Integer) / 10000.0);
    default:
        return FormatNumber(precision, total.Real);
    }
}

QString CADORecordset::AverageText(const FieldTotal &total, int precision)
{
    // No records give an empty average rather than a division by zero.
    if (total.Records <= 0)
        return QString();
    switch (typeClassOf(total.Type)) {
    case TypeClass::SmallInteger:
    case TypeClass::Integer:
        // Integer columns average as integers, the quotient cut toward zero.
        return QString::number(total.Integer / total.Records);
    case TypeClass::Currency:
        return FormatNumber(precision, double(total.Integer) / 10000.0 / double(total.Records));
    default:
        return FormatNumber(precision, total.Real / double(total.Records));
    }
}

QString CADORecordset::SumField(const QString &name, int precision)
{
    FieldTotal total;
    return TotalOf(name, &total) ? SumText(total, precision) : QString();
}

QString CADORecordset::AverageField(const QString &name, int precision)
{
    // Without records the average is empty before any walk.
    if (!FieldExists(name) || !IsOpen() || GetRecordCount() <= 0)
        return QString();
    FieldTotal total;
    return TotalOf(name, &total) ? AverageText(total, precision) : QString();
}

bool CADORecordset::FieldTotals(const QString &name, int precision, QString *sum, QString *average)
{
    // Both outputs are cleared first, so a failure, a type with no sum, or a walk cut off by time
    // leaves both empty.
    sum->clear();
    average->clear();
    FieldTotal total;
    if (!TotalOf(name, &total))
        return false;
    *sum = SumText(total, precision);
    *average = AverageText(total, precision);
    return true;
}
