#pragma once

#include <QString>

// What a transaction's run code opens: a model node, and the parameter text the
// node opens with ("Contents" with one "ITEM" per value, attribute "KEY" its key).
struct RunCodeTarget {
    int NodeID = 0;
    QString Parameter;
};

// A run code is a node id, or a node id, "@" and a ";" list of items "key=name":
// with the list each item whose name is a child element of the parameter document
// gives one "ITEM" keyed by the item's key, and the document is there also when
// no item gives one; without the list every child element of the document gives
// one, keyed by its name, and an empty or broken parameter document gives an
// empty parameter text.
RunCodeTarget ResolveRunCode(const QString &runCode, const QString &parameter);
