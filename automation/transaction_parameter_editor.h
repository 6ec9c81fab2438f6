#pragma once

#include <QString>

#include <functional>

class QWidget;

// The editor of a transaction's parameter values: given the statement and the stored
// parameter document, it runs modally and is true, with the new document, when the
// user confirms. The editors' part registers it.
using TransactionParameterEditor = std::function<bool(QWidget *parent, const QString &sql, QString *parameter)>;

// Replaces the registered editor; an empty one takes it away.
void RegisterTransactionParameterEditor(TransactionParameterEditor editor);

// Runs the registered editor. Without one the user is told that it is not available,
// and the result is false.
bool RunTransactionParameterEditor(QWidget *parent, const QString &sql, QString *parameter);
