#pragma once

#include <QList>
#include <QString>

struct ControlCommandRecord;
struct TreeNodeRecord;

// The selection messages of a data tree: each message of its list goes to its
// target with its parameter, the selected row's values put in for the "?" words
// that name the tree's columns.

struct TreeMessage {
    QString Target;    // "ACCEPT"
    int Code = 0;      // "MESSAGETYPE"
    QString Parameter; // "MESSAGEPAR"
};

// The messages of the list in order; none when it is empty or does not parse. The
// condition and its "SENDCON" are not the tree's to judge and are not read.
QList<TreeMessage> ReadTreeMessages(const QString &messageQueue);

// The tree's four column names as designed.
struct TreeMessageColumns {
    QString Key;
    QString Parent;
    QString Text;
    QString Extra;
};

// The parameter of a message of `code` with the node's values in place of the "?"
// words that name one of the columns (any case): the key and parent key as the
// table holds them, the text and extra only when not empty. Without a node (the
// root item) the key and parent words become empty. The values are written as the
// receiver reads the parameter (MessageValuesFor); in a parameter that is a query
// they stand as its literals allow (quoted inside one, only numbers outside).
// False when the message is not to be sent: an empty parameter, or a "?" left in it.
bool FillTreeMessage(const QString &parameter, int code, const TreeMessageColumns &columns,
                     const TreeNodeRecord *node, QString *value);

// The record of such a message: its value as FillTreeMessage makes it, or, where
// the receiver fills the words itself (ReceiverFillsWords), the parameter as
// designed with the node's values for the receiver's one fill. False as for
// FillTreeMessage. The node must outlive the send.
bool FillTreeMessageRecord(const QString &parameter, int code, const TreeMessageColumns &columns,
                           const TreeNodeRecord *node, ControlCommandRecord &record);
