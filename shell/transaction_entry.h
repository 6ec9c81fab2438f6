#pragma once

#include <QDateTime>
#include <QString>

// One automatic transaction as the frame reads it from table "Auto" and hands it to
// the runner.
struct TransactionEntry {
    int AutoID = 0;
    QString TransactionName;
    int TransactionType = 0; // 0 reminds when its statement returns rows, 1 runs in the background
    QString TransactionTip;
    QString SQLText;
    QString Parameter; // "Contents" document, one child element per parameter
    int RunCircle = 0; // minutes
    QString RunCode;
    QDateTime StartTime; // the current time when the stored text is empty

    // Kept by the runner: the cycle in seconds, and the period in milliseconds its
    // timer was last armed with (0 when it ran at once).
    qint64 CycleSeconds = 0;
    qint64 ArmedMs = 0;
};
