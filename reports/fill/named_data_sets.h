#pragma once

#include "reports/fill/report_data_set.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CDataService;

// The named detail data sets one band or group reads, each opened for a record
// of the master data: its query with that record's values filled in, or its
// query filtered to the rows linked to that record.
class NamedDataSets {
public:
    explicit NamedDataSets(CDataService &service)
        : service_(service)
    {
    }

    // Lists data set under the name without owning it.
    void AddShared(const QString &name, ReportDataSet &set);

    // Walks the names (";"-separated), the queries, the link conditions and the
    // filter conditions in step and opens each entry whose first three parts are
    // all given (and, with `only`, whose name is that), for the record's current
    // row; entries that open are listed under their name. A query's words are
    // filled from the record first, as designed; only then does its filter
    // condition, which holds the user's values, take the place of its
    // "Filter()" (ReplaceFilterMacro).
    void Open(const QString &names, const QStringList &queries, const QStringList &conditions,
              const QStringList &filters, ReportDataSet &record, const QString &only = QString());

    // The first data set listed under the name, or null.
    ReportDataSet *Find(const QString &name);

    // The set under the name brought to the record's current row, once per
    // row (ForgetRow starts the next one); null when none is listed.
    ReportDataSet *FindForRow(const QString &name, ReportDataSet &record);
    void ForgetRow();

private:
    struct Entry {
        QString Name;
        std::unique_ptr<ReportDataSet> Owned;
        ReportDataSet *Set = nullptr;
        QString Query;
        QString Conditions;
        QString Filter; // what stands for the query's "Filter()"
        bool AtRow = false; // already brought to the current row
    };

    // Opens (or re-opens) the entry for the record's current row; false leaves
    // it closed.
    bool OpenFor(Entry &entry, ReportDataSet &record);
    Entry *FindEntry(const QString &name);

    CDataService &service_;
    std::vector<Entry> entries_;
};
