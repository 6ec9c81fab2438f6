#include "runtime/design_slots.h"

#include "core/object_encoding.h"

std::unique_ptr<CDlgFile> CopyDesignRecord(const CDlgFile &record)
{
    // Through the archive: whatever the record holds comes back exactly as it
    // would be stored.
    std::unique_ptr<CObject> copy = BytesToObject(ObjectToBytes(&record));
    if (auto *dlgFile = dynamic_cast<CDlgFile *>(copy.get())) {
        copy.release();
        return std::unique_ptr<CDlgFile>(dlgFile);
    }
    return nullptr;
}
