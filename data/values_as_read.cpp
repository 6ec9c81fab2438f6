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
        bool ok = false;
        const double stored = row.GetFieldText(column, kAllDecimals, 1).toDouble(&ok);
        return ok && std::abs(text.toDouble() - stored) <= 1e-12 * std::max(1.0, std::abs(stored));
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

// A number's text with every decimal it has and none it does not: "1500",
// "0.25", never "1500.000000".
QString withoutTrailingZeros(QString text)
{
    if (text.contains(u'.') && !text.contains(u'e', Qt::CaseInsensitive)) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
        if (text == QLatin1String("-0"))
            text = QStringLiteral("0");
    }
    return text;
}

bool fixedWidthText(int adoType)
{
    using namespace platform::db::ado;
    return adoType == adChar || adoType == adWChar;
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

std::optional<QString> StoredRuleValue(CADORecordset &row, const QString &column)
{
    if (!row.IsOpen() || !row.FieldExists(column) || row.IsEof() || row.IsBof())
        return std::nullopt;
    const TypeClass kind = platform::db::typeClassOf(row.GetFieldType(column));
    // A truth value as the 1 or 0 both engines take of it (a row shows true as -1).
    if (kind == TypeClass::Boolean) {
        const QString shown = row.GetFieldText(column, kShownDecimals, 1);
        return shown.isEmpty() || shown == QLatin1String("0") ? QStringLiteral("0") : QStringLiteral("1");
    }
    // A fixed-width text comes back padded with blanks the engine does not count
    // as part of it (a "char(5)" "AB" equals 'AB' and becomes 'AB' in a varchar).
    if (kind == TypeClass::Text && fixedWidthText(row.GetFieldType(column))) {
        QString text = row.GetFieldText(column, kShownDecimals, 1);
        while (text.endsWith(u' '))
            text.chop(1);
        return text;
    }
    if (kind != TypeClass::Real && kind != TypeClass::Currency)
        return row.GetFieldText(column, kShownDecimals, 1);
    return withoutTrailingZeros(row.GetFieldText(column, kAllDecimals, 1));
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
    // a float holds of the value.
    double stored = 0;
    if (!row.GetFieldDouble(column, stored))
        return false;
    const double typed = sent.trimmed().toDouble();
    if (type == platform::db::ado::adSingle)
        return float(typed) == float(stored);
    return typed == stored;
}

QString ValueAsStoreWrites(int adoType, const QString &sent)
{
    const QString text = sent.trimmed();
    const TypeClass kind = platform::db::typeClassOf(adoType);
    if (kind == TypeClass::Text)
        return text;
    if (kind == TypeClass::Date) {
        QDateTime when;
        return !text.isEmpty() && ParseDateText(text, &when) ? FormatDateTime(when) : sent;
    }
    // A value the store refuses refuses the write: the rule keeps what was typed.
    if (kind == TypeClass::Binary || kind == TypeClass::Other || !IsValueForColumnType(text, adoType))
        return sent;
    const QString number = text.isEmpty() ? QStringLiteral("0") : text;
    switch (kind) {
    case TypeClass::Boolean:
        if (number.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("1");
        if (number.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("0");
        return LeadingReal(number) != 0 ? QStringLiteral("1") : QStringLiteral("0");
    case TypeClass::SmallInteger:
    case TypeClass::Integer: {
        std::int64_t n = 0;
        return WholeNumberOfText(number, &n) ? QString::number(n) : sent;
    }
    case TypeClass::Real:
        return withoutTrailingZeros(FormatNumber(kAllDecimals, LeadingReal(number)));
    case TypeClass::Currency: {
        // An amount keeps four decimals.
        double amount = 0;
        AmountOfText(number, &amount);
        return withoutTrailingZeros(FormatNumber(4, amount));
    }
    default:
        return sent;
    }
}

QHash<QString, QString> ItemsAsStoreWrites(CADORecordset &row, const QHash<QString, QString> &items,
                                           const QStringList &newKeys)
{
    QHash<QString, QString> written;
    // Counted until the request ends, as the items it is made of.
    platform::GrowingMeasure held;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        if (!held.add(platform::kHashEntryBytes + platform::listedTextBytes(it->size()))) {
            written.clear();
            return written;
        }
        // An empty key of a new record is not written: the database makes one.
        const bool emptyKey = it->trimmed().isEmpty() && newKeys.contains(it.key().toLower());
        written.insert(it.key(), emptyKey || !row.FieldExists(it.key())
                                     ? *it
                                     : ValueAsStoreWrites(row.GetFieldType(it.key()), *it));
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

QString WrittenRowDocument(CADORecordset &stored, const QString &rowDocument, const QSet<QString> &storedOtherwise)
{
    CXmlDoc out;
    out.AddSiblingElement(QStringLiteral("Contents"));
    const bool onRecord = stored.IsOpen() && !stored.IsEof() && !stored.IsBof();
    QSet<QString> sent;
    platform::GrowingMeasure held;
    CXmlDoc doc;
    if (doc.SetDocText(rowDocument) && doc.FindElement()) {
        while (doc.FindChildElement(QStringLiteral("ITEM"))) {
            const QString key = doc.GetChildAttribute(QStringLiteral("KEY"));
            if (!held.add(platform::kHashEntryBytes + platform::listedTextBytes(key.size())))
                return QString();
            sent.insert(key.toLower());
            QString text = doc.GetChildText();
            if (ItemKeepsValueAsRead(doc) || storedOtherwise.contains(key.toLower())
                || !StoredRowHoldsSent(stored, key, text)) {
                const std::optional<QString> value = StoredRuleValue(stored, key);
                if (!value)
                    continue;
                text = *value;
            }
            out.AddChildElement(QStringLiteral("ITEM"), text);
            out.SetChildAttribute(QStringLiteral("KEY"), key);
        }
    }
    for (int i = 0; onRecord && i < stored.GetFieldCount(); ++i) {
        const QString column = stored.GetFieldName(i);
        if (sent.contains(column.toLower()))
            continue;
        out.AddChildElement(QStringLiteral("ITEM"), StoredRuleValue(stored, column).value_or(QString()));
        out.SetChildAttribute(QStringLiteral("KEY"), column);
    }
    // The written row goes into the reply and the rules, counted until the request ends.
    return out.TakeDocText();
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
