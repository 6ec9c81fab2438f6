/*
 * Keeps a list of named detail data sets, some shared and some owned, and reopens the owned ones
 * for each master record. Open builds the owned entries. OpenFor fits one entry to the record's
 * current row, either by filling the record's values into its query or by filtering a query opened
 * once. FindForRow does this at most once per row until ForgetRow clears the marks.
 */
#include "reports/fill/named_data_sets.h"

#include "core/param_substitution.h"
#include "core/word_substitution.h"
#include "data/ado_recordset.h"
#include "reports/fill/record_parameters.h"

void NamedDataSets::AddShared(const QString &name, ReportDataSet &set)
{
    Entry entry;
    entry.Name = name;
    entry.Set = &set;
    entries_.push_back(std::move(entry));
}

void NamedDataSets::Open(const QString &names, const QStringList &queries, const QStringList &conditions,
                         const QStringList &filters, ReportDataSet &record, const QString &only)
{
    const QStringList nameList = names.split(QLatin1Char(';'));
    for (qsizetype i = 0; i < nameList.size(); ++i) {
        Entry entry;
        entry.Name = nameList[i];
        // value(i) gives an empty text when a list is shorter than the names, so that entry is
        // skipped.
        entry.Query = queries.value(i);
        entry.Conditions = conditions.value(i);
        entry.Filter = filters.value(i);
        if (entry.Name.isEmpty() || entry.Query.isEmpty() || entry.Conditions.isEmpty()
            || (!only.isEmpty() && entry.Name != only))
            continue;
        entry.Owned = std::make_unique<ReportDataSet>(service_);
        entry.Set = entry.Owned.get();
        // An entry that fails to open for the first record is never listed, so finding it by name
        // gives null.
        if (OpenFor(entry, record))
            entries_.push_back(std::move(entry));
    }
}

bool NamedDataSets::OpenFor(Entry &entry, ReportDataSet &record)
{
    ReportDataSet &set = *entry.Set;
    if (HoldsParamWord(entry.Query)) {
        // A word left without a value, or a value that cannot stand where its
        // word is, stops the data set as a leftover "?" stops a query.
        QString sql = entry.Query;
        // The substitution works on a copy, so the stored query keeps its words for the next row,
        // which opens it afresh.
        if (!SubstituteRecordParameters(sql, entry.Conditions, record.Rows())) {
            set.Close();
            return false;
        }
        return set.Open(ReplaceFilterMacro(sql, entry.Filter));
    }
    // The designed query is opened only once; later rows only change the filter.
    if (!set.IsOpen() && !set.OpenDesigned(ReplaceFilterMacro(entry.Query, entry.Filter)))
        return false;
    bool refused = false;
    const QString filter = BuildLinkFilter(entry.Conditions, record.Rows(), set.Rows(), &refused);
    // Rows of another master record must never show: a filter that cannot be
    // built or applied leaves the data set without rows.
    if (refused || !set.Filter(filter)) {
        set.Close();
        return false;
    }
    return true;
}

NamedDataSets::Entry *NamedDataSets::FindEntry(const QString &name)
{
    for (Entry &entry : entries_) {
        // The first entry of a name wins; later entries with the same name are never found.
        if (entry.Name == name)
            return &entry;
    }
    return nullptr;
}

ReportDataSet *NamedDataSets::Find(const QString &name)
{
    Entry *entry = FindEntry(name);
    return entry ? entry->Set : nullptr;
}

ReportDataSet *NamedDataSets::FindForRow(const QString &name, ReportDataSet &record)
{
    Entry *entry = FindEntry(name);
    if (!entry)
        return nullptr;
    // Shared entries are never reopened here. AtRow is set even when opening fails, so a failed
    // set stays closed for the rest of the row without retries.
    if (!entry->AtRow && entry->Owned) {
        OpenFor(*entry, record);
        entry->AtRow = true;
    }
    return entry->Set;
}

void NamedDataSets::ForgetRow()
{
    for (Entry &entry : entries_)
        entry.AtRow = false;
}
