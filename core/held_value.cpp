/*
 * Holds one column value as text together with the kind that its ADO type gives it. Values read
 * from the database (OfStored) and from document text (OfDocumentText) are normalized: numbers to
 * exact decimal text, truths to "1"/"0", dates through the OLE date form. A value that cannot be
 * read for its kind stays Typed with its text. PersonText and DocumentText render that normal form
 * for display and for documents, and WithTyped keeps a user's equal spelling of a number.
 */
#include "core/held_value.h"

#include "platform/db/ado_types.h"
#include "platform/db/column_traits.h"
#include "platform/db/exact_number.h"
#include "platform/db/ole_date.h"
#include "platform/db/row_compare.h"

#include <QRegularExpression>

using platform::db::TypeClass;
using platform::db::Value;
using platform::db::VarType;

namespace {

// This is the OLE date of day zero; a value on that day is a time of day only, and the prefix is
// cut off when it is shown.
const QString kTimeOnlyDay = QStringLiteral("1899-12-30 ");
const QString kMidnight = QStringLiteral(" 00:00:00");

// A number written the one way that says its value without anything more: an
// optional minus, no leading zero, no sign "+", no exponent, no blanks.
bool isPlainNumberForm(const QString &text)
{
    // "-0.50" matches; "012", "+1", "1e3" and " 1" do not.
    static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?$"));
    return plain.match(text).hasMatch();
}

// " TRUE " reads true, "0.0" reads false, and "abc" is not read, which leaves *truth unchanged.
bool truthOfText(const QString &text, bool *truth)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        *truth = true;
        return true;
    }
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        *truth = false;
        return true;
    }
    platform::db::ExactNumber n;
    if (!platform::db::parseExactNumber(t, &n))
        return false;
    *truth = !n.isZero();
    return true;
}

} // namespace

HeldValue::HeldValue(const QString &typed)
    : exact_(typed)
{
}

HeldValue HeldValue::Null(Kind kind)
{
    HeldValue value;
    value.kind_ = kind;
    value.null_ = true;
    return value;
}

HeldValue::Kind HeldValue::KindOfColumn(int adoType)
{
    using namespace platform::db::ado;
    // adDecimal is made a number here whatever class typeClassOf gives it.
    if (adoType == adDecimal)
        return Kind::Number;
    switch (platform::db::typeClassOf(adoType)) {
    case TypeClass::SmallInteger:
    case TypeClass::Integer:
    case TypeClass::Real:
    case TypeClass::Currency:
        return Kind::Number;
    case TypeClass::Boolean:
        return Kind::Truth;
    case TypeClass::Date:
        // adDBDate holds a date only and adDBTime a time only; every other date type holds both.
        return adoType == adDBDate ? Kind::Date : adoType == adDBTime ? Kind::Time : Kind::DateTime;
    case TypeClass::Text:
        return Kind::Text;
    case TypeClass::Binary:
    case TypeClass::Other:
        break;
    }
    return Kind::Typed;
}

HeldValue HeldValue::OfStored(int adoType, const Value &v)
{
    const Kind kind = KindOfColumn(adoType);
    // Both a null and an empty variant become a null of the column's kind.
    if (v.isNull() || v.isEmpty())
        return Null(kind);
    // The value starts as Typed with its own text; each case below sets the kind only when the
    // conversion works, so an unreadable value keeps its text as Typed.
    HeldValue held(platform::db::textOfValue(v));
    switch (kind) {
    case Kind::Number: {
        platform::db::ExactNumber n;
        if (platform::db::exactNumberOfValue(v, &n)) {
            held.kind_ = kind;
            held.exact_ = platform::db::exactNumberText(n);
        }
        break;
    }
    case Kind::Truth: {
        bool truth = false;
        bool read = true;
        // Text and decimal variants are read as words or numbers ("true", "2"), bytes and dates
        // are refused, and any other variant is true when it is numerically nonzero.
        switch (v.type()) {
        case VarType::BStr:
        case VarType::Decimal:
            read = truthOfText(v.text(), &truth);
            break;
        case VarType::Bytes:
        case VarType::Date:
            read = false;
            break;
        default:
            truth = v.toDouble() != 0;
            break;
        }
        if (read) {
            held.kind_ = kind;
            held.exact_ = truth ? QStringLiteral("1") : QStringLiteral("0");
        }
        break;
    }
    case Kind::DateTime:
    case Kind::Date:
    case Kind::Time: {
        double when = 0;
        // A date variant is used as it is and a text variant is parsed; any other variant stays
        // Typed.
        if (v.type() == VarType::Date)
            when = v.real();
        else if (v.type() != VarType::BStr || !platform::db::parseDateText(QStringView(v.text()), &when))
            break;
        held.kind_ = kind;
        // PersonText cuts this text by position: the first 10 characters for the date, and the
        // part after kTimeOnlyDay for the time.
        held.exact_ = platform::db::formatDateText(when);
        break;
    }
    case Kind::Text:
        held.kind_ = kind;
        break;
    case Kind::Typed:
        break;
    }
    return held;
}

HeldValue HeldValue::OfDocumentText(int adoType, const QString &text)
{
    const Kind kind = KindOfColumn(adoType);
    // Typed and Text keep the text as given, even when it is blank, so they never become null
    // here.
    if (kind == Kind::Typed)
        return HeldValue(text);
    if (kind == Kind::Text) {
        HeldValue held(text);
        held.kind_ = kind;
        return held;
    }
    // For the other kinds, blank text stands for a null.
    if (text.trimmed().isEmpty())
        return Null(kind);
    switch (kind) {
    case Kind::Number:
        // Text that is not a readable number comes back as Typed from OfStored.
        return OfStored(adoType, Value::fromDecimal(text));
    case Kind::Truth: {
        bool truth = false;
        // Text that reads as neither a word nor a number stays Typed as it was written.
        return truthOfText(text, &truth) ? OfStored(adoType, Value::fromBool(truth)) : HeldValue(text);
    }
    default:
        return OfStored(adoType, Value::fromText(text));
    }
}

HeldValue HeldValue::WithTyped(const QString &typed) const
{
    // Only a non-null number takes another spelling, and only a plain one of the same value: with
    // exact "1.5", "1.50" is kept and shown, while "01.5" or "2" leave the value as it was.
    if (kind_ != Kind::Number || null_ || !isPlainNumberForm(typed))
        return *this;
    platform::db::ExactNumber mine;
    platform::db::ExactNumber theirs;
    if (!platform::db::parseExactNumber(exact_, &mine) || !platform::db::parseExactNumber(typed, &theirs)
        || platform::db::compareExactNumbers(mine, theirs) != 0)
        return *this;
    HeldValue held = *this;
    held.typed_ = typed;
    return held;
}

QString HeldValue::PersonText() const
{
    // A null number or truth is shown as "0"; other null kinds are shown as empty text.
    if (null_)
        return kind_ == Kind::Number || kind_ == Kind::Truth ? QStringLiteral("0") : QString();
    switch (kind_) {
    case Kind::Number:
        return typed_.isEmpty() ? exact_ : typed_;
    case Kind::Truth:
        // As the row shows it.
        return exact_ == QLatin1String("1") ? QStringLiteral("-1") : QStringLiteral("0");
    case Kind::DateTime:
        // "1899-12-30 08:15:00" shows as "08:15:00".
        if (exact_.startsWith(kTimeOnlyDay))
            return exact_.mid(kTimeOnlyDay.size());
        // Only text of exactly the form "YYYY-MM-DD 00:00:00", 19 characters long, drops its
        // midnight and shows the date alone.
        if (exact_.endsWith(kMidnight) && exact_.size() == 10 + kMidnight.size())
            return exact_.left(10);
        return exact_;
    case Kind::Date:
        return exact_.left(10);
    case Kind::Time:
        // Text no longer than the day prefix is returned whole rather than cut to nothing.
        return exact_.size() > kTimeOnlyDay.size() ? exact_.mid(kTimeOnlyDay.size()) : exact_;
    case Kind::Text:
    case Kind::Typed:
        break;
    }
    return exact_;
}

QString HeldValue::DocumentText() const
{
    if (null_)
        return QString();
    // A truth goes into documents as "-1" or "0", the same as it is shown.
    if (kind_ == Kind::Truth)
        return PersonText();
    return exact_;
}
