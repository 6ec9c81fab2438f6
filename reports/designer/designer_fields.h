#pragma once

#include <QString>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QWidget;

// Fields the report designer's dialogs share.

// The names of a ";"-separated list, in order, as the program's list splitter
// cuts it (empty pieces included).
QStringList SplitSourceNames(const QString &text);

// An edit's text as an integer, as dialog data exchange reads it: optional
// blanks, an optional sign and digits within the int range, nothing else.
bool ReadIntegerEdit(const QLineEdit *edit, int *value);
// The number a text starts with, as the C library's atoi reads it: blanks, an
// optional sign and the leading digits (held to the int range); 0 without any.
int LeadingInteger(const QString &text);
// Refuses an edit that holds no integer: "Please enter an integer." with an OK
// button, and the edit gets the focus.
void RefuseNonInteger(QWidget *owner, QLineEdit *edit);

// A cell's edge as it is stored (0.01 mm, relative to its band) taken only
// within the lengths a stored design keeps: beyond them the user is told,
// naming the field ("左", "右", "上", "下"), and the answer is false.
bool AcceptCellEdge(QWidget *owner, const QString &field, qint64 edge);

// Check lists: an unticked entry added in alphabetical place (letters in any
// case), the ticked entries' texts in list order, and ticking the entries
// whose text is one of the names (the others unticked).
QListWidgetItem *AddSortedCheckItem(QListWidget *list, const QString &text);
QListWidgetItem *AddCheckItem(QListWidget *list, const QString &text);
QStringList CheckedTexts(const QListWidget *list);
void CheckNamedItems(QListWidget *list, const QStringList &names);
