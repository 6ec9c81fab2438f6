#pragma once

#include <QString>

// The parameter document of a request: for every "?name" of the SQL text whose
// value the values document holds (a root with one child element per value,
// named by control or field name: core/named_values), an "ITEM" with the value as text and the
// name as attribute "KEY", under the root "Contents". Each such parameter is
// replaced in the SQL text in place, through the one filling of values into SQL
// (FillParams): a value fills a literal, and stands bare only as a number. The
// login's words ("CurUser()" and its kin) are filled in the same pass, so the
// text is then finished: nothing may fill or replace in it again. A
// name without a value, and a value that cannot stand where its word is, leave
// the "?name" in the text, and `complete` tells whether any parameter word of
// the designed text was left so (a "?" inside a value is none, nor is one that no
// name follows). A values document that does not parse gives the empty text and
// leaves the SQL text as it was.
QString BuildParamDocument(QString &sql, const QString &valuesDocument, bool *complete = nullptr);

// A values document from the "ITEM"s of a parameter text (attribute "KEY"): one
// child of "Contents" per item with a key, named by it and holding its text. False,
// with nothing written, when the text does not parse.
bool ValuesOfKeyedItems(const QString &parameterText, QString *values);
