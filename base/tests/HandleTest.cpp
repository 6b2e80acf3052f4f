/*
 * Exercises the growable byte buffer CHandle and the pointer array CPointerList. The buffer tests
 * follow size and capacity separately, through growth, shrinking and copying, because capacity
 * moves in 128-byte blocks while size is exact. The list tests compare addresses rather than
 * values, so equal or repeated items can still be told apart.
 */
#include "zkbase/Handle.h"
#include "zkbase/PointerList.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(HandleTest, CapacityGrowsInWholeBlocks)
{
    EXPECT_EQ(CHandle::GetAllocationSize(0), 128u);
    EXPECT_EQ(CHandle::GetAllocationSize(127), 128u);
    // Capacity is the next multiple of 128 strictly above the request, so an exact multiple takes
    // another block. For the largest ULONG that multiple is 2^32, which wraps to 0.
    EXPECT_EQ(CHandle::GetAllocationSize(128), 256u);
    EXPECT_EQ(CHandle::GetAllocationSize(0xFFFFFFFFu), 0u); // would wrap

    CHandle h;
    EXPECT_EQ(h.GetBuffer(), nullptr);
    ASSERT_TRUE(h.Allocate(0, false));
    EXPECT_NE(h.GetBuffer(), nullptr);
    EXPECT_EQ(h.GetSize(), 0u);
    EXPECT_EQ(h.GetCapacity(), 128u);
}

TEST(HandleTest, AllocateKeepsContentAndNeverShrinks)
{
    CHandle h;
    h.Allocate(200, false);
    ASSERT_EQ(h.GetCapacity(), 256u);
    for (ULONG i = 0; i < 200; ++i)
        *h.GetPtr(i) = static_cast<UCHAR>(i);
    UCHAR* before = h.GetBuffer();

    // A smaller request changes only the size; the block and its address stay.
    h.Allocate(100, false);
    EXPECT_EQ(h.GetBuffer(), before);
    EXPECT_EQ(h.GetSize(), 100u);
    EXPECT_EQ(*h.GetPtr(99), 99);

    h.Allocate(300, true);
    EXPECT_EQ(h.GetCapacity(), 384u);
    EXPECT_EQ(h.GetSize(), 300u);
    // Only the first 100 bytes are compared, since the size had been cut to 100 before this
    // growth.
    for (ULONG i = 0; i < 100; ++i)
        ASSERT_EQ(*h.GetPtr(i), static_cast<UCHAR>(i));
}

TEST(HandleTest, AppendInsertAndDeepCopy)
{
    CHandle h;
    const UCHAR abc[] = {'a', 'b', 'c'};
    const UCHAR xy[] = {'x', 'y'};
    h.Append(abc, 3);
    // Inserting at 1 turns abc into axybc.
    h.Insert(xy, 2, 1);
    h.Insert(xy, 2, h.GetSize()); // at the end: an append
    EXPECT_EQ(std::memcmp(h.GetBuffer(), "axybcxy", 7), 0);

    CHandle copy(h);
    EXPECT_NE(copy.GetBuffer(), h.GetBuffer());
    EXPECT_EQ(std::memcmp(copy.GetBuffer(), "axybcxy", 7), 0);

    CHandle empty;
    copy = empty;
    // Assigning an empty handle drops the old block instead of keeping it with size 0.
    EXPECT_EQ(copy.GetBuffer(), nullptr);
    EXPECT_EQ(copy.GetSize(), 0u);
    EXPECT_EQ(copy.GetCapacity(), 0u);

    h.SetSize(100000); // beyond the block: clamped
    EXPECT_LE(h.GetSize(), h.GetCapacity());
}

TEST(HandleTest, GrowthAcrossManyBlocksKeepsBytes)
{
    CHandle h;
    for (int i = 0; i < 1000; ++i) {
        UCHAR b = static_cast<UCHAR>(i * 7);
        h.Append(&b, 1);
    }
    ASSERT_EQ(h.GetSize(), 1000u);
    EXPECT_EQ(h.GetCapacity(), 1024u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(*h.GetPtr(i), static_cast<UCHAR>(i * 7));
}

namespace {
int CompareInts(const void* existing, const void* item)
{
    // The existing element comes first, so a negative result means it sorts before the new one.
    return *static_cast<const int*>(existing) - *static_cast<const int*>(item);
}
} // namespace

TEST(PointerListTest, SortedInsertionIsStable)
{
    int five1 = 5, three = 3, five2 = 5, four = 4;
    CPointerList list;
    list.SetCompareFunction(CompareInts);
    EXPECT_EQ(list.Add(&five1), 0);
    EXPECT_EQ(list.Add(&three), 0);
    // An equal item goes after those already present, so five2 lands at 2, behind five1.
    EXPECT_EQ(list.Add(&five2), 2);
    EXPECT_EQ(list.Add(&four), 1);
    ASSERT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(list.GetAt(0), &three);
    EXPECT_EQ(list.GetAt(1), &four);
    EXPECT_EQ(list.GetAt(2), &five1);
    EXPECT_EQ(list.GetAt(3), &five2);
}

TEST(PointerListTest, IndexingNeighboursAndRemoval)
{
    int a = 0, b = 0, c = 0;
    CPointerList list;
    EXPECT_EQ(list.GetAt(0), nullptr);
    list.Add(&a);
    list.Add(&b);
    list.Add(&a);
    // An index past the end appends, and the returned position is the real one, 3.
    EXPECT_EQ(list.Add(&c, 99), 3);
    EXPECT_EQ(list.Add(&c, 0), 0);
    // c a b a c
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.GetAt(list.GetItemCount()), nullptr);
    EXPECT_EQ(list.GetNext(&c), &a);
    EXPECT_EQ(list.GetPrevious(&c), nullptr);
    // Lookups find the first occurrence, but b's neighbour is the second a, at index 3.
    EXPECT_EQ(list.GetNext(&b), &a);
    list.Remove(&a); // first occurrence only
    EXPECT_EQ(list.GetItemCount(), 4);
    // The list is now c b a c.
    EXPECT_EQ(list.GetIndex(&a), 2);
    list.RemoveAt(-1);
    list.RemoveAt(10);
    EXPECT_EQ(list.GetItemCount(), 4);
    list.RemoveAt(3);
    EXPECT_EQ(list.GetNext(&a), nullptr);

    // The copy has its own array, so emptying the original leaves c b a in it.
    CPointerList copy(list);
    list.RemoveAll();
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(copy.GetItemCount(), 3);
    EXPECT_EQ(copy.GetAt(1), &b);
}
