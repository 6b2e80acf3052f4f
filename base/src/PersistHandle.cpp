/*
 * Makes a block of bytes a persistent object that can be copied, saved and loaded. The bytes live
 * in mData, and the base class handles identity and the surrounding save format. Initialize must
 * run before stored blocks can be created by type code, because it gives the metaclass its code
 * and creation function.
 */
#include "zkbase/PersistHandle.h"

#include <new>

CPersistHandle::CPersistHandle() = default;

CPersistHandle::CPersistHandle(const CPersistHandle& other) : CPersistObject(other), mData(other.mData) {}

CPersistHandle::~CPersistHandle() = default;

CPersistHandle& CPersistHandle::operator=(const CPersistHandle& other)
{
    if (this == &other)
        return *this;
    Clean();
    // The base assignment copies nothing, so this object keeps its own serial and id and takes
    // over only the data.
    CPersistObject::operator=(other);
    mData = other.mData;
    return *this;
}

LONG CPersistHandle::GetObjectType()
{
    return ZkFourCC("pshd");
}

bool CPersistHandle::IsInstanceOf(LONG type)
{
    return type == ZkFourCC("pshd") || CPersistObject::IsInstanceOf(type);
}

void CPersistHandle::Clean()
{
    CPersistObject::Clean();
    mData.Clean();
}

CPersistObject* CPersistHandle::Clone()
{
    // The copy starts as a fresh object with its own id; null is returned if memory runs out.
    CPersistHandle* copy = new (std::nothrow) CPersistHandle();
    if (copy)
        *copy = *this;
    return copy;
}

void CPersistHandle::SaveSelf(CPersistStorage& storage)
{
    // The base part comes first here and in LoadSelf; the two must keep the same order or the
    // stream is misread.
    CPersistObject::SaveSelf(storage);
    storage.Save(mData);
}

void CPersistHandle::LoadSelf(CPersistStorage& storage)
{
    CPersistObject::LoadSelf(storage);
    storage.Load(mData);
}

void CPersistHandle::SetData(const CHandle& block)
{
    mData = block;
}

void CPersistHandle::SetData(const char* bytes, ULONG len)
{
    // Old bytes go first, so null or zero-length input leaves the block empty.
    mData.Clean();
    if (bytes && len > 0)
        mData.Append(reinterpret_cast<const UCHAR*>(bytes), len);
}

CPersistObject* CPersistHandle::Create()
{
    return new (std::nothrow) CPersistHandle();
}

bool CPersistHandle::Initialize()
{
    sMetaClass.SetType(ZkFourCC("pshd"));
    sMetaClass.SetNewObjectFunc(&CPersistHandle::Create);
    return true;
}
