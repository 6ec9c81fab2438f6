#pragma once

#include <QString>

#include <functional>

class QWidget;

// The assignment of automatic transactions to a user group ("自动事务分配") belongs
// to the automation part, which stands above this one; it registers the editor at
// start and the rights management dialog reaches it through here.
//
// The editor edits a group's AutoSet text (a "CONTENTS" document of "ITEM"
// elements whose attribute "AUTOID" names a transaction) modally over `parent`;
// true, with the edited text, when it ended with OK.
using AutoSetEditor = std::function<bool(QWidget *parent, QString *autoSet)>;
void RegisterAutoSetEditor(AutoSetEditor editor);

// Runs the registered editor; without one the user is told that it is not
// available, and the result is false.
bool RunAutoSetEditor(QWidget *parent, QString *autoSet);
