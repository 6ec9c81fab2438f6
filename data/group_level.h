#pragma once

#include <QString>
#include <QStringList>

// User groups form a tree by their codes: a group's code is its parent's code
// followed by one symbol of a 110-symbol alphabet (the digits, then 100
// characters), so a code's prefix selects a whole subtree. The administrators'
// group has the code "00" under the parent code "0".

// The alphabet, in order.
const QString &GroupLevelAlphabet();

// The symbol's position in the alphabet; -1 when it is not in it.
int GroupSymbolIndex(QChar symbol);

// Of the child codes of one parent, the one whose last symbol comes latest in the
// alphabet: the child after which the next child code follows. Codes that end in
// a symbol outside the alphabet cannot clash with a new code and are passed over;
// empty when no code is left. The order is the alphabet's, never a collation's.
QString LargestChildLevel(const QStringList &childLevels);

// The next child code of `parentLevel` after its largest child code: the parent's
// code followed by "0" when there is no child, else followed by the symbol after
// the largest child's last symbol. Empty when there is none: the largest child
// ends in the alphabet's last symbol, or in one outside it.
QString NextGroupLevel(const QString &parentLevel, const QString &largestChild);

// The default name of a new group: "新用户组" followed by one more than the
// largest number N of the names that are "新用户组" followed by the decimal N
// (so "新用户组1" when there is none).
QString NextNewGroupName(const QStringList &groupNames);
