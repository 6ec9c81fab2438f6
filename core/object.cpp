#include "core/object.h"

#include "core/archive_classes.h"

#include <map>
#include <mutex>

namespace {

struct Registry {
    std::mutex mutex;
    std::map<QByteArray, const CRuntimeClass *> byName;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

} // namespace

const CRuntimeClass CObject::classCObject = {"CObject", 0xFFFF, nullptr, nullptr};

const CRuntimeClass *CObject::GetRuntimeClass() const
{
    return &classCObject;
}

void CObject::Serialize(CArchive &) {}

bool CObject::IsKindOf(const CRuntimeClass *runtimeClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass *base) const
{
    for (const CRuntimeClass *c = this; c; c = c->baseClass) {
        if (c == base)
            return true;
    }
    return false;
}

bool RegisterArchiveClass(const CRuntimeClass *runtimeClass)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    r.byName.emplace(QByteArray(runtimeClass->className), runtimeClass);
    return true;
}

const CRuntimeClass *CRuntimeClass::FromName(const QByteArray &name)
{
    // Static registration can be dropped by the linker when nothing else in a
    // program refers to a record's file; the records of this folder are always known.
    static const bool coreRegistered = (RegisterCoreArchiveClasses(), true);
    (void)coreRegistered;

    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}
