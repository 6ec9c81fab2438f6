#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What a saved panel design changed of the names its controls' rules and rights
// are stored under (the rule tables TheTrigger, SQLCal, WorkFlow and Msg, and the
// "CTRL" entries of every group's CtrlSet for the node): the names whose rows go,
// and the names whose rows move to another. Removals come first; the moves happen
// all at once, so two controls may trade names.
struct ControlRenames {
    QStringList Removed;
    QList<QPair<QString, QString>> Moved; // from, to

    bool IsEmpty() const { return Removed.isEmpty() && Moved.isEmpty(); }
    bool operator==(const ControlRenames &) const = default;

    // The request's form: root "RENAMES", a "REMOVE" element with attribute
    // "NAME" per removed name, then a "MOVE" element with "FROM" and "TO" per move.
    QString ToDocument() const;
    // False, leaving *renames empty, for a text that is not such a document.
    static bool FromDocument(const QString &document, ControlRenames *renames);
};

// A design save's renames, each set computed against one design it may find
// stored, named by that design's stamp (DesignStamp of its stored bytes): the
// design its designer read, then the designs earlier saves of the same window
// sent without hearing back. The executor applies the set whose design is the
// one stored when the save lands, so a save sent again, or a save from a window
// opened before another one saved, never moves or removes what was moved already.
struct DesignRenames {
    struct Against {
        QString Stamp;
        ControlRenames Renames;
        bool operator==(const Against &) const = default;
    };
    QList<Against> Sets;
    // False for a document of an older designer: one set, no stamp, applied as it stands.
    bool Stamped = false;

    bool operator==(const DesignRenames &) const = default;

    // Root "RENAMES" with attribute "STAMP" and the first set's REMOVE and MOVE
    // children (as an older executor reads them), then an "AFTER" child with its
    // own "STAMP" and REMOVE and MOVE children for each further set.
    QString ToDocument() const;
    // False for a text whose root element is not "RENAMES" (a grid's parameters
    // travel in the same field): such a text is no design's renames.
    static bool FromDocument(const QString &document, DesignRenames *renames);
};

// The design a designer window's writes stand on: the node and the stamp of its
// stored design as the window read it (or last saved it). A rule the window
// stores at once is stored under the names of that design; once another window
// saved the node, those names may be no control's. The request's form: root
// "DESIGNREAD" with the attributes "NODE" and "STAMP".
struct DesignRead {
    qint64 Node = -1;
    QString Stamp;

    QString ToDocument() const;
    // False for a text whose root is not "DESIGNREAD" or names no node.
    static bool FromDocument(const QString &document, DesignRead *read);
};

// The stamp of a stored design: a digest of its bytes (empty for none).
QString DesignStamp(const QByteArray &storedBytes);

// A CtrlSet document with the entries of removed names left out and moved names
// renamed, in the form the rights editor writes. *changed says whether anything
// changed; when nothing did, or the document does not read, the text comes back
// as it was.
QString RenameControlRights(const QString &document, const ControlRenames &renames, bool *changed);
