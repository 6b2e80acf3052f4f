/*
 * Keeps a registry that maps type codes to functions creating persistent objects. Each CMetaClass
 * adds itself on construction and removes itself on destruction, so the shared list holds pointers
 * it does not own. Loading code passes a type read from storage to
 * CMetaClassController::CreateOne, which finds the matching entry and calls its function.
 */
#include "zkbase/MetaClass.h"

CMetaClass::CMetaClass() : mType(0), mNewObject(nullptr)
{
    CMetaClassController::AddMetaClass(this);
}

CMetaClass::~CMetaClass()
{
    CMetaClassController::RemoveMetaClass(this);
}

CPersistObject* CMetaClass::CreateOne() const
{
    // Null means either that no function has been set or that the function itself returned null.
    return mNewObject ? mNewObject() : nullptr;
}

void CMetaClassController::Initialize() {}

void CMetaClassController::AddMetaClass(CMetaClass* metaClass)
{
    if (!metaClass || FindCloseRange(metaClass->GetType()))
        return;
    mClassList.Add(metaClass, -1);
}

void CMetaClassController::RemoveMetaClass(CMetaClass* metaClass)
{
    mClassList.Remove(metaClass);
}

CMetaClass* CMetaClassController::GetMetaClass(LONG type)
{
    for (int i = 0; i < mClassList.GetItemCount(); ++i) {
        auto* metaClass = static_cast<CMetaClass*>(mClassList.GetAt(i));
        // The type is read at each lookup, so a code set after registration is still found.
        if (metaClass && metaClass->GetType() == type)
            return metaClass;
    }
    return nullptr;
}

CPersistObject* CMetaClassController::CreateOne(LONG type)
{
    CMetaClass* metaClass = GetMetaClass(type);
    return metaClass ? metaClass->CreateOne() : nullptr;
}

CMetaClass* CMetaClassController::FindCloseRange(LONG type)
{
    // In 64 bits, so that codes near the ends of the range do not wrap.
    long long low = static_cast<long long>(type) - 20;
    // Both ends count as close: for type 100, an entry from 80 to 120 is a match.
    long long high = static_cast<long long>(type) + 20;
    for (int i = 0; i < mClassList.GetItemCount(); ++i) {
        auto* metaClass = static_cast<CMetaClass*>(mClassList.GetAt(i));
        if (!metaClass)
            continue;
        long long t = metaClass->GetType();
        if (low <= t && t <= high)
            return metaClass;
    }
    return nullptr;
}
