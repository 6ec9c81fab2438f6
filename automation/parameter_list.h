#pragma once

#include <QString>

class QTableWidget;

// The two-column list "参数名称" / "参数值" of the transaction editors, typed in place.
// A read-only name column cannot be typed in.
void SetUpParameterList(QTableWidget *list, bool nameReadOnly);
void AppendParameterRow(QTableWidget *list, const QString &name, const QString &value);
QString ParameterRowName(const QTableWidget *list, int row);
QString ParameterRowValue(const QTableWidget *list, int row);

// The stored parameter document's value of `name` (a values document,
// core/named_values); false when the document does not parse or has no such value.
bool StoredParameterValue(const QString &parameter, const QString &name, QString *value);
// Whether a stored parameter document reads: an empty one does (no values).
bool StoredParametersRead(const QString &parameter);

// The parameter document of the rows, in list order: root "Contents" and one child
// per row holding the row's value under the row's name (AddNamedValue: "?1" is
// written so that it reads back).
QString ParameterTextOf(const QTableWidget *list);
