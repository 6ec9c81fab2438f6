#pragma once

#include <QString>

// How the values of a transaction's parameter document went into its statement.
enum class ParameterFill {
    Filled,  // no parameter word ("?" and a name) is left
    Missing, // a parameter word is left without a value
    Unfit,   // a value cannot stand where its parameter stands (text outside quotes)
};

// Replaces every "?name" of the statement (FillParams) by the parameter
// document's value of "name" (a values document, core/named_values), quoted as it
// stands. An unfit value's
// word is named in *refused. A "?" inside a value is no parameter left, nor is a
// "?" of the statement that no name follows. The login's words ("CurUser()" and
// its kin) are filled in the same pass, or alone when there are no parameters:
// the statement is finished and runs with CSendData::IdentityFilled.
ParameterFill FillTransactionParameters(QString &sql, const QString &parameter, QString *refused = nullptr);

// What a dialog says of a value the fill refused: the parameter named.
QString UnfitParameterText(const QString &name);
