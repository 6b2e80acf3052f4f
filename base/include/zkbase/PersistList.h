#pragma once

#include "zkbase/PersistObject.h"

// A persisted list of objects, each stored with its type code. The list
// notifies 'lisu' (a = the item, b = the index asked for, -1 for the end)
// when an item is added and 'lisv' (a = the item) when one is removed.
//
// Ownership: an owning list deletes every item that Clean takes out. A
// non-owning list deletes only the items it made itself (those read by
// Load and the clones made by assignment); its other items belong to the
// caller. An item taken out with Remove is never deleted: whoever removes
// it takes it over. An item that stands in the list more than once is
// deleted once, when its last entry is taken out.
//
// Loading stops at a type code that no class registered, when the stream
// is damaged, and (with SetItemType) skips items of another class.
class ZKBASE_API CPersistList : public CPersistObject {
public:
    static constexpr LONG kItemAdded = ZkFourCC("lisu");
    static constexpr LONG kItemRemoved = ZkFourCC("lisv");
    // The smallest stored item: a type code and an object record.
    static constexpr ULONG kMinItemBytes = 16;

    explicit CPersistList(bool ownsItems = false);
    // An owning list holding clones of the other's items.
    CPersistList(const CPersistList& other);
    ~CPersistList() override;

    CPersistList& operator=(const CPersistList& other);

    LONG GetObjectType() override;
    bool IsInstanceOf(LONG type) override;
    bool IsList() override;
    void Clean() override;
    CPersistObject* Clone() override;
    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    virtual void AddAt(CPersistObject* item, int index);
    virtual void Add(CPersistObject* item);
    virtual void Remove(CPersistObject* item);

    int GetIndex(CPersistObject* item) const { return mItems.GetIndex(item); }
    CPersistObject* GetAt(int index) const { return static_cast<CPersistObject*>(mItems.GetAt(index)); }
    int GetItemCount() const { return mItems.GetItemCount(); }
    bool OwnsItems() const { return mOwnsItems; }

    // Loaded items must be instances of `type` (0: any class); others are
    // read and dropped.
    void SetItemType(LONG type) { mItemType = type; }
    LONG GetItemType() const { return mItemType; }

    static CPersistObject* Create();
    static bool Initialize();
    static CMetaClass sMetaClass;
    static bool sInitialized;

private:
    // Adds an item the list made itself; deletes it when it cannot be added.
    void Adopt(CPersistObject* item);

    CPointerList mItems;
    bool mOwnsItems;
    // Items the list made itself and deletes on Clean even when not owning.
    CPointerList mMade;
    LONG mItemType;
    // While Clean runs: where Remove finds the item it is given, or -1.
    int mRemoveHint;
};
