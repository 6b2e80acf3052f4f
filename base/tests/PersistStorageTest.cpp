/*
 * Pins down the byte format of a CPersistStorage stream, its handling of short or oversized input,
 * and the registry that creates objects from a type code. Bytes are substituted on the way into a
 * stream and restored on the way out, so Plain and SetPlain let tests state contents before
 * substitution. A stream holds no type tags, so values must be loaded in the order and with the
 * types they were saved. The registry tests work on one shared class list that already holds the
 * startup classes, and rely on destructors to take their own entries out again.
 */
#include "zkbase/MetaClass.h"
#include "zkbase/PersistHandle.h"
#include "zkbase/PersistList.h"
#include "zkbase/PersistStorage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

typedef std::vector<UCHAR> Bytes;

// The stream's bytes before substitution.
Bytes Plain(CPersistStorage& storage)
{
    ULONG size = 0;
    UCHAR* data = storage.GetData(size);
    Bytes plain;
    for (ULONG i = 0; i < size; ++i)
        plain.push_back(CPersistStorage::sLoadLookup[data[i]]);
    return plain;
}

// A storage holding `plain` as its bytes before substitution.
void SetPlain(CPersistStorage& storage, const Bytes& plain)
{
    Bytes stored;
    for (UCHAR b : plain)
        stored.push_back(CPersistStorage::sSaveLookup[b]);
    // The local vector dies on return while callers load afterwards, so this relies on SetData
    // taking a copy. It also rewinds the read position and clears the damaged state.
    storage.SetData(stored.data(), static_cast<ULONG>(stored.size()));
}

} // namespace

TEST(PersistStorageTest, SubstitutionTablesAreInversePermutations)
{
    ASSERT_TRUE(CPersistStorage::sInitialized);
    bool seen[256] = {};
    int fixedPoints = 0;
    for (int i = 0; i < 256; ++i) {
        UCHAR s = CPersistStorage::sSaveLookup[i];
        // 256 entries without a repeat must cover all 256 byte values, which is what makes a
        // complete inverse table possible.
        EXPECT_FALSE(seen[s]) << "value " << int(s) << " twice";
        seen[s] = true;
        EXPECT_EQ(CPersistStorage::sLoadLookup[s], i);
        fixedPoints += s == i;
    }
    // The identity table would pass the checks above with 256 fixed points; up to three are
    // tolerated.
    EXPECT_LT(fixedPoints, 4);

    // What is stored is the substituted form.
    CPersistStorage storage;
    storage.Save(static_cast<LONG>(1));
    ULONG size = 0;
    UCHAR* data = storage.GetData(size);
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(data[0], CPersistStorage::sSaveLookup[0]);
    EXPECT_EQ(data[3], CPersistStorage::sSaveLookup[1]);
}

// Integers are stored most significant byte first in their own width. Text is a four-byte count
// that includes the terminator, then the characters and the zero: "abc" has count 4. A block's
// count covers just its data, and raw bytes get no count, so their reader must know the length.
TEST(PersistStorageTest, EncodingOfEveryValueType)
{
    struct Case {
        const char* name;
        std::function<void(CPersistStorage&)> save;
        Bytes plain;
    };
    UCHAR raw[3] = {9, 8, 7};
    CHandle block;
    block.Append(raw, 3);
    CHandle empty;
    float f = 1.5f;
    double d = -2.25;
    // The expected bytes come from the values' own memory, so floating-point values are stored in
    // host byte order, unlike the integers. On a little-endian machine 1.5f is 00 00 C0 3F.
    Bytes fb(sizeof f), db(sizeof d);
    std::memcpy(fb.data(), &f, sizeof f);
    std::memcpy(db.data(), &d, sizeof d);

    // The casts pick the Save overload and with it the width: -2 takes four bytes as LONG but two
    // as SHORT.
    const Case cases[] = {
        {"long 1", [](CPersistStorage& s) { s.Save(static_cast<LONG>(1)); }, {0, 0, 0, 1}},
        {"long -2", [](CPersistStorage& s) { s.Save(static_cast<LONG>(-2)); }, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"ulong", [](CPersistStorage& s) { s.Save(static_cast<ULONG>(0x01020304u)); }, {1, 2, 3, 4}},
        {"short", [](CPersistStorage& s) { s.Save(static_cast<SHORT>(-2)); }, {0xFF, 0xFE}},
        {"ushort", [](CPersistStorage& s) { s.Save(static_cast<USHORT>(0x1234)); }, {0x12, 0x34}},
        {"bool", [](CPersistStorage& s) { s.Save(true); s.Save(false); }, {1, 0}},
        {"char", [](CPersistStorage& s) { s.Save('A'); }, {0x41}},
        {"uchar", [](CPersistStorage& s) { s.Save(static_cast<UCHAR>(0xC8)); }, {0xC8}},
        {"text abc", [](CPersistStorage& s) { s.Save("abc"); }, {0, 0, 0, 4, 'a', 'b', 'c', 0}},
        {"empty text", [](CPersistStorage& s) { s.Save(""); }, {0, 0, 0, 1, 0}},
        {"block", [&](CPersistStorage& s) { s.Save(block); }, {0, 0, 0, 3, 9, 8, 7}},
        {"empty block", [&](CPersistStorage& s) { s.Save(empty); }, {0, 0, 0, 0}},
        {"raw", [&](CPersistStorage& s) { s.Save(static_cast<const UCHAR*>(raw), 3u); }, {9, 8, 7}},
        {"float", [&](CPersistStorage& s) { s.Save(f); }, fb},
        {"double", [&](CPersistStorage& s) { s.Save(d); }, db},
    };
    for (const Case& c : cases) {
        CPersistStorage storage;
        c.save(storage);
        EXPECT_EQ(Plain(storage), c.plain) << c.name;
        EXPECT_FALSE(storage.IsDamaged()) << c.name;
    }
}

TEST(PersistStorageTest, RoundTripOfEveryValueType)
{
    CPersistStorage out;
    CHandle block;
    block.Append(reinterpret_cast<const UCHAR*>("xyz"), 3);
    out.Save(static_cast<LONG>(-123456));
    out.Save(static_cast<ULONG>(0xDEADBEEFu));
    out.Save(static_cast<SHORT>(-300));
    out.Save(static_cast<USHORT>(65000));
    out.Save(true);
    out.Save('q');
    out.Save(static_cast<UCHAR>(250));
    out.Save(3.25f);
    out.Save(-1e100);
    out.Save("hello");
    out.Save(block);
    // A sentinel behind the variable-length values: if an earlier load took too many or too few
    // bytes, this would not come back as 77.
    out.Save(static_cast<LONG>(77));

    ULONG size = 0;
    UCHAR* data = out.GetData(size);
    CPersistStorage in;
    in.SetData(data, size);
    LONG l = 0, after = 0;
    ULONG ul = 0;
    SHORT s = 0;
    USHORT us = 0;
    bool b = false;
    char c = 0;
    UCHAR uc = 0;
    float f = 0;
    double d = 0;
    char text[16] = "";
    CHandle loaded;
    in.Load(&l);
    in.Load(ul);
    in.Load(s);
    in.Load(us);
    in.Load(b);
    in.Load(c);
    in.Load(uc);
    in.Load(f);
    in.Load(d);
    in.Load(text);
    in.Load(loaded);
    in.Load(after);
    EXPECT_EQ(l, -123456);
    EXPECT_EQ(ul, 0xDEADBEEFu);
    EXPECT_EQ(s, -300);
    EXPECT_EQ(us, 65000);
    EXPECT_TRUE(b);
    EXPECT_EQ(c, 'q');
    EXPECT_EQ(uc, 250);
    EXPECT_EQ(f, 3.25f);
    EXPECT_EQ(d, -1e100);
    EXPECT_STREQ(text, "hello");
    ASSERT_EQ(loaded.GetSize(), 3u);
    EXPECT_EQ(std::memcmp(loaded.GetBuffer(), "xyz", 3), 0);
    EXPECT_EQ(after, 77);
    EXPECT_FALSE(in.IsDamaged());
    EXPECT_EQ(in.GetLoadRemaining(), 0u);
}

TEST(PersistStorageTest, ReadPositionAndReset)
{
    CPersistStorage storage;
    SetPlain(storage, {0, 0, 0, 5, 0, 0, 0, 6});
    LONG v = 0;
    storage.Load(v);
    EXPECT_EQ(v, 5); // a fresh stream reads from its first byte
    storage.ResetLoad(false);
    storage.Load(v);
    EXPECT_EQ(v, 6); // no restart: the position stayed
    storage.ResetLoad(true);
    storage.Load(v);
    EXPECT_EQ(v, 5);

    // A copy takes the data and the position.
    CPersistStorage copy(storage);
    // The copy reads on from byte 4. That storage itself still yields 6 further down shows that
    // the two positions are independent.
    copy.Load(v);
    EXPECT_EQ(v, 6);

    // Writing appends behind the data; SetData starts over.
    storage.Save(static_cast<LONG>(7));
    storage.Load(v);
    EXPECT_EQ(v, 6);
    storage.Load(v);
    EXPECT_EQ(v, 7);
    // The position stood at 12, behind the four new bytes, so the load works only because the
    // position is reset too.
    SetPlain(storage, {0, 0, 0, 9});
    storage.Load(v);
    EXPECT_EQ(v, 9);
}

TEST(PersistStorageTest, BlocksLoadIntoTheTarget)
{
    CPersistStorage storage;
    CHandle empty;
    CHandle full;
    full.Append(reinterpret_cast<const UCHAR*>("abcdef"), 6);
    storage.Save(empty);
    storage.Save(full);

    // Old contents make a load that merely returns on a count of 0 visible.
    CHandle target;
    target.Append(reinterpret_cast<const UCHAR*>("old"), 3);
    storage.Load(target);
    EXPECT_EQ(target.GetSize(), 0u);
    EXPECT_EQ(target.GetBuffer(), nullptr); // emptied, not just shortened
    storage.Load(target);
    ASSERT_EQ(target.GetSize(), 6u);
    EXPECT_EQ(std::memcmp(target.GetBuffer(), "abcdef", 6), 0);
    EXPECT_FALSE(storage.IsDamaged());
}

TEST(PersistStorageTest, TextIntoASmallerDestinationIsCutAndTerminated)
{
    CPersistStorage storage;
    // Stored as count 11, ten characters and the zero. The five-byte destination takes four
    // characters and its own terminator, yet the position must advance by 4 + 11 = 15 bytes to
    // reach the 42.
    storage.Save("abcdefghij");
    storage.Save(static_cast<LONG>(42));
    // Written as a number because saving text cannot give this count: even "" is stored with count
    // 1.
    storage.Save(static_cast<ULONG>(0)); // a stored count of 0
    storage.Save("xyz");

    char text[5];
    std::memset(text, 'Z', sizeof text);
    storage.Load(text);
    EXPECT_STREQ(text, "abcd");
    LONG next = 0;
    storage.Load(next);
    EXPECT_EQ(next, 42); // read from behind the whole stored text

    std::strcpy(text, "keep");
    storage.Load(text);
    EXPECT_STREQ(text, "keep"); // count 0 copies nothing
    storage.Load(text, 4); // exactly the stored count: still terminated
    EXPECT_STREQ(text, "xyz");
    EXPECT_FALSE(storage.IsDamaged());
}

TEST(PersistStorageTest, ShortAndOversizedReadsAreRefused)
{
    // Reading an empty stream yields zeros.
    {
        CPersistStorage storage;
        // Nonzero start values prove that a failed load writes its target instead of leaving it
        // alone.
        LONG v = 99;
        double d = 5;
        storage.Load(v);
        storage.Load(d);
        EXPECT_EQ(v, 0);
        EXPECT_EQ(d, 0.0);
        EXPECT_TRUE(storage.IsDamaged());
    }
    // A value cut short.
    {
        CPersistStorage storage;
        // Half a ULONG: the two bytes are not used as a partial value, and the failed load leaves
        // nothing to read.
        SetPlain(storage, {0, 0});
        ULONG v = 99;
        storage.Load(v);
        EXPECT_EQ(v, 0u);
        EXPECT_TRUE(storage.IsDamaged());
        EXPECT_EQ(storage.GetLoadRemaining(), 0u);
    }
    // A text count beyond the stream: nothing past the end is read.
    {
        CPersistStorage storage;
        SetPlain(storage, {0x7F, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c', 0});
        char text[16] = "old";
        storage.Load(text);
        EXPECT_STREQ(text, "");
        EXPECT_TRUE(storage.IsDamaged());
        EXPECT_EQ(storage.GetLoadRemaining(), 0u);
    }
    // Block counts beyond the stream.
    for (ULONG count : {0xFFFFFFFFu, 9u}) {
        // The count 9 is one more than the eight bytes that follow. 0xFFFFFFFF catches 32-bit
        // arithmetic that wraps: adding the four count bytes to it would give 3, which looks small
        // enough.
        CPersistStorage storage;
        storage.Save(count);
        UCHAR bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        storage.Save(static_cast<const UCHAR*>(bytes), 8u);
        CHandle target;
        target.Append(bytes, 4);
        storage.Load(target);
        EXPECT_EQ(target.GetSize(), 0u) << count;
        EXPECT_TRUE(storage.IsDamaged()) << count;
    }
    // A block beyond the size bound is refused before anything is allocated,
    // whatever the medium says is left.
    {
        class CBottomless : public CPersistStorage {
        public:
            ULONG GetLoadRemaining() override { return 0xFFFFFFF0u; }
        };
        CBottomless storage;
        storage.Save(CPersistStorage::kMaxBlockSize + 1);
        CHandle target;
        storage.Load(target);
        // Capacity is checked because a size of 0 could hide a buffer that had already been
        // allocated.
        EXPECT_EQ(target.GetCapacity(), 0u);
        EXPECT_TRUE(storage.IsDamaged());
    }
    // SetData starts a sound stream again.
    CPersistStorage storage;
    LONG v;
    storage.Load(v);
    ASSERT_TRUE(storage.IsDamaged());
    SetPlain(storage, {0, 0, 0, 1});
    EXPECT_FALSE(storage.IsDamaged());
}

namespace {

// A meta class registered for the length of a test.
struct SRegistration {
    // Its constructor enters it in the class list and its destructor removes it. The code must be
    // set before another CMetaClass is constructed, since an entry without one blocks the next.
    CMetaClass meta;
    SRegistration(LONG type, CMetaClass::NewObjectFunc func)
    {
        meta.SetType(type);
        meta.SetNewObjectFunc(func);
    }
};

// The two factories make different kinds of object, so IsList tells which registration was used.
CPersistObject* MakeHandle() { return new CPersistHandle(); }
CPersistObject* MakeList() { return new CPersistList(true); }

} // namespace

TEST(MetaClassTest, StartupRegistersTheBaseClasses)
{
    EXPECT_TRUE(CPersistList::sInitialized);
    EXPECT_TRUE(CPersistHandle::sInitialized);
    EXPECT_EQ(CMetaClassController::GetMetaClass(ZkFourCC("list")), &CPersistList::sMetaClass);
    EXPECT_EQ(CMetaClassController::GetMetaClass(ZkFourCC("pshd")), &CPersistHandle::sMetaClass);

    // The caller owns what CreateOne returns and must delete it.
    CPersistObject* list = CMetaClassController::CreateOne(ZkFourCC("list"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsList());
    EXPECT_TRUE(static_cast<CPersistList*>(list)->OwnsItems());
    delete list;
    CPersistObject* handle = CMetaClassController::CreateOne(ZkFourCC("pshd"));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->GetObjectType(), ZkFourCC("pshd"));
    delete handle;

    EXPECT_EQ(CMetaClassController::CreateOne(ZkFourCC("nope")), nullptr);
    EXPECT_EQ(CMetaClassController::GetMetaClass(0), nullptr);
}

TEST(MetaClassTest, SharedCodeFindsTheFirstRegistration)
{
    SRegistration first(ZkFourCC("dupl"), &MakeHandle);
    SRegistration second(ZkFourCC("dupl"), &MakeList);
    EXPECT_EQ(CMetaClassController::GetMetaClass(ZkFourCC("dupl")), &first.meta);
    CPersistObject* made = CMetaClassController::CreateOne(ZkFourCC("dupl"));
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->IsList());
    delete made;
}

TEST(MetaClassTest, RegistrationAndRemoval)
{
    // Counts are compared with this start value because the startup classes are already listed.
    int before = CMetaClassController::mClassList.GetItemCount();
    {
        // Left without a code, it blocks the next registration.
        CMetaClass unset;
        EXPECT_EQ(CMetaClassController::mClassList.GetItemCount(), before + 1);
        EXPECT_EQ(CMetaClassController::FindCloseRange(15), &unset);
        EXPECT_EQ(CMetaClassController::FindCloseRange(21), nullptr);
        CMetaClass blocked;
        EXPECT_EQ(CMetaClassController::mClassList.GetItemCount(), before + 1);
        // Setting a code later does not make up for the refused registration, so the lookup still
        // fails.
        blocked.SetType(ZkFourCC("blkd"));
        EXPECT_EQ(CMetaClassController::GetMetaClass(ZkFourCC("blkd")), nullptr);
    }
    // The unlisted entry is destroyed first, then the listed one; the count must drop by just one.
    EXPECT_EQ(CMetaClassController::mClassList.GetItemCount(), before);
    {
        SRegistration edge(static_cast<LONG>(0x7FFFFFFF), nullptr);
        // The codes lie 15 apart at the top of the LONG range, where adding a tolerance to the
        // larger one would overflow.
        EXPECT_EQ(CMetaClassController::FindCloseRange(static_cast<LONG>(0x7FFFFFF0)), &edge.meta);
        // The lowest LONG is as far away as possible, but a difference wrapped to 32 bits would be
        // 1 or -1 and look close.
        EXPECT_EQ(CMetaClassController::FindCloseRange(static_cast<LONG>(-0x7FFFFFFF - 1)), nullptr);
        // The class is found here, so a null result does not tell a missing factory from an
        // unknown code.
        EXPECT_EQ(CMetaClassController::CreateOne(0x7FFFFFFF), nullptr); // no factory
    }
    EXPECT_EQ(CMetaClassController::mClassList.GetItemCount(), before);
}
