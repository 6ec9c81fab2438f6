#pragma once

#include <QStringList>

// The texts of `candidates` that a list holding `present` does not hold yet, in
// order: non-empty, and equal to no present text and to no earlier candidate. Texts
// are compared whole and exactly, so "A" is new beside "AB". One pass over both.
QStringList NewOptionTexts(const QStringList &present, const QStringList &candidates);

// The texts of the root's "ITEM" children of a list document ("Contents"), in
// order; false, with none, when the text is not a well-formed document.
bool ReadItemTexts(const QString &document, QStringList *texts);
