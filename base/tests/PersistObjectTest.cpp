/*
 * Checks how persisted objects are identified, saved, loaded, copied and owned. A small record
 * class registered under a type code stands beside the library's byte handle and list. Save writes
 * a record without its code and Load reads it into an existing object; SaveComplete puts the code
 * in front, from which LoadComplete creates the right class. Many tests build an owning tree, pass
 * it through a storage and compare the result, or damage the bytes in between. The next object id,
 * the serial and the destructor counter are shared by the tests, so those that depend on them set
 * them first.
 */
#include "zkbase/PersistHandle.h"
#include "zkbase/PersistList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <vector>

namespace {

// A persisted record with a long and a text, and since version 2300 a
// second long that older records lack. Clean resets only the first two.
class CTestRecord : public CPersistObject {
public:
    static constexpr LONG kCode = ZkFourCC("tsrc");
    // Counts destructor runs of all records, temporaries and clones included. A test that relies
    // on an exact number resets it right before the step it measures.
    static inline int sDestroyed = 0;
    // Kept from inside LoadSelf, because after a load the object reports the current version
    // again.
    static inline ULONG sVersionDuringLoad = 0;

    LONG mA = 0;
    LONG mB = 0;
    char mName[16] = "";

    CTestRecord() = default;
    // The name may have at most 15 characters, as the NUL needs the last place of mName.
    CTestRecord(LONG a, const char* name, LONG b) : mA(a), mB(b) { std::strcpy(mName, name); }
    CTestRecord(const CTestRecord& other) : CPersistObject(other) { CopyFields(other); }
    ~CTestRecord() override { ++sDestroyed; }
    // The base assignment leaves the object's id alone, so the target stays the same object with
    // new contents.
    CTestRecord& operator=(const CTestRecord& other)
    {
        CPersistObject::operator=(other);
        CopyFields(other);
        return *this;
    }

    LONG GetObjectType() override { return kCode; }
    bool IsInstanceOf(LONG type) override { return type == kCode || CPersistObject::IsInstanceOf(type); }
    void Clean() override
    {
        mA = 0;
        mName[0] = '\0';
    }
    // Built empty and then assigned, so the copy gets an id of its own. Returns null when there is
    // no memory.
    CPersistObject* Clone() override
    {
        auto* copy = new (std::nothrow) CTestRecord();
        if (copy)
            *copy = *this;
        return copy;
    }
    void SaveSelf(CPersistStorage& storage) override
    {
        // The base part writes the record header and must come first. LoadSelf reads in the same
        // order; a new field belongs at the end, behind a version check there, or older records
        // would be read out of step.
        CPersistObject::SaveSelf(storage);
        storage.Save(mA);
        storage.Save(mName);
        storage.Save(mB);
    }
    void LoadSelf(CPersistStorage& storage) override
    {
        CPersistObject::LoadSelf(storage);
        // Valid only after the base part has read the header, as this is the version of the stored
        // record.
        sVersionDuringLoad = GetVersion();
        storage.Load(mA);
        storage.Load(mName);
        if (GetVersion() >= 2300)
            storage.Load(mB);
    }
    static CPersistObject* Create() { return new (std::nothrow) CTestRecord(); }

private:
    void CopyFields(const CTestRecord& other)
    {
        mA = other.mA;
        mB = other.mB;
        std::memcpy(mName, other.mName, sizeof mName);
    }
};

// A class whose code no meta class knows.
class CUnregistered : public CPersistObject {
public:
    // The code can be saved like any other, but nothing can create an object from it while
    // loading.
    LONG GetObjectType() override { return ZkFourCC("zzzz"); }
};

void RegisterTestClasses()
{
    // Both are static: the meta class must stay alive while codes are looked up, and the
    // initializer of done runs once however many tests call this function.
    static CMetaClass record;
    static bool done = [] {
        record.SetType(CTestRecord::kCode);
        record.SetNewObjectFunc(&CTestRecord::Create);
        return true;
    }();
    (void)done;
}

struct SEvent {
    LONG what;
    LPARAM a;
    LPARAM b;
    // Lets whole event vectors be compared, so a test checks the order, number and arguments
    // together.
    bool operator==(const SEvent&) const = default;
};

class CRecorder : public CListener {
public:
    std::vector<SEvent> events;
    bool Respond(LONG what, CBroadcaster*, LPARAM a, LPARAM b) override
    {
        events.push_back({what, a, b});
        return true;
    }
};

// Turns an item's address into the form in which notifications carry it.
LPARAM P(const void* item)
{
    return reinterpret_cast<LPARAM>(item);
}

// Gives null both for a missing object and for one of another class, so a caller can test the cast
// with one check.
CTestRecord* Record(CPersistObject* object)
{
    return object && object->IsInstanceOf(CTestRecord::kCode) ? static_cast<CTestRecord*>(object) : nullptr;
}

typedef std::vector<UCHAR> Bytes;

Bytes StoredBytes(CPersistStorage& storage)
{
    // GetData fills in the size. The result is a copy, which a test can cut or alter without
    // touching the storage.
    ULONG size = 0;
    UCHAR* data = storage.GetData(size);
    return Bytes(data, data + size);
}

void SetStored(CPersistStorage& storage, const Bytes& bytes)
{
    storage.SetData(bytes.data(), static_cast<ULONG>(bytes.size()));
}

// Writes an object record header by hand.
void SaveHeader(CPersistStorage& storage, ULONG serial, ULONG id, ULONG version)
{
    // Three values of four bytes each, in the order in which an object's base part reads them.
    // Where LoadComplete is to read the record, the type code must be saved before this.
    storage.Save(serial);
    storage.Save(id);
    storage.Save(version);
}

class PersistObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestClasses();
        CTestRecord::sDestroyed = 0;
    }

    // An owning tree: [record, handle, [record, empty handle], record].
    static CPersistList* MakeTree()
    {
        // The caller deletes the root; since the nested list owns its items too, that frees the
        // whole tree.
        auto* root = new CPersistList(true);
        root->Add(new CTestRecord(1, "one", 11));
        auto* handle = new CPersistHandle();
        handle->SetData("bytes", 5);
        root->Add(handle);
        auto* nested = new CPersistList(true);
        nested->Add(new CTestRecord(2, "two", 22));
        nested->Add(new CPersistHandle());
        root->Add(nested);
        root->Add(new CTestRecord(3, "", -3));
        return root;
    }
};

} // namespace

TEST_F(PersistObjectTest, IdentityOfNewAndCopiedObjects)
{
    // New objects take the serial that is set when they are constructed. It is put back to 0 below
    // so that later objects are not marked with 77.
    CPersistObject::SetSerial(77);
    CPersistObject first;
    CPersistObject second;
    EXPECT_EQ(second.GetObjectId(), first.GetObjectId() + 1);
    EXPECT_EQ(first.GetSerial(), 77u);
    EXPECT_EQ(first.GetVersion(), 2300u);
    // The counter holds the next id to be given, not the last one used.
    EXPECT_EQ(CPersistObject::sObjectId, second.GetObjectId() + 1);

    CTestRecord original(5, "five", 6);
    CTestRecord copy(original);
    EXPECT_NE(copy.GetObjectId(), original.GetObjectId());
    EXPECT_EQ(copy.mA, 5);
    EXPECT_STREQ(copy.mName, "five");
    CPersistObject::SetSerial(0);

    // Assignment copies the fields, never the identity.
    CTestRecord target;
    ULONG id = target.GetObjectId();
    target = original;
    EXPECT_EQ(target.GetObjectId(), id);
    EXPECT_EQ(target.mB, 6);
}

TEST_F(PersistObjectTest, LoadedIdsMoveTheNextIdPastThem)
{
    struct Case {
        ULONG before;
        ULONG stored;
        ULONG after;
    };
    // A stored id moves the counter only when it is not below it: 500 gives 501, 3 leaves 10, and
    // 10 gives 11. For 0xFFFFFFFF the next id would wrap to 0, so the counter stays at 10.
    const Case cases[] = {{10, 500, 501}, {10, 3, 10}, {10, 10, 11}, {10, 0xFFFFFFFFu, 10}};
    for (const Case& c : cases) {
        CPersistStorage storage;
        SaveHeader(storage, 4, c.stored, 2300);
        CPersistObject::sObjectId = c.before;
        CPersistObject object;
        // Set a second time because constructing the object used up one id.
        CPersistObject::sObjectId = c.before;
        object.Load(storage);
        EXPECT_EQ(CPersistObject::sObjectId, c.after) << c.stored;
        EXPECT_EQ(object.GetObjectId(), c.stored);
        EXPECT_EQ(object.GetSerial(), 4u);
    }
}

TEST_F(PersistObjectTest, OlderRecordLacksTheNewerField)
{
    CPersistStorage storage;
    // A record of version 2200 ends after the name, so mB must not be read from it.
    SaveHeader(storage, 1, 2, 2200);
    storage.Save(static_cast<LONG>(41));
    storage.Save("old");
    storage.Save(static_cast<LONG>(1234)); // a field behind the record

    CTestRecord record(9, "before", 99);
    CRecorder recorder;
    record.AddListener(&recorder);
    record.Load(storage);
    EXPECT_EQ(CTestRecord::sVersionDuringLoad, 2200u);
    // The stored version applies during the load only; the object itself is a current one again.
    EXPECT_EQ(record.GetVersion(), 2300u);
    EXPECT_EQ(record.mA, 41);
    EXPECT_STREQ(record.mName, "old");
    EXPECT_EQ(record.mB, 99); // not stored, not reset by Clean
    EXPECT_EQ(recorder.events, (std::vector<SEvent>{{1, 0, 0}}));
    LONG behind = 0;
    // Reading 1234 here proves that the load stopped exactly at the end of the record. Had it read
    // mB as well, this value would have ended up there.
    storage.Load(behind);
    EXPECT_EQ(behind, 1234);

    // Saved again, it is a current record with every field.
    CPersistStorage again;
    record.Save(again);
    CTestRecord reread;
    reread.Load(again);
    EXPECT_EQ(CTestRecord::sVersionDuringLoad, 2300u);
    EXPECT_EQ(reread.mB, 99);
    EXPECT_FALSE(again.IsDamaged());
}

TEST_F(PersistObjectTest, TreeRoundTripByTypeCode)
{
    CPersistList* tree = MakeTree();
    CPersistStorage storage;
    tree->SaveComplete(storage);
    Bytes saved = StoredBytes(storage);

    // From 0, the counter can get past the loaded ids only if the load moves it.
    CPersistObject::sObjectId = 0;
    CPersistObject* loaded = CPersistObject::LoadComplete(storage);
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->IsList());
    auto* root = static_cast<CPersistList*>(loaded);
    EXPECT_TRUE(root->OwnsItems());
    EXPECT_EQ(root->GetObjectId(), tree->GetObjectId());
    ASSERT_EQ(root->GetItemCount(), 4);

    CTestRecord* one = Record(root->GetAt(0));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->mA, 1);
    EXPECT_STREQ(one->mName, "one");
    EXPECT_EQ(one->mB, 11);
    // Loading keeps the stored ids, unlike cloning, which gives new ones.
    EXPECT_EQ(one->GetObjectId(), tree->GetAt(0)->GetObjectId());

    ASSERT_EQ(root->GetAt(1)->GetObjectType(), ZkFourCC("pshd"));
    CHandle& data = static_cast<CPersistHandle*>(root->GetAt(1))->GetData();
    ASSERT_EQ(data.GetSize(), 5u);
    EXPECT_EQ(std::memcmp(data.GetBuffer(), "bytes", 5), 0);

    ASSERT_TRUE(root->GetAt(2)->IsList());
    auto* nested = static_cast<CPersistList*>(root->GetAt(2));
    ASSERT_EQ(nested->GetItemCount(), 2);
    EXPECT_EQ(Record(nested->GetAt(0))->mB, 22);
    EXPECT_EQ(static_cast<CPersistHandle*>(nested->GetAt(1))->GetData().GetSize(), 0u);
    EXPECT_EQ(Record(root->GetAt(3))->mA, 3);

    ULONG highest = 0;
    for (int i = 0; i < 4; ++i)
        highest = std::max(highest, root->GetAt(i)->GetObjectId());
    // Otherwise the next new object could get an id that a loaded one already has.
    EXPECT_GT(CPersistObject::sObjectId, highest);
    EXPECT_FALSE(storage.IsDamaged());

    // Saving what was loaded gives the same stream.
    CPersistStorage resaved;
    root->SaveComplete(resaved);
    // Ids, serials and versions are part of the bytes, so equality shows that they survived along
    // with the fields and the order of the items.
    EXPECT_EQ(StoredBytes(resaved), saved);
    delete root;
    delete tree;
}

TEST_F(PersistObjectTest, TruncatedAndFlippedStreamsAreRefused)
{
    CPersistList* tree = MakeTree();
    CPersistStorage storage;
    tree->SaveComplete(storage);
    Bytes saved = StoredBytes(storage);
    delete tree;

    // Tries each proper prefix, the empty one included. A list cut in its last record must be
    // refused as a whole, not returned with the items read so far.
    for (size_t length = 0; length < saved.size(); ++length) {
        CPersistStorage cut;
        SetStored(cut, Bytes(saved.begin(), saved.begin() + length));
        CPersistObject* loaded = CPersistObject::LoadComplete(cut);
        EXPECT_EQ(loaded, nullptr) << length;
        EXPECT_TRUE(cut.IsDamaged()) << length;
        delete loaded;
    }
    // A changed byte may still give a valid stream, such as another value of mA, so no result is
    // required here. The load must merely return, and whatever it returns must be deletable;
    // deleting null does nothing.
    for (size_t at = 0; at < saved.size(); ++at) {
        for (UCHAR mask : {0x01, 0x80, 0xFF}) {
            Bytes flipped = saved;
            flipped[at] ^= mask;
            CPersistStorage damaged;
            SetStored(damaged, flipped);
            delete CPersistObject::LoadComplete(damaged);
        }
    }
}

TEST_F(PersistObjectTest, OversizedListCountIsRefused)
{
    // The first count is far beyond what the stream could hold, the second is plausible but two
    // items too high. Both must mark the storage as damaged.
    for (LONG count : {static_cast<LONG>(0x7FFFFFFF), 3}) {
        CPersistStorage storage;
        storage.Save(ZkFourCC("list"));
        SaveHeader(storage, 0, 1, 2300);
        storage.Save(count);
        storage.Save(CTestRecord::kCode); // one item where `count` are announced
        CTestRecord(1, "x", 2).Save(storage);

        CPersistList list(true);
        LONG type = 0;
        // Load expects the record header next, so the type code in front of it is taken off by
        // hand.
        storage.Load(type);
        list.Load(storage);
        EXPECT_TRUE(storage.IsDamaged()) << count;
        EXPECT_LE(list.GetItemCount(), 1) << count;

        storage.ResetLoad(true);
        // From the start again, LoadComplete reads the code itself and gives no object, where Load
        // could leave one item in the list.
        EXPECT_EQ(CPersistObject::LoadComplete(storage), nullptr) << count;
    }
}

TEST_F(PersistObjectTest, DeepNestingIsBounded)
{
    for (int depth : {100, 5000}) {
        CPersistStorage storage;
        // Each level is a list announcing one item, which is the next level; the innermost
        // announces 0. For depth 100 the counts are 99 times 1 and then 0.
        for (int i = 0; i < depth; ++i) {
            storage.Save(ZkFourCC("list"));
            SaveHeader(storage, 0, static_cast<ULONG>(i), 2300);
            storage.Save(static_cast<LONG>(i + 1 < depth ? 1 : 0));
        }
        CPersistObject* loaded = CPersistObject::LoadComplete(storage);
        if (depth == 100) {
            ASSERT_NE(loaded, nullptr);
            EXPECT_FALSE(storage.IsDamaged());
        } else {
            // The nesting is refused before the recursion can use up the stack; 100 levels are
            // still accepted.
            EXPECT_EQ(loaded, nullptr);
            EXPECT_TRUE(storage.IsDamaged());
        }
        delete loaded;
    }
}

TEST_F(PersistObjectTest, UnregisteredCodeStopsTheList)
{
    CPersistList list(true);
    list.Add(new CTestRecord(1, "a", 1));
    list.Add(new CUnregistered());
    list.Add(new CTestRecord(2, "b", 2));
    CPersistStorage storage;
    list.SaveComplete(storage);

    CPersistObject* loaded = CPersistObject::LoadComplete(storage);
    ASSERT_NE(loaded, nullptr);
    auto* reread = static_cast<CPersistList*>(loaded);
    // The unknown item cannot be created, and its record does not say how long it is, so the third
    // item behind it cannot be found. What was read before it is kept.
    ASSERT_EQ(reread->GetItemCount(), 1);
    EXPECT_EQ(Record(reread->GetAt(0))->mA, 1);
    delete loaded;

    CPersistStorage unknown;
    CUnregistered().SaveComplete(unknown);
    // Without a list around it there is nothing to keep, so the result is null.
    EXPECT_EQ(CPersistObject::LoadComplete(unknown), nullptr);
}

TEST_F(PersistObjectTest, AssignmentNotifiesRemovalsThenAdditions)
{
    CPersistList target(true);
    auto* old1 = new CTestRecord(1, "old1", 0);
    auto* old2 = new CTestRecord(2, "old2", 0);
    target.Add(old1);
    target.Add(old2);
    CPersistList source(true);
    for (LONG i = 10; i < 13; ++i)
        source.Add(new CTestRecord(i, "new", i));

    CRecorder recorder;
    target.AddListener(&recorder);
    target = source;

    // Two removals, from the last item to the first, and then three additions. A listener thus
    // sees the list emptied before the new items arrive.
    ASSERT_EQ(recorder.events.size(), 5u);
    EXPECT_EQ(recorder.events[0], (SEvent{CPersistList::kItemRemoved, P(old2), 0}));
    EXPECT_EQ(recorder.events[1], (SEvent{CPersistList::kItemRemoved, P(old1), 0}));
    EXPECT_EQ(CTestRecord::sDestroyed, 2);
    ASSERT_EQ(target.GetItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // The additions follow the two removals, hence 2 + i; the -1 stands for an addition at the
        // end.
        EXPECT_EQ(recorder.events[2 + i], (SEvent{CPersistList::kItemAdded, P(target.GetAt(i)), -1}));
        EXPECT_NE(target.GetAt(i), source.GetAt(i));
        EXPECT_EQ(Record(target.GetAt(i))->mA, 10 + i);
    }
}

TEST_F(PersistObjectTest, AddAtRemoveAndTheirNotifications)
{
    CPersistList list(false);
    // These live on the stack, so the list must not own them.
    CTestRecord a, b, c, d, absent;
    list.Add(&a);
    list.Add(&b);
    CRecorder recorder;
    list.AddListener(&recorder);

    list.AddAt(&c, 99);
    list.AddAt(&d, 0);
    // A null item is ignored without a notification, whereas the removal of an absent item is
    // announced.
    list.Add(nullptr);
    list.AddAt(nullptr, 0);
    list.Remove(&absent);
    list.Remove(&b);
    EXPECT_EQ(recorder.events, (std::vector<SEvent>{{CPersistList::kItemAdded, P(&c), 99},
                                                    {CPersistList::kItemAdded, P(&d), 0},
                                                    {CPersistList::kItemRemoved, P(&absent), 0},
                                                    {CPersistList::kItemRemoved, P(&b), 0}}));
    // Step by step: a b, then a b c as 99 is past the end, then d a b c, and without b it is d a
    // c.
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetAt(0), &d);
    EXPECT_EQ(list.GetAt(1), &a);
    EXPECT_EQ(list.GetAt(2), &c);
    EXPECT_EQ(list.GetIndex(&c), 2);
    EXPECT_EQ(list.GetAt(3), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
}

TEST_F(PersistObjectTest, OwnershipOfItems)
{
    // The same item twice in an owning list is deleted once.
    {
        auto* list = new CPersistList(true);
        auto* twice = new CTestRecord();
        list->Add(twice);
        list->Add(new CTestRecord());
        list->Add(twice);
        delete list;
        // Three entries but two distinct records, so two destructor runs.
        EXPECT_EQ(CTestRecord::sDestroyed, 2);
    }
    // A non-owning list deletes the items it loaded, not the caller's.
    CTestRecord::sDestroyed = 0;
    {
        CPersistList saved(true);
        saved.Add(new CTestRecord(1, "", 0));
        saved.Add(new CTestRecord(2, "", 0));
        saved.Add(new CTestRecord(3, "", 0));
        CPersistStorage storage;
        saved.Save(storage);

        CTestRecord mine;
        CPersistList list(false);
        list.Add(&mine);
        list.Load(storage); // Clean drops `mine` without deleting it
        ASSERT_EQ(list.GetItemCount(), 3);
        // The list now mixes three items it loaded with one of the caller's, so ownership has to
        // be known for each item and not just for the list.
        list.Add(&mine);
        // Removed, a loaded item passes to whoever removed it.
        CPersistObject* taken = list.GetAt(1);
        // Removal ends the list's ownership, so the delete below is the only one for this item.
        list.Remove(taken);
        delete taken;
        CTestRecord::sDestroyed = 0;
        list.Clean();
        // Three were loaded and one was taken out, which leaves two to delete; mine is dropped but
        // not destroyed.
        EXPECT_EQ(CTestRecord::sDestroyed, 2);
        EXPECT_EQ(list.GetItemCount(), 0);

        // Clones made by assignment belong to the list too.
        list = saved;
        EXPECT_EQ(list.GetItemCount(), 3);
    }
}

// Loading and cleaning cost the same per item for long lists as for short
// ones: 100 times the items may take a few hundred times as long, not ten
// thousand times.
TEST_F(PersistObjectTest, LoadingAndCleaningStayLinearInTheItems)
{
    struct SCost {
        double load;
        double clean;
    };
    auto measure = [](int items) {
        CPersistList saved(true);
        for (int i = 0; i < items; ++i)
            saved.Add(new CTestRecord(i, "", 0));
        CPersistStorage storage;
        saved.Save(storage);
        saved.Clean();
        // A list that does not own its items in general must remember which ones it loaded, so
        // this is the case where a search per item would show.
        CPersistList list(false);
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        list.Load(storage);
        const auto loaded = Clock::now();
        EXPECT_EQ(list.GetItemCount(), items);
        // Read again after the check, so that the check counts neither as loading nor as cleaning.
        const auto counted = Clock::now();
        // Cleaning the saved list above destroyed records too, and these must not be counted here.
        CTestRecord::sDestroyed = 0;
        list.Clean();
        const auto cleaned = Clock::now();
        EXPECT_EQ(list.GetItemCount(), 0);
        EXPECT_EQ(CTestRecord::sDestroyed, items);
        return SCost{std::chrono::duration<double>(loaded - start).count(),
                     std::chrono::duration<double>(cleaned - counted).count()};
    };
    // The short list's best of a few runs, so that one slow run cannot
    // make it look cheap.
    SCost small{1e9, 1e9};
    for (int i = 0; i < 5; ++i) {
        // The least time is kept for loading and cleaning separately, so the two may come from
        // different runs.
        const SCost run = measure(2000);
        small.load = std::min(small.load, run.load);
        small.clean = std::min(small.clean, run.clean);
    }
    const SCost large = measure(200000);
    const double floor = 20e-6; // below this a clock reading is noise
    // With the floor the divisor is at least 20 microseconds, so a large run below 0.02 s passes
    // in any case. Linear cost gives a ratio near 100 and quadratic cost one near 10000; the limit
    // of 1000 lies between them.
    EXPECT_LT(large.load / std::max(small.load, floor), 1000.0) << large.load << " s vs " << small.load << " s";
    EXPECT_LT(large.clean / std::max(small.clean, floor), 1000.0) << large.clean << " s vs " << small.clean << " s";
}

TEST_F(PersistObjectTest, ItemsOfTheWrongClassAreRefused)
{
    CPersistList mixed(true);
    mixed.Add(new CTestRecord(1, "", 0));
    mixed.Add(new CPersistHandle());
    mixed.Add(new CTestRecord(2, "", 0));
    CPersistStorage storage;
    mixed.Save(storage);
    // Saved behind the list in the same storage; the reads below continue where the list ends.
    CPersistHandle().SaveComplete(storage);
    CTestRecord(7, "", 0).SaveComplete(storage);

    CPersistList typed(true);
    typed.SetItemType(CTestRecord::kCode);
    typed.Load(storage);
    // The handle is of a known class, so it can be read to its end and dropped, and the record
    // behind it is still found. An unknown code would have ended the list there.
    ASSERT_EQ(typed.GetItemCount(), 2);
    EXPECT_EQ(Record(typed.GetAt(1))->mA, 2);
    // The refused object is consumed all the same, which is why the next call finds the record
    // with 7.
    EXPECT_EQ(CPersistObject::LoadComplete(storage, CTestRecord::kCode), nullptr);
    CPersistObject* record = CPersistObject::LoadComplete(storage, CTestRecord::kCode);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Record(record)->mA, 7);
    delete record;
    EXPECT_FALSE(storage.IsDamaged());
}

TEST_F(PersistObjectTest, AssigningFromAListOfSharedItems)
{
    CPersistList owner(true);
    owner.Add(new CTestRecord(1, "a", 0));
    owner.Add(new CTestRecord(2, "b", 0));
    CPersistList view(false);
    view.Add(owner.GetAt(0));
    view.Add(owner.GetAt(1));

    owner = view; // the old items are the source's: clone before deleting
    ASSERT_EQ(owner.GetItemCount(), 2);
    EXPECT_EQ(Record(owner.GetAt(1))->mA, 2);
    // Its pointers lead to items that the assignment deleted. As the list does not own them,
    // cleaning merely forgets them.
    view.Clean();

    CPersistList& same = owner;
    // Assigning a list to itself must not clear it first, or there would be nothing left to copy.
    owner = same;
    EXPECT_EQ(owner.GetItemCount(), 2);
}

TEST_F(PersistObjectTest, ClonesAreDeepWithFreshIds)
{
    CPersistList* tree = MakeTree();
    CPersistObject* clone = tree->Clone();
    ASSERT_NE(clone, nullptr);
    auto* copy = static_cast<CPersistList*>(clone);
    EXPECT_TRUE(copy->OwnsItems());
    ASSERT_EQ(copy->GetItemCount(), 4);
    EXPECT_NE(copy->GetAt(0), tree->GetAt(0));
    EXPECT_NE(copy->GetAt(0)->GetObjectId(), tree->GetAt(0)->GetObjectId());
    EXPECT_STREQ(Record(copy->GetAt(0))->mName, "one");
    auto* nested = static_cast<CPersistList*>(copy->GetAt(2));
    EXPECT_NE(nested, tree->GetAt(2));
    EXPECT_EQ(nested->GetItemCount(), 2);
    CHandle& data = static_cast<CPersistHandle*>(copy->GetAt(1))->GetData();
    // A shared buffer would be changed or freed through both handles.
    EXPECT_NE(data.GetBuffer(), static_cast<CPersistHandle*>(tree->GetAt(1))->GetData().GetBuffer());
    EXPECT_EQ(data.GetSize(), 5u);

    CPersistList constructed(*tree);
    // The copy constructor takes over the ownership setting and clones the items, so the copy
    // stays valid when the tree is deleted below.
    EXPECT_TRUE(constructed.OwnsItems());
    EXPECT_EQ(constructed.GetItemCount(), 4);
    delete tree;
    delete copy;
}

TEST_F(PersistObjectTest, ByteBlocks)
{
    CPersistHandle empty;
    CPersistStorage storage;
    empty.Save(storage);
    ULONG size = 0;
    storage.GetData(size);
    // Twelve bytes for serial, id and version, and four for the count.
    EXPECT_EQ(size, 16u); // the record header and the count 0

    CPersistHandle target;
    target.SetData("xyz", 3);
    target.Load(storage);
    // Loading an empty block replaces the old three bytes and does not leave them in place.
    EXPECT_EQ(target.GetData().GetSize(), 0u);

    target.SetData("abc", 3);
    // Null data gives an empty block whatever length is passed, and the earlier bytes are gone.
    target.SetData(nullptr, 5);
    EXPECT_EQ(target.GetData().GetSize(), 0u);
    CHandle block;
    block.Append(reinterpret_cast<const UCHAR*>("12345"), 5);
    target.SetData(block);
    CPersistHandle copy;
    copy = target;
    EXPECT_EQ(copy.GetData().GetSize(), 5u);
    CPersistHandle& same = copy;
    copy = same;
    // Assignment to itself keeps the five bytes.
    EXPECT_EQ(copy.GetData().GetSize(), 5u);
    EXPECT_NE(copy.GetData().GetBuffer(), block.GetBuffer());
}
