#pragma once

#include "zkbase/PersistList.h"
#include "zkmedia/ZkMediaExport.h"

// The item list of a document: an owning persisted list whose items are
// all of one class. Loading refuses a stored item of any other class (or of
// a code no class registered) before making it: the storage is marked
// damaged and the rest of the list is not read, so the load reports the
// failure and UPersistStorage::Load gives the document back its state. The
// items read before the refused one stay in the list.
//
// Add and AddAt take only items of the class too: another item is not
// added (and stays the caller's), so every item can be cast to the class.
class ZKMEDIA_API CPersistItemList : public CPersistList {
public:
    explicit CPersistItemList(LONG itemType);
    ~CPersistItemList() override;
    CPersistItemList& operator=(const CPersistItemList& other);

    void LoadSelf(CPersistStorage& storage) override;
    void AddAt(CPersistObject* item, int index) override;
    void Add(CPersistObject* item) override;

private:
    CPersistItemList(const CPersistItemList&) = delete;
};
