#pragma once

#include <QStringList>

// The texts of `candidates` that a list holding `present` does not hold yet, in
// order: non-empty, and equal to no present text and to no earlier candidate. Texts
// are compared whole and exactly, so "A" is new beside "AB". One pass over both.
QStringList NewOptionTexts(const QStringList &present, const QStringList &candidates);
