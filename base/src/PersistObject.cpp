/*
 * Gives persistent objects their identity and their save format. Save writes serial, id and
 * version and then calls SaveSelf for the body; Load reads the same order back. SaveComplete puts
 * the type code in front, which lets LoadComplete create the right class through
 * CMetaClassController before loading it.
 */
#include "zkbase/PersistObject.h"

#include <new>

ULONG CPersistObject::sSerial = 0;
ULONG CPersistObject::sObjectId = 0;

CPersistObject::CPersistObject() : mSerial(sSerial), mObjectId(sObjectId++), mVersion(kVersion) {}

// A copy gets a new id of its own instead of sharing the source's.
CPersistObject::CPersistObject(const CPersistObject&) : CPersistObject() {}

CPersistObject::~CPersistObject() = default;

CPersistObject& CPersistObject::operator=(const CPersistObject&)
{
    return *this;
}

LONG CPersistObject::GetObjectType()
{
    return 0;
}

bool CPersistObject::IsInstanceOf(LONG)
{
    return false;
}

bool CPersistObject::IsList()
{
    return false;
}

dropType CPersistObject::Accept(CPersistObject*)
{
    return dropNothing;
}

void CPersistObject::Clean() {}

CPersistObject* CPersistObject::Clone()
{
    return new (std::nothrow) CPersistObject();
}

void CPersistObject::Save(CPersistStorage& storage)
{
    storage.Save(mSerial);
    storage.Save(mObjectId);
    storage.Save(mVersion);
    SaveSelf(storage);
}

void CPersistObject::Load(CPersistStorage& storage)
{
    // Old contents must go first, because a LoadSelf such as the list's adds to what is already
    // there.
    Clean();
    storage.Load(mSerial);
    storage.Load(mObjectId);
    storage.Load(mVersion);
    LoadSelf(storage);
    // Objects made later never take a loaded id (the last id cannot be
    // passed without wrapping, so it leaves the counter alone).
    if (mObjectId >= sObjectId && mObjectId != 0xFFFFFFFFu)
        sObjectId = mObjectId + 1;
    // Reset only after LoadSelf, which can thus still see the stored version.
    mVersion = kVersion;
    Notify(kLoaded, 0, 0);
}

void CPersistObject::SaveSelf(CPersistStorage&) {}

void CPersistObject::LoadSelf(CPersistStorage&) {}

void CPersistObject::SaveComplete(CPersistStorage& storage)
{
    storage.Save(GetObjectType());
    Save(storage);
}

CPersistObject* CPersistObject::LoadComplete(CPersistStorage& storage)
{
    LONG type = 0;
    storage.Load(type);
    if (storage.IsDamaged())
        return nullptr;
    CPersistObject* object = CMetaClassController::CreateOne(type);
    if (!object)
        return nullptr;
    object->Load(storage);
    // A partly loaded object is deleted, so the caller receives and owns a complete object or gets
    // null.
    if (storage.IsDamaged()) {
        delete object;
        return nullptr;
    }
    return object;
}

CPersistObject* CPersistObject::LoadComplete(CPersistStorage& storage, LONG expectedType)
{
    CPersistObject* object = LoadComplete(storage);
    if (object && !object->IsInstanceOf(expectedType)) {
        delete object;
        return nullptr;
    }
    return object;
}
