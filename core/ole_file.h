#pragma once

#include "core/object.h"

#include <QString>

// A pair of texts stored for a file attachment; Second names the file as it
// lies in the "Temporary" and "UserData" folders.
class COleFile : public CObject {
    VESK_DECLARE_SERIAL(COleFile)
public:
    COleFile() = default;

    void Serialize(CArchive &ar) override;

    QString First;
    QString Second;
};
