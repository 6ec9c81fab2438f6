#pragma once

#include <QString>

#include <cstdint>

// What GetFieldInfo tells about one field; cleared before it is filled.
struct FieldInfoRecord {
    static constexpr int kMaxNameLength = 59;

    QString Name;             // cut to kMaxNameLength characters
    int16_t Type = 0;         // ADO data type
    int32_t ActualSize = 0;   // of the value in the current record; 0 at the end
    int32_t DefinedSize = 0;
    int32_t Attributes = 0;
    int16_t OrdinalPosition = 0;
    int32_t Required = 0;
    int32_t AllowZeroLength = 0;
    int32_t CollatingOrder = 0;
};
