/*
 * A list that takes items of one type, given by its code at construction. Both add methods and
 * LoadSelf test items with IsInstanceOf, so an item of a derived type that answers for that code
 * is accepted too.
 */
#include "zkmedia/PersistItemList.h"

CPersistItemList::CPersistItemList(LONG itemType) : CPersistList(true)
{
    SetItemType(itemType);
}

CPersistItemList::~CPersistItemList() = default;

CPersistItemList& CPersistItemList::operator=(const CPersistItemList& other)
{
    // The list's own type is put back after the base assignment, so assigning does not change what
    // it accepts.
    const LONG itemType = GetItemType();
    CPersistList::operator=(other);
    SetItemType(itemType);
    return *this;
}

void CPersistItemList::LoadSelf(CPersistStorage& storage)
{
    CPersistObject::LoadSelf(storage);
    LONG count = 0;
    storage.Load(count);
    if (count <= 0 || storage.IsDamaged())
        return;
    // Dividing avoids the overflow that count times kMinItemBytes could give, and a huge count is
    // stopped before the loop.
    if (static_cast<ULONG>(count) > storage.GetLoadRemaining() / kMinItemBytes) {
        storage.Refuse();
        return;
    }
    for (LONG i = 0; i < count; ++i) {
        LONG type = 0;
        storage.Load(type);
        if (storage.IsDamaged())
            return;
        // Judged before it is made and loaded: a foreign item never reads
        // its record, nor reaches the listeners of the list.
        CPersistObject* item = CMetaClassController::CreateOne(type);
        if (item == nullptr || !item->IsInstanceOf(GetItemType())) {
            delete item;
            storage.Refuse();
            return;
        }
        item->Load(storage);
        if (storage.IsDamaged()) {
            delete item;
            return;
        }
        // Add returns nothing, so the count shows whether the list took the item; if not, it still
        // has to be deleted here.
        const int before = GetItemCount();
        Add(item);
        if (GetItemCount() == before)
            delete item;
    }
}

// A null or foreign item is dropped silently and stays with the caller.
void CPersistItemList::AddAt(CPersistObject* item, int index)
{
    if (item != nullptr && item->IsInstanceOf(GetItemType()))
        CPersistList::AddAt(item, index);
}

void CPersistItemList::Add(CPersistObject* item)
{
    if (item != nullptr && item->IsInstanceOf(GetItemType()))
        CPersistList::Add(item);
}
