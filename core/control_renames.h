#pragma once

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

// A CtrlSet document with the entries of removed names left out and moved names
// renamed, in the form the rights editor writes. *changed says whether anything
// changed; when nothing did, or the document does not read, the text comes back
// as it was.
QString RenameControlRights(const QString &document, const ControlRenames &renames, bool *changed);
