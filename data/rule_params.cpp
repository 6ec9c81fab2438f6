/*
 * Makes name lookups over a row sent as an XML document, a held row or a stored record, so that
 * the parameters of rule statements can be filled from them. Document and held-row lookups match
 * names without regard to case, since keys and asked names are both lowercased. Each lookup
 * captures its source by reference, so the hash, row or recordset must outlive it. FillParamWords
 * runs the fill and reduces it to pass or fail plus the first refused word, which
 * ReportRefusedParam sets as the last database error.
 */
#include "data/rule_params.h"

#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "data/last_database_error.h"
#include "data/values_as_read.h"
#include "platform/request_memory.h"

#include <QStringList>

QHash<QString, QString> RowDocumentValues(const QString &xml, bool *parsed)
{
    QHash<QString, QString> values;
    CXmlDoc doc;
    // An empty text, one that does not parse, or one with no root element reports parsed as false
    // and gives no values.
    const bool ok = !xml.isEmpty() && doc.SetDocText(xml) && doc.FindElement();
    if (parsed)
        *parsed = ok;
    if (!ok)
        return values;
    // The values count in the request's memory as they are read, until the
    // request ends (whoever asked holds them for the rest of it).
    platform::GrowingMeasure held;
    while (doc.FindChildElement(QStringLiteral("ITEM"))) {
        const QString key = doc.GetChildAttribute(QStringLiteral("KEY")).toLower();
        // When a KEY repeats, in any case, the first ITEM keeps its value and later ones are
        // skipped.
        if (values.contains(key))
            continue;
        QString value = doc.GetChildText();
        if (!held.add(platform::kHashEntryBytes + platform::listedTextBytes(key.size())
                      + platform::listedTextBytes(value.size()))) {
            // Going over the request's memory refuses the whole document, so a rule never sees
            // only part of a row.
            values.clear();
            if (parsed)
                *parsed = false;
            return values;
        }
        values.insert(key, std::move(value));
    }
    held.keep();
    return values;
}

ParamLookup DocumentLookup(const QHash<QString, QString> &values)
{
    return [&values](const QString &name) -> std::optional<HeldValue> {
        const auto it = values.constFind(name.toLower());
        if (it == values.constEnd())
            return std::nullopt;
        return *it;
    };
}

ParamLookup HeldRowLookup(const HeldRow &values)
{
    return [&values](const QString &name) -> std::optional<HeldValue> {
        const auto it = values.constFind(name.toLower());
        if (it == values.constEnd())
            return std::nullopt;
        return *it;
    };
}

ParamLookup StoredRowLookup(CADORecordset &recordset)
{
    return [&recordset](const QString &name) { return StoredHeldValue(recordset, name); };
}

ParamLookup WrittenRowLookup(const HeldRow &items, const QSet<QString> &keptAsRead, CADORecordset *stored)
{
    return [&items, &keptAsRead, stored](const QString &name) -> std::optional<HeldValue> {
        const QString key = name.toLower();
        // A field in keptAsRead answers with the stored record's value and ignores what was sent;
        // with no stored record it is absent.
        if (keptAsRead.contains(key))
            return stored ? StoredHeldValue(*stored, name) : std::nullopt;
        const auto it = items.constFind(key);
        return it == items.constEnd() ? std::nullopt : std::optional<HeldValue>(*it);
    };
}

bool FillParamWords(QString &text, const QList<ParamSource> &sources, std::optional<ParamTarget> target,
                    QString *refused, bool *complete, const ParamFillRules &rules)
{
    const ParamFill fill = FillParams(text, target.value_or(ParamTarget::Text), sources, rules);
    if (complete)
        *complete = fill.complete;
    // Only the first refused word is reported; the result is true when nothing was refused, even
    // if the fill was incomplete.
    if (!fill.refused.isEmpty() && refused)
        *refused = fill.refused.first();
    return fill.refused.isEmpty();
}

void ReportRefusedParam(const QString &word, const QString &statement)
{
    SetLastDatabaseError(QStringLiteral("参数%1的值不能用在这个位置(只能是数字或放在引号内):%2").arg(word, statement));
}
