#pragma once

#include <QByteArray>

#include <memory>

class CArchive;
class CObject;

// Run-time description of a record class: the name and schema written into
// archived bytes, and the factory the loading archive creates objects with.
struct CRuntimeClass {
    const char *className;
    quint16 schema;
    CObject *(*createObject)(); // null for classes that are never archived as objects
    const CRuntimeClass *baseClass;

    // A schema with this bit set accepts any stored schema and hands it to Serialize.
    static constexpr quint16 versionableSchema = 0x8000;

    bool IsDerivedFrom(const CRuntimeClass *base) const;

    // The registered class of that exact ASCII name, or null.
    static const CRuntimeClass *FromName(const QByteArray &name);
};

// Makes a class known to the loading archive by name. Idempotent; the
// VESK_IMPLEMENT_SERIAL macro does it during static initialisation.
bool RegisterArchiveClass(const CRuntimeClass *runtimeClass);

// Base of every record that the archive writes and reads.
class CObject {
public:
    CObject() = default;
    virtual ~CObject() = default;

    virtual const CRuntimeClass *GetRuntimeClass() const;
    // Writes the fields when the archive is storing, reads them in the same order when loading.
    virtual void Serialize(CArchive &ar);

    bool IsKindOf(const CRuntimeClass *runtimeClass) const;

    static const CRuntimeClass classCObject;

protected:
    // Records decide for themselves whether they copy (CopyFrom, operator=).
    CObject(const CObject &) = default;
    CObject &operator=(const CObject &) = default;
};

// Downcasts an owned record; null (and the record deleted) when it is of another class.
template <class T>
std::unique_ptr<T> ObjectCast(std::unique_ptr<CObject> object)
{
    if (T *typed = dynamic_cast<T *>(object.get())) {
        object.release();
        return std::unique_ptr<T>(typed);
    }
    return nullptr;
}

#define VESK_DECLARE_SERIAL(cls)                                   \
public:                                                            \
    static const CRuntimeClass class##cls;                         \
    const CRuntimeClass *GetRuntimeClass() const override;         \
    static CObject *CreateObject();

#define VESK_IMPLEMENT_SERIAL(cls, base, schemaNumber)                                       \
    CObject *cls::CreateObject() { return new cls; }                                         \
    const CRuntimeClass cls::class##cls = {#cls, schemaNumber, &cls::CreateObject,           \
                                           &base::class##base};                              \
    const CRuntimeClass *cls::GetRuntimeClass() const { return &cls::class##cls; }           \
    namespace {                                                                              \
    [[maybe_unused]] const bool registered##cls = RegisterArchiveClass(&cls::class##cls);    \
    }
