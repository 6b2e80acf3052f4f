#include "zkbase/PersistList.h"

#include <new>
#include <unordered_map>
#include <unordered_set>

namespace {

// Nesting bound for loading lists of lists: a damaged or hostile stream
// must not run the reader out of stack.
constexpr int kMaxLoadDepth = 256;
thread_local int tLoadDepth = 0;

struct SLoadDepth {
    SLoadDepth() { ++tLoadDepth; }
    ~SLoadDepth() { --tLoadDepth; }
};

} // namespace

CPersistList::CPersistList(bool ownsItems) : mOwnsItems(ownsItems), mItemType(0), mRemoveHint(-1) {}

CPersistList::CPersistList(const CPersistList& other)
    : CPersistObject(other), mOwnsItems(true), mItemType(other.mItemType), mRemoveHint(-1)
{
    for (int i = 0; i < other.GetItemCount(); ++i) {
        CPersistObject* item = other.GetAt(i);
        if (item)
            Adopt(item->Clone());
    }
}

CPersistList::~CPersistList()
{
    Clean();
}

CPersistList& CPersistList::operator=(const CPersistList& other)
{
    if (this == &other)
        return *this;
    // Clone first: the other list may share items that Clean deletes.
    CPointerList clones;
    for (int i = 0; i < other.GetItemCount(); ++i) {
        CPersistObject* item = other.GetAt(i);
        CPersistObject* clone = item ? item->Clone() : nullptr;
        if (clone && clones.Add(clone, -1) < 0)
            delete clone;
    }
    Clean();
    CPersistObject::operator=(other);
    mItemType = other.mItemType;
    for (int i = 0; i < clones.GetItemCount(); ++i)
        Adopt(static_cast<CPersistObject*>(clones.GetAt(i)));
    return *this;
}

LONG CPersistList::GetObjectType()
{
    return ZkFourCC("list");
}

bool CPersistList::IsInstanceOf(LONG type)
{
    return type == ZkFourCC("list") || CPersistObject::IsInstanceOf(type);
}

bool CPersistList::IsList()
{
    return true;
}

void CPersistList::Clean()
{
    CPersistObject::Clean();
    // Counted up front, so that each step costs the same however long the
    // list: how often each item stands in it, and which the list made.
    std::unordered_map<const void*, int> entries;
    std::unordered_set<const void*> made;
    const int total = GetItemCount();
    entries.reserve(static_cast<size_t>(total));
    for (int i = 0; i < total; ++i)
        ++entries[GetAt(i)];
    for (int i = 0; i < mMade.GetItemCount(); ++i)
        made.insert(mMade.GetAt(i));
    int count;
    while ((count = GetItemCount()) > 0) {
        CPersistObject* item = GetAt(count - 1);
        int& left = entries[item];
        // An item standing once is the last one: Remove takes it from the end.
        mRemoveHint = left == 1 ? count - 1 : -1;
        Remove(item);
        mRemoveHint = -1;
        if (GetItemCount() == count)
            mItems.RemoveAt(count - 1); // a Remove that took nothing out
        if (--left <= 0 && (mOwnsItems || made.count(item) > 0))
            delete item;
    }
    mMade.RemoveAll();
}

CPersistObject* CPersistList::Clone()
{
    CPersistList* copy = new (std::nothrow) CPersistList(true);
    if (copy)
        *copy = *this;
    return copy;
}

void CPersistList::AddAt(CPersistObject* item, int index)
{
    if (!item || mItems.Add(item, index) < 0)
        return;
    Notify(kItemAdded, reinterpret_cast<LPARAM>(item), index);
}

void CPersistList::Add(CPersistObject* item)
{
    if (!item || mItems.Add(item, -1) < 0)
        return;
    Notify(kItemAdded, reinterpret_cast<LPARAM>(item), -1);
}

void CPersistList::Remove(CPersistObject* item)
{
    if (mRemoveHint >= 0 && GetAt(mRemoveHint) == item) {
        // Clean, taking an item that stands once from the end; it forgets
        // the items it made itself afterwards.
        mItems.RemoveAt(mRemoveHint);
    } else {
        mItems.Remove(item);
        if (mItems.GetIndex(item) < 0)
            mMade.Remove(item);
    }
    Notify(kItemRemoved, reinterpret_cast<LPARAM>(item), 0);
}

void CPersistList::Adopt(CPersistObject* item)
{
    if (!item)
        return;
    if (!mOwnsItems && mMade.Add(item, -1) < 0) {
        delete item;
        return;
    }
    const int count = GetItemCount();
    Add(item);
    // Added at the end as a rule; look further only when it is not there.
    const bool added = GetItemCount() > count && GetAt(GetItemCount() - 1) == item;
    if (!added && GetIndex(item) < 0) {
        mMade.Remove(item);
        delete item;
    }
}

void CPersistList::SaveSelf(CPersistStorage& storage)
{
    CPersistObject::SaveSelf(storage);
    int count = GetItemCount();
    storage.Save(static_cast<LONG>(count));
    for (int i = 0; i < count; ++i) {
        CPersistObject* item = GetAt(i);
        storage.Save(item->GetObjectType());
        item->Save(storage);
    }
}

void CPersistList::LoadSelf(CPersistStorage& storage)
{
    CPersistObject::LoadSelf(storage);
    LONG count = 0;
    storage.Load(count);
    if (count <= 0 || storage.IsDamaged())
        return;
    if (static_cast<ULONG>(count) > storage.GetLoadRemaining() / kMinItemBytes || tLoadDepth >= kMaxLoadDepth) {
        storage.Refuse();
        return;
    }
    SLoadDepth depth;
    for (LONG i = 0; i < count; ++i) {
        LONG type = 0;
        storage.Load(type);
        if (storage.IsDamaged())
            return;
        CPersistObject* item = CMetaClassController::CreateOne(type);
        if (!item)
            return;
        item->Load(storage);
        if (storage.IsDamaged()) {
            delete item;
            return;
        }
        if (mItemType != 0 && !item->IsInstanceOf(mItemType)) {
            delete item;
            continue;
        }
        Adopt(item);
    }
}

CPersistObject* CPersistList::Create()
{
    return new (std::nothrow) CPersistList(true);
}

bool CPersistList::Initialize()
{
    sMetaClass.SetType(ZkFourCC("list"));
    sMetaClass.SetNewObjectFunc(&CPersistList::Create);
    return true;
}
