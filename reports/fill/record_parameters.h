#pragma once

#include <QList>
#include <QPair>
#include <QString>

class CADORecordset;

// The link conditions of a named data set: "column=name" pairs joined by ";",
// the column one of the master record, the name a parameter word ("?name")
// or a column of the data set. Pairs without "=" are skipped.
QList<QPair<QString, QString>> ParseLinkConditions(const QString &conditions);

// Every "?name" of the conditions in the SQL text replaced, in one pass
// (FillParams), by the value of its column in the record's current row, exactly
// (every digit of a number, dates with their time, a null as NULL), quoted
// inside literals and only as a number outside them. False when a "?" of the SQL text is left: a word without a
// condition, or a value that cannot stand where its word is (a "?" inside a value
// is none).
bool SubstituteRecordParameters(QString &sql, const QString &conditions, CADORecordset &record);

// The record filter "name=value and ..." that selects the rows of `target`
// belonging to the record's current row, each value written for the type of
// its column in the target. Empty with *refused set when a value cannot stand
// in its clause.
QString BuildLinkFilter(const QString &conditions, CADORecordset &record, CADORecordset &target, bool *refused);
