#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// What the filter dialogs know of a field and how one condition (field, comparison
// word, value) becomes a piece of an SQL condition.

// A field that may be filtered on: its name and its ADO type code.
struct FilterField {
    QString Name;
    qint32 Type = 0;
};

// The fields of a field list document: one per "ITEM" child of the root, in order,
// the element text as the name and the integer of "TYPE" (0 when missing) as the
// type. A document that does not parse gives none.
QList<FilterField> ReadFilterFields(const QString &fieldListXml);

// The groups of type codes that decide the words offered, the value check and the
// form of the piece.
enum class FilterTypeClass { Number, Boolean, Date, Text, Other };
FilterTypeClass FilterTypeClassOf(int adoType);

// The seven comparison words in their order, "大于" to "包含".
const QStringList &FilterComparisonWords();
// The words offered for a class: numbers and dates the first six, texts all seven,
// booleans "等于", other types none.
QStringList FilterWordsOf(FilterTypeClass typeClass);
// The SQL operator of a word; a word not in the table stays as it is.
QString FilterSqlOperator(const QString &word);

// Whether a value can stand for a field of the class: numbers and booleans must
// read as one number, dates as a date; other values are quoted, so anything goes.
bool IsFilterValueValid(FilterTypeClass typeClass, const QString &value);
// The warning a refused value gets, empty for classes that refuse nothing.
QString FilterValueRefusal(FilterTypeClass typeClass);

// The piece "field operator value" for the engine of `databaseKind` (0 SQLite, 1
// PostgreSQL): numbers as typed, booleans and dates as the engine's literal, texts
// quoted with their quotes doubled ("%" around the value for "like"), values of
// other types as a number or else quoted. False when the value cannot stand.
bool ComposeFilterPiece(const FilterField &field, const QString &word, const QString &value, int databaseKind,
                        QString *piece);
