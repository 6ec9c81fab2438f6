#pragma once

#include <cstdint>

// A currency amount in units of 1/10000, with the status a null value reads as.
struct CurrencyValue {
    enum Status { Valid, Null, Invalid };

    int64_t Units = 0;
    Status State = Valid;

    double ToDouble() const { return double(Units) / 10000.0; }
};
