#include "data/values_as_read.h"

#include "core/column_value_check.h"
#include "core/date_text.h"
#include "core/number_text.h"
#include "core/sql_literal.h"
#include "core/xml_doc.h"
#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "data/last_database_error.h"
#include "data/request_rights.h"
#include "data/request_time.h"
#include "platform/db/ado_types.h"
#include "platform/db/column_traits.h"
#include "platform/db/connection.h"
#include "platform/db/exact_number.h"
#include "platform/request_memory.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

using platform::db::TypeClass;

const QString kRefusal = QStringLiteral("记录已被其他用户修改,请重新打开后再保存");

// The decimals a result row shows numbers with, and enough to tell two stored
// reals apart.
constexpr int kShownDecimals = 6;
constexpr int kAllDecimals = 15;

// The value a text reads as, in the column's kind, against the stored one.
bool sameTypedValue(CADORecordset &row, const QString &column, TypeClass kind, const QString &read)
{
    // The store trims what it writes, and writes an empty text as null.
    const QString text = read.trimmed();
    if (kind == TypeClass::Text)
        return row.GetFieldText(column, kShownDecimals, 1) == text;
    // A stored null is what its client read when that client read it the way a
    // null reads: a number or truth value as 0 (shown "0.00"), or as nothing.
    if (row.IsFieldNull(column)) {
        const bool number = kind == TypeClass::SmallInteger || kind == TypeClass::Integer || kind == TypeClass::Real
                            || kind == TypeClass::Currency || kind == TypeClass::Boolean;
        return text.isEmpty() || (number && IsPlainNumber(text) && text.toDouble() == 0);
    }
    if (text.isEmpty())
        return false;
    switch (kind) {
    case TypeClass::SmallInteger:
    case TypeClass::Integer:
    case TypeClass::Real:
    case TypeClass::Currency: {
        if (!IsPlainNumber(text))
            return false;
        // Whole numbers, decimals, amounts and single-precision reals compare
        // by their digits: a neighbour of a key beyond a double's 53 bits is
        // another value.
        platform::db::Value value;
        platform::db::ExactNumber stored, read;
        const int index = row.GetFieldIndex(column);
        if (index < 0 || !row.GetFieldValue(index, &value) || !platform::db::exactNumberOfValue(value, &stored)
            || !platform::db::parseExactNumber(text, &read))
            return false;
        // A double read with the six decimals a row shows is the text a row
        // gives of it, which StoredValueReadsAs takes before this.
        return platform::db::compareExactNumbers(stored, read) == 0;
    }
    case TypeClass::Boolean: {
        const QString stored = row.GetFieldText(column, kShownDecimals, 1);
        return IsPlainNumber(text) && (text.toDouble() != 0) == (stored != QLatin1String("0"));
    }
    case TypeClass::Date: {
        QDateTime typed;
        QDateTime stored;
        return ParseDateText(text, &typed) && row.GetFieldDateTime(column, stored) && typed == stored;
    }
    default:
        return false;
    }
}

// A number written in its plain form: an optional minus, no leading zero,
// and (with `decimals` above 0) up to that many decimals after a point.
bool isPlainForm(const QString &text, int decimals)
{
    const qsizetype sign = text.startsWith(u'-') ? 1 : 0;
    const qsizetype point = text.indexOf(u'.');
    const qsizetype whole = (point < 0 ? text.size() : point) - sign;
    if (whole < 1 || (whole > 1 && text.at(sign) == u'0'))
        return false;
    for (qsizetype i = sign; i < text.size(); ++i) {
        if (i != point && !text.at(i).isDigit())
            return false;
    }
    if (point >= 0 && (point + 1 == text.size() || text.size() - point - 1 > decimals))
        return false;
    // "-0" is stored as 0.
    return sign == 0 || text.mid(1).toDouble() != 0;
}

// The exact number of a typed text the store takes as a number ("1,500.00"
// an amount, "" a 0); false for anything else.
bool typedNumber(const QString &text, platform::db::ExactNumber *out)
{
    QString number = text.isEmpty() ? QStringLiteral("0") : text;
    double ignored = 0;
    if (!IsPlainNumber(number) && AmountOfText(number, &ignored))
        number.remove(u',');
    return platform::db::parseExactNumber(number, out);
}

// What a value made for the request holds: its exact text (a typed text
// beside it is the request's own).
int64_t heldValueBytes(const HeldValue &value)
{
    return platform::textBytes(value.EngineText().size());
}

// What an entry of a row of values takes.
int64_t heldEntryBytes(const QString &key, const HeldValue &value)
{
    return platform::kHashEntryBytes + platform::listedTextBytes(key.size()) + heldValueBytes(value);
}

} // namespace

bool StoredAsSent(int adoType, const QString &sent)
{
    switch (platform::db::typeClassOf(adoType)) {
    case TypeClass::Text:
        return sent == sent.trimmed();
    case TypeClass::SmallInteger:
    case TypeClass::Integer:
        return isPlainForm(sent, 0);
    case TypeClass::Real:
        return isPlainForm(sent, kAllDecimals);
    case TypeClass::Currency:
        return isPlainForm(sent, 2);
    case TypeClass::Boolean:
        return sent == QLatin1String("0") || sent == QLatin1String("1");
    case TypeClass::Binary:
        return true;
    case TypeClass::Date:
    case TypeClass::Other:
        break;
    }
    return false;
}

std::optional<HeldValue> StoredHeldValue(CADORecordset &row, const QString &column)
{
    if (!row.IsOpen() || row.IsEof() || row.IsBof())
        return std::nullopt;
    const int index = row.GetFieldIndex(column);
    if (index < 0)
        return std::nullopt;
    const int type = row.GetFieldTypeAt(index);
    // An attachment or design: its text, as a row gives it.
    if (platform::db::typeClassOf(type) == TypeClass::Binary)
        return HeldValue(row.GetFieldTextAt(index, kShownDecimals, 1));
    platform::db::Value value;
    if (!row.GetFieldValue(index, &value))
        return std::nullopt;
    return HeldValue::OfStored(type, value);
}

QString StoredEngineText(CADORecordset &row, const QString &column)
{
    return StoredHeldValue(row, column).value_or(HeldValue()).EngineText();
}

HeldRow StoredRowValues(CADORecordset &row)
{
    HeldRow values;
    if (!row.IsOpen() || row.IsEof() || row.IsBof())
        return values;
    // Counted until the request ends: the rules read it after the write.
    platform::GrowingMeasure held;
    for (int i = 0; i < row.GetFieldCount(); ++i) {
        const QString column = row.GetFieldName(i);
        if (values.contains(column.toLower()))
            continue;
        const HeldValue value = StoredHeldValue(row, column).value_or(HeldValue());
        if (!held.add(heldEntryBytes(column, value)))
            return HeldRow();
        values.insert(column.toLower(), value);
    }
    held.keep();
    return values;
}

bool StoredRowHoldsSent(CADORecordset &row, const QString &column, const QString &sent)
{
    if (!row.IsOpen() || !row.FieldExists(column) || row.IsEof() || row.IsBof())
        return true;
    const int type = row.GetFieldType(column);
    const TypeClass kind = platform::db::typeClassOf(type);
    if (kind != TypeClass::Real && kind != TypeClass::Currency)
        return true;
    // A decimal column rounds to its scale, a single-precision one keeps what
    // a float holds of the value: compared by their digits, never as doubles.
    platform::db::Value value;
    platform::db::ExactNumber stored, typed;
    if (!row.GetFieldValue(row.GetFieldIndex(column), &value) || !platform::db::exactNumberOfValue(value, &stored)
        || !platform::db::parseExactNumber(sent, &typed))
        return false;
    if (type == platform::db::ado::adSingle) {
        platform::db::ExactNumber asFloat;
        return platform::db::exactNumberOfValue(platform::db::Value::fromR4(float(sent.trimmed().toDouble())), &asFloat)
               && platform::db::compareExactNumbers(asFloat, stored) == 0;
    }
    return platform::db::compareExactNumbers(stored, typed) == 0;
}

HeldValue ValueAsStoreWrites(int adoType, const QString &sent)
{
    using platform::db::Value;
    const QString text = sent.trimmed();
    const TypeClass kind = platform::db::typeClassOf(adoType);
    if (kind == TypeClass::Text)
        return text.isEmpty() ? HeldValue::Null(HeldValue::Kind::Text) : HeldValue::OfStored(adoType, Value::fromText(text));
    if (kind == TypeClass::Date) {
        double when = 0;
        if (text.isEmpty())
            return HeldValue::Null(HeldValue::KindOfColumn(adoType));
        return ParseDateText(text, &when) ? HeldValue::OfStored(adoType, Value::fromDate(when)) : HeldValue(sent);
    }
    // A value the store refuses refuses the write: the rule keeps what was typed.
    if (kind == TypeClass::Binary || kind == TypeClass::Other || !IsValueForColumnType(text, adoType))
        return sent;
    const QString number = text.isEmpty() ? QStringLiteral("0") : text;
    switch (kind) {
    case TypeClass::Boolean: {
        if (number.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || number.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return HeldValue::OfStored(adoType, Value::fromBool(number.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0));
        platform::db::ExactNumber n;
        return typedNumber(number, &n) ? HeldValue::OfStored(adoType, Value::fromBool(!n.isZero())) : HeldValue(sent);
    }
    case TypeClass::SmallInteger:
    case TypeClass::Integer: {
        std::int64_t n = 0;
        return WholeNumberOfText(number, &n) ? HeldValue::OfStored(adoType, Value::fromI8(n)).WithTyped(text)
                                             : HeldValue(sent);
    }
    case TypeClass::Real: {
        platform::db::ExactNumber n;
        if (!typedNumber(number, &n))
            return sent;
        // A double keeps what a double holds of it, a single what a float holds;
        // a decimal every digit (its scale is the engine's to apply).
        const QString exact = platform::db::exactNumberText(n);
        const double real = LeadingReal(number);
        const Value value = adoType == platform::db::ado::adSingle ? Value::fromR4(float(real))
                            : adoType == platform::db::ado::adDouble ? Value::fromR8(real)
                                                                      : Value::fromDecimal(exact);
        return HeldValue::OfStored(adoType, value).WithTyped(text);
    }
    case TypeClass::Currency: {
        // An amount keeps four decimals.
        platform::db::ExactNumber n;
        if (!typedNumber(number, &n))
            return sent;
        const Value value = Value::fromDecimal(platform::db::exactNumberText(platform::db::roundedExactNumber(n, 4)));
        return HeldValue::OfStored(adoType, value).WithTyped(text);
    }
    default:
        return sent;
    }
}

HeldRow ItemsAsStoreWrites(CADORecordset &row, const QHash<QString, QString> &items, const QStringList &newKeys)
{
    HeldRow written;
    // Counted until the request ends, as the items it is made of and the
    // exact values made of them.
    platform::GrowingMeasure held;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        if (!held.add(platform::kHashEntryBytes + platform::listedTextBytes(it->size()))) {
            written.clear();
            return written;
        }
        // An empty key of a new record is not written: the database makes one.
        const bool emptyKey = it->trimmed().isEmpty() && newKeys.contains(it.key().toLower());
        const HeldValue value =
            emptyKey || !row.FieldExists(it.key()) ? HeldValue(*it) : ValueAsStoreWrites(row.GetFieldType(it.key()), *it);
        if (!held.add(heldValueBytes(value))) {
            written.clear();
            return written;
        }
        written.insert(it.key(), value);
    }
    held.keep();
    return written;
}

bool StoredValueReadsAs(CADORecordset &row, const QString &column, const QString &read)
{
    const TypeClass kind = platform::db::typeClassOf(row.GetFieldType(column));
    if (kind == TypeClass::Binary)
        return true; // an attachment or picture: no text to compare
    return row.GetFieldText(column, kShownDecimals, 1) == read || sameTypedValue(row, column, kind, read);
}

bool ItemKeepsValueAsRead(CXmlDoc &document)
{
    const QString attribute = QString::fromUtf16(kValueAsReadAttribute);
    return document.HasChildAttribute(attribute) && document.GetChildAttribute(attribute) == document.GetChildText();
}

QSet<QString> ItemsKeptAsRead(const QString &rowDocument)
{
    QSet<QString> kept;
    if (!rowDocument.contains(QString::fromUtf16(kValueAsReadAttribute)))
        return kept;
    CXmlDoc doc;
    if (!doc.SetDocText(rowDocument) || !doc.FindElement())
        return kept;
    platform::GrowingMeasure held;
    while (doc.FindChildElement(QStringLiteral("ITEM"))) {
        if (!ItemKeepsValueAsRead(doc))
            continue;
        const QString key = doc.GetChildAttribute(QStringLiteral("KEY")).toLower();
        if (!held.add(platform::kHashEntryBytes + platform::listedTextBytes(key.size()))) {
            kept.clear();
            return kept;
        }
        kept.insert(key);
    }
    held.keep();
    return kept;
}

HeldRow WrittenRowValues(CADORecordset &stored, const QString &rowDocument, const QSet<QString> &storedOtherwise)
{
    HeldRow values;
    const bool onRecord = stored.IsOpen() && !stored.IsEof() && !stored.IsBof();
    // Counted until the request ends: the rules read it after the write.
    platform::GrowingMeasure held;
    const auto insert = [&](const QString &key, const HeldValue &value) {
        if (!held.add(heldEntryBytes(key, value)))
            return false;
        values.insert(key, value);
        return true;
    };
    CXmlDoc doc;
    if (doc.SetDocText(rowDocument) && doc.FindElement()) {
        while (doc.FindChildElement(QStringLiteral("ITEM"))) {
            const QString key = doc.GetChildAttribute(QStringLiteral("KEY")).toLower();
            if (values.contains(key))
                continue;
            const QString text = doc.GetChildText();
            const std::optional<HeldValue> asHeld = StoredHeldValue(stored, key);
            const bool asRead = ItemKeepsValueAsRead(doc);
            if (!asHeld) {
                // No column of the row: as typed, unless the store did not write it.
                if (!asRead && !storedOtherwise.contains(key) && !insert(key, HeldValue(text)))
                    return HeldRow();
                continue;
            }
            const bool asSent = !asRead && !storedOtherwise.contains(key) && StoredRowHoldsSent(stored, key, text);
            // An attachment as sent, "name:stored name"; a value as typed
            // where it is the very value stored.
            const HeldValue value = !asSent                                 ? *asHeld
                                    : asHeld->kind() == HeldValue::Kind::Typed ? HeldValue(text)
                                                                              : asHeld->WithTyped(text);
            if (!insert(key, value))
                return HeldRow();
        }
    }
    for (int i = 0; onRecord && i < stored.GetFieldCount(); ++i) {
        const QString column = stored.GetFieldName(i);
        if (!values.contains(column.toLower())
            && !insert(column.toLower(), StoredHeldValue(stored, column).value_or(HeldValue())))
            return HeldRow();
    }
    held.keep();
    return values;
}

bool StoredRowStillAsRead(CADOConnection &connection, const QString &table, const QString &keyField,
                          const QString &keyValue, const QString &rowDocument)
{
    const QString attribute = QString::fromUtf16(kValueAsReadAttribute);
    QList<QPair<QString, QString>> read;
    platform::GrowingMeasure held;
    CXmlDoc doc;
    if (doc.SetDocText(rowDocument) && doc.FindElement()) {
        while (doc.FindChildElement(QStringLiteral("ITEM"))) {
            if (!doc.HasChildAttribute(attribute) || ItemKeepsValueAsRead(doc))
                continue;
            QPair<QString, QString> item{doc.GetChildAttribute(QStringLiteral("KEY")), doc.GetChildAttribute(attribute)};
            if (!held.add(2 * int64_t(sizeof(item)) + platform::textBytes(item.first.size())
                          + platform::textBytes(item.second.size())))
                return false;
            read.append(std::move(item));
        }
    }
    if (read.isEmpty())
        return true;

    // The executor's own statement, on names and a literal the request was
    // checked for: it only reads the row the request is about to write.
    const ExecutorStatements own;
    const bool postgres = connection.GetConnection() && connection.GetConnection()->engine() == platform::db::Engine::Postgres;
    CADORecordset row(connection);
    if (!row.OpenQuery(QStringLiteral("select * from %1 where %2=%3%4")
                           .arg(table, keyField, keyValue, postgres ? QStringLiteral(" for update") : QString())))
        return false;
    if (!row.IsOpen() || row.GetRecordCount() < 1) {
        SetLastDatabaseError(kRefusal);
        return false;
    }
    // Each changed column is named once, as the request first spelled it:
    // a request may name a column any number of times and in any letter case.
    QStringList changed;
    QSet<int> named;
    // The changed columns are at most the row's.
    if (!held.add(int64_t(row.GetFieldCount()) * (platform::kHashEntryBytes + 24)))
        return false;
    for (qsizetype i = 0; i < read.size(); ++i) {
        // The row is read for update: the comparison stops at the request's time.
        if ((i & 1023) == 1023 && RequestTimeIsUp())
            return false;
        const auto &[column, value] = read.at(i);
        const int index = row.GetFieldIndex(column);
        if (index >= 0 && !named.contains(index) && !StoredValueReadsAs(row, column, value)) {
            named.insert(index);
            changed << column;
        }
    }
    if (changed.isEmpty())
        return true;
    SetLastDatabaseError(kRefusal + QLatin1Char(':') + changed.join(QLatin1Char(',')));
    return false;
}
