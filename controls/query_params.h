#pragma once

#include <QString>

#include "core/param_substitution.h"

// How a control fills the "?" parameters of its own query from the panel: each
// name after a "?" is asked for (get value through the parent), and its value put
// in (FillParams), quoted where it stands in a literal and only as a number
// outside one.

enum class EmptyParam {
    Fills,   // an empty value fills its word like any other
    Abandons // an empty value abandons the query
};

// Whether a control's DataCommand is a query (it holds "select" or "exec" in any
// case) rather than a fixed list separated by ";".
bool IsQueryText(const QString &dataCommand);

// True when every parameter was filled; false (the query is not to be run) when
// one was not delivered (`ask` answers none), was empty where that abandons the
// query, or cannot stand where its word is. A "?" inside a value is no parameter.
// The login's words ("CurUser()" and its kin) are filled in the same pass: the
// request is sent with CSendData::IdentityFilled.
bool FillQueryParams(QString &sql, const ParamLookup &ask, EmptyParam empty = EmptyParam::Fills);
