#pragma once

#include <QList>
#include <QString>

// One action image of a grid's column 0, as the designer writes it.
struct GridOperation {
    QString IMAGENUM;   // index of the image, as decimal text
    QString IMAGETIP;   // tip while the pointer rests on the image
    QString VERIFY;     // verification run before the action
    QString SQL;        // the statement the action runs
    QString SUCCESSTIP; // message after success
    QString FAILEDTIP;  // message after failure
    QString MESSAGE;    // control messages sent after the action

    void CopyFrom(const GridOperation &other) { *this = other; }
    bool operator==(const GridOperation &) const = default;
};

// The operations of a design's operation list: one per "ITEM" under the root, its
// child elements read in the order IMAGENUM, IMAGETIP, SQL, SUCCESSTIP, FAILEDTIP,
// VERIFY, MESSAGE, each search going on after the element found before (so an
// element written out of that order reads as empty). Text that does not parse
// gives no operations.
QList<GridOperation> ReadGridOperations(const QString &xml);

// The stored form of an operation list: the empty text for none, otherwise a root
// "Contents" with one "ITEM" per operation in list order, each holding the seven
// texts as child elements in the order IMAGENUM, IMAGETIP, SQL, SUCCESSTIP,
// FAILEDTIP, VERIFY, MESSAGE (the order ReadGridOperations reads them in).
QString WriteGridOperations(const QList<GridOperation> &operations);
