#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The list splitter of the whole program: the part of `text` before the first
// `separator`, leaving the part after it in `text`; without the separator the
// whole text, leaving `text` empty.
QString SplitHead(QString &text, const QString &separator);

// A value filled into a list that its receiver splits (";", "=", "@", "&"): held
// between two marks that no typed or designed text carries (U+FDD0 and U+FDD1,
// Unicode's noncharacters kept for a program's own use), so that the receiver's
// splitting leaves it whole. Marks inside the value itself are dropped.
QString WholeListValue(QStringView value);

// SplitHead that finds the separator only outside the whole values of the list.
QString SplitListHead(QString &text, const QString &separator);

// A piece of such a list with the marks taken out. `holdsValue`, when given,
// tells whether a filled value stands in it: the receiver then takes the piece
// as it is, never as a control's name or a "?name" to look up.
QString ListPieceText(QStringView piece, bool *holdsValue = nullptr);

// Values joined into one list and split again, each whole (WholeListValue): a value
// may hold the separator. A list written without the marks splits at every
// separator, as such lists always did; an empty list is one empty value.
QString JoinWholeValues(const QStringList &values, const QString &separator);
QStringList SplitWholeValues(const QString &list, const QString &separator);
