/*
 * Saves, loads and changes the name of a persisted object. The name follows the base data in the
 * record, so saving and loading must keep the same order.
 */
#include "zktimedata/NamedObject.h"

#include "Property.h"
#include "zkwinui/PersistUtils.h"

ZKTIMEDATA_PERSIST_IMPLEMENT(CNamedObject)

CNamedObject::CNamedObject() : mName("Untitled") {}

CNamedObject::CNamedObject(const CNamedObject& other) : CPersistObject(other), mName(other.mName) {}

CNamedObject::~CNamedObject() = default;

CNamedObject& CNamedObject::operator=(const CNamedObject& other)
{
    CPersistObject::operator=(other);
    mName = other.mName;
    return *this;
}

bool CNamedObject::IsInstanceOf(LONG type)
{
    return type == kType || CPersistObject::IsInstanceOf(type);
}

void CNamedObject::SaveSelf(CPersistStorage& storage)
{
    CPersistObject::SaveSelf(storage);
    storage.Save(static_cast<const char*>(mName));
}

void CNamedObject::LoadSelf(CPersistStorage& storage)
{
    CPersistObject::LoadSelf(storage);
    // Read into a local so that ValidateName can still see the old name.
    CString name;
    UPersistUtils::Load(storage, name);
    mName = ValidateName(name);
}

bool CNamedObject::SetName(const char* value)
{
    CString name = ValidateName(value);
    // Compared after validation: a different input that validates to the present name causes no
    // notice.
    if (name == mName)
        return false;
    mName = name;
    Notify(kNameChanged, 0, 0);
    SideEffectNameChanged();
    return true;
}
