#pragma once

#include "data/currency_value.h"
#include "platform/db/value.h"

#include <QDateTime>

#include <cstdint>

// How the typed getters read a field's value: true with the value converted,
// false (the output untouched) for a value of another kind. Empty and null
// read as zero, a null date and a null currency.

bool IntOfValue(const platform::db::Value &v, int &out);
bool LongOfValue(const platform::db::Value &v, int64_t &out);
// Every value reads as a real; dates and currency only by name, as the
// getter by index takes them for none.
double DoubleOfValue(const platform::db::Value &v, bool byName);
bool DateTimeOfValue(const platform::db::Value &v, QDateTime &out);
bool CurrencyOfValue(const platform::db::Value &v, CurrencyValue &out);
