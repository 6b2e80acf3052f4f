/*
 * Checks the array, list and map templates and their ready-made variants through their public
 * calls. Items() copies an array into a std::vector, so whole contents can be compared after a
 * series of edits. Tracked counts its live instances and marks moved-from values, which shows
 * whether a container constructs, moves and destroys its elements in balance. Bad indexes, null
 * positions and containers passed to themselves are covered beside the normal calls. The count in
 * Tracked is shared, so a test that uses it sets it to zero before creating any element.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "plat/afx.h"

namespace {

// Reads through the const operator[] and casts each element to int, so it serves any array whose
// elements convert to int.
template <class A>
std::vector<int> Items(const A& a) {
    std::vector<int> v;
    for (int i = 0; i < a.GetSize(); ++i)
        v.push_back((int)a[i]);
    return v;
}

// Counts live instances to catch leaks, double destruction and elements
// used after a move.
struct Tracked {
    // Every constructor adds one and the destructor takes one away. Assignment leaves the count
    // alone, since it creates no object.
    static int live;
    int value = 0;
    Tracked() { ++live; }
    Tracked(int v) : value(v) { ++live; }
    Tracked(const Tracked& o) : value(o.value) { ++live; }
    // The source is marked with -1 but still counted, because its own destructor has yet to run.
    Tracked(Tracked&& o) noexcept : value(o.value) {
        o.value = -1;
        ++live;
    }
    Tracked& operator=(const Tracked&) = default;
    Tracked& operator=(Tracked&& o) noexcept {
        value = o.value;
        o.value = -1;
        return *this;
    }
    ~Tracked() { --live; }
    // CList::Find() compares elements with this, so two separate objects with equal values match.
    bool operator==(const Tracked& o) const { return value == o.value; }
};
int Tracked::live = 0;

TEST(CArray, GrowInsertRemove) {
    CArray<int, int> a;
    // The upper bound is the size less one, which gives -1 for an empty array.
    EXPECT_EQ(a.GetUpperBound(), -1);
    EXPECT_TRUE(a.SetSize(3, 2));
    EXPECT_EQ(Items(a), (std::vector<int>{0, 0, 0}));
    // Add() returns the index of the new element. Three zeros are already there, so the value 0
    // lands at index 3 and the value 99 at index 102.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a.Add(i), i + 3);
    EXPECT_EQ(a.GetSize(), 103);
    EXPECT_EQ(a.GetUpperBound(), 102);
    EXPECT_EQ(a[102], 99);

    // Shrinking keeps the first two slots, which are then set to 10 and 20. Inserting 15 at index
    // 1 gives 10, 15, 20, and two copies of 5 go in front.
    a.SetSize(2);
    a.SetAt(0, 10);
    a.SetAt(1, 20);
    a.InsertAt(1, 15);
    a.InsertAt(0, 5, 2);
    EXPECT_EQ(Items(a), (std::vector<int>{5, 5, 10, 15, 20}));
    // The size is 5, so indexes 5 and 6 are filled with zeros and 99 lands at index 7.
    a.InsertAt(7, 99);  // past the end: grows with zeros
    EXPECT_EQ(Items(a), (std::vector<int>{5, 5, 10, 15, 20, 0, 0, 99}));
    a.RemoveAt(0, 2);
    a.RemoveAt(a.GetUpperBound());
    EXPECT_EQ(Items(a), (std::vector<int>{10, 15, 20, 0, 0}));
    // With five elements, three from index 3 would end at 6. The call removes nothing rather than
    // the two that exist.
    a.RemoveAt(3, 3);  // range does not fit: refused
    a.RemoveAt(-1);
    EXPECT_EQ(a.GetSize(), 5);
    // Index 6 in an array of five: index 5 becomes zero, index 6 takes the value and the size
    // becomes 7.
    a.SetAtGrow(6, 7);
    EXPECT_EQ(Items(a), (std::vector<int>{10, 15, 20, 0, 0, 0, 7}));
    EXPECT_FALSE(a.SetSize(-1));
    EXPECT_EQ(a.GetSize(), 7);
    a.RemoveAll();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.GetData(), nullptr);
}

TEST(CArray, BadIndexesTouchNothing) {
    CDWordArray a;
    a.Add(1);
    a.Add(2);
    EXPECT_EQ(a.GetAt(2), 0u);
    EXPECT_EQ(a.GetAt(-1), 0u);
    a.SetAt(5, 9);
    a.ElementAt(7) = 42;  // lands in scratch
    // The write of 42 through the same bad index does not show up here, so the scratch element is
    // cleared before it is handed out again.
    EXPECT_EQ(a.ElementAt(7), 0u);
    a[-3] = 5;
    EXPECT_EQ(a.GetSize(), 2);
    EXPECT_EQ(Items(a), (std::vector<int>{1, 2}));
    // The const reference selects the other operator[] overload, which must check its index as
    // well.
    const CDWordArray& c = a;
    EXPECT_EQ(c[9], 0u);
}

TEST(CArray, ElementsFromTheArrayItself) {
    CStringArray a;
    a.Add("first");
    // Each Add reallocates at some point; the argument must survive it.
    for (int i = 0; i < 40; ++i)
        a.Add(a[0]);
    for (int i = 0; i < a.GetSize(); ++i)
        ASSERT_STREQ((LPCTSTR)a[i], "first") << i;
    // The argument refers to an element that the insertion itself shifts or reallocates. One
    // string plus 40 copies make 41, and three more make 44.
    a.InsertAt(0, a[a.GetUpperBound()], 3);
    EXPECT_EQ(a.GetSize(), 44);
    // Growing from 44 to 101 elements may move the storage that a[1] refers to. The slots from 44
    // to 99 become empty strings.
    a.SetAtGrow(100, a[1]);
    EXPECT_STREQ((LPCTSTR)a[100], "first");
    EXPECT_STREQ((LPCTSTR)a[99], "");

    CUIntArray n;
    n.Add(1);
    n.Add(2);
    // Source and target are the same array, so the number of elements to copy has to be fixed
    // before the array grows.
    n.Append(n);
    EXPECT_EQ(Items(n), (std::vector<int>{1, 2, 1, 2}));
    // The contents 1, 2, 1, 2 go in after the first element. The result is 1, then 1, 2, 1, 2,
    // then the old rest 2, 1, 2.
    n.InsertAt(1, &n);
    EXPECT_EQ(Items(n), (std::vector<int>{1, 1, 2, 1, 2, 2, 1, 2}));
}

TEST(CArray, CopyAppendAndObjectLifetimes) {
    Tracked::live = 0;
    {
        CArray<Tracked, const Tracked&> a;
        for (int i = 0; i < 20; ++i)
            a.Add(Tracked(i));
        // Removing values 3 to 7 leaves 15 elements: 0, 1, 2, 8 and so on. Two copies of 100 at
        // index 2 make 17 and push 2 to index 4 and 8 to index 5.
        a.RemoveAt(3, 5);
        a.InsertAt(2, Tracked(100), 2);
        EXPECT_EQ(a.GetSize(), 17);
        EXPECT_EQ(a[2].value, 100);
        EXPECT_EQ(a[4].value, 2);
        EXPECT_EQ(a[5].value, 8);
        CArray<Tracked, const Tracked&> b;
        // This element must be gone after Copy(), which replaces the contents instead of adding to
        // them.
        b.Add(Tracked(-5));
        b.Copy(a);
        EXPECT_EQ(b.GetSize(), 17);
        // Append() returns the index of the first element it added, here the old size 17. Element
        // 17 + 5 of b is therefore a copy of a[5].
        EXPECT_EQ(b.Append(a), 17);
        EXPECT_EQ(b[17 + 5].value, 8);
        b.SetSize(3);
        b.FreeExtra();
        EXPECT_EQ(b[2].value, 100);
        for (int i = 0; i < a.GetSize(); ++i)
            EXPECT_NE(a[i].value, -1) << "moved-from element left at " << i;
        // 17 elements in a and 3 in b. Spare capacity must hold no constructed objects, and
        // neither array may keep elements it has dropped.
        EXPECT_EQ(Tracked::live, 17 + 3 + 0);
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(CList, AddIterateFindRemove) {
    CList<int, int> l;
    l.AddTail(2);
    l.AddTail(3);
    // From 2, 3 the list becomes 1, 2, 3. Then 15 goes in after the 1, and 0 before the head.
    POSITION one = l.AddHead(1);
    l.InsertAfter(one, 15);
    l.InsertBefore(l.GetHeadPosition(), 0);
    std::vector<int> seen;
    // GetNext() returns the element at p and then moves p on. It sets p to null after the tail,
    // which ends the loop.
    for (POSITION p = l.GetHeadPosition(); p != nullptr;)
        seen.push_back(l.GetNext(p));
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 15, 2, 3}));
    seen.clear();
    for (POSITION p = l.GetTailPosition(); p != nullptr;)
        seen.push_back(l.GetPrev(p));
    EXPECT_EQ(seen, (std::vector<int>{3, 2, 15, 1, 0}));

    POSITION found = l.Find(15);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(l.GetAt(found), 15);
    // The search starts after the given position, so the element at that position is not found
    // again.
    EXPECT_EQ(l.Find(15, found), nullptr);
    EXPECT_EQ(l.Find(42), nullptr);
    // Indexes count from zero in 0, 1, 15, 2, 3, so index 3 holds 2 and index 5 is one past the
    // end.
    EXPECT_EQ(l.GetAt(l.FindIndex(3)), 2);
    EXPECT_EQ(l.FindIndex(5), nullptr);
    EXPECT_EQ(l.FindIndex(-1), nullptr);

    // Removing while walking: take the position before stepping on.
    for (POSITION p = l.GetHeadPosition(); p != nullptr;) {
        POSITION here = p;
        // GetNext() has already moved p on when the node is freed. The odd values 1, 15 and 3 go,
        // leaving 0 and 2.
        if (l.GetNext(p) % 2 != 0)
            l.RemoveAt(here);
    }
    EXPECT_EQ(l.GetCount(), 2);
    EXPECT_EQ(l.GetHead(), 0);
    EXPECT_EQ(l.GetTail(), 2);
    EXPECT_EQ(l.RemoveHead(), 0);
    EXPECT_EQ(l.RemoveTail(), 2);
    EXPECT_TRUE(l.IsEmpty());
    EXPECT_EQ(l.GetHeadPosition(), nullptr);
    EXPECT_EQ(l.GetTailPosition(), nullptr);
}

TEST(CList, EmptyAndNullPositionsAreRefused) {
    CStringList l;
    EXPECT_STREQ((LPCTSTR)l.RemoveHead(), "");
    EXPECT_STREQ((LPCTSTR)l.RemoveTail(), "");
    // The head of an empty list is a scratch element. Writing to it adds no node, and the next
    // read gives an empty string again.
    l.GetHead() = "scratch";
    EXPECT_STREQ((LPCTSTR)l.GetHead(), "");
    POSITION p = nullptr;
    EXPECT_STREQ((LPCTSTR)l.GetNext(p), "");
    EXPECT_EQ(p, nullptr);
    l.RemoveAt(nullptr);
    l.SetAt(nullptr, "x");
    EXPECT_EQ(l.GetCount(), 0);
    // A null position inserts at the ends.
    l.InsertAfter(nullptr, "b");
    l.InsertBefore(nullptr, "a");
    EXPECT_STREQ((LPCTSTR)l.GetHead(), "a");
    EXPECT_STREQ((LPCTSTR)l.GetTail(), "b");
    EXPECT_NE(l.Find("b"), nullptr);
    // The list is added to itself, so the copying must stop at the original nodes or it would
    // never end. Two strings become four and then eight, and AddHead() keeps their order.
    l.AddTail(&l);
    l.AddHead(&l);
    std::vector<std::string> seen;
    for (POSITION q = l.GetHeadPosition(); q != nullptr;)
        seen.push_back((LPCTSTR)l.GetNext(q));
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "a", "b", "a", "b", "a", "b"}));
}

TEST(CList, NodesAreFreed) {
    Tracked::live = 0;
    {
        CList<Tracked, const Tracked&> l;
        for (int i = 0; i < 10; ++i)
            l.AddTail(Tracked(i));
        // The temporaries made for the search and for each AddTail() die with their statements, so
        // the count below covers list nodes alone: 10 - 2 = 8.
        l.RemoveAt(l.Find(Tracked(4)));
        l.RemoveHead();
        EXPECT_EQ(l.GetCount(), 8);
        EXPECT_EQ(Tracked::live, 8);
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(CMap, SetLookupReplaceRemove) {
    CMap<int, int, CString, const CString&> m;
    // The keys are the multiples of 7 from 0 to 1393. Key 1050 holds "v150", and key 1 is absent.
    for (int i = 0; i < 200; ++i) {
        CString s;
        s.Format("v%d", i);
        m.SetAt(i * 7, s);
    }
    EXPECT_EQ(m.GetCount(), 200);
    CString v;
    EXPECT_TRUE(m.Lookup(7 * 150, v));
    EXPECT_STREQ((LPCTSTR)v, "v150");
    EXPECT_FALSE(m.Lookup(1, v));
    EXPECT_STREQ((LPCTSTR)v, "v150") << "a failed lookup leaves the value alone";
    m.SetAt(0, "zero");
    // Keys 0 and 14 exist already, so both writes replace a value and the count stays at 200.
    m[14] = "fourteen";
    EXPECT_EQ(m.GetCount(), 200);
    EXPECT_TRUE(m.Lookup(0, v));
    EXPECT_STREQ((LPCTSTR)v, "zero");
    EXPECT_STREQ((LPCTSTR)m[14], "fourteen");
    EXPECT_TRUE(m.RemoveKey(0));
    EXPECT_FALSE(m.RemoveKey(0));
    EXPECT_FALSE(m.Lookup(0, v));
    EXPECT_EQ(m.GetCount(), 199);
    m.RemoveAll();
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.GetStartPosition(), nullptr);
    EXPECT_FALSE(m.RemoveKey(7));
}

TEST(CMap, RemovingDuringIterationVisitsEveryEntryOnce) {
    CMapStringToPtr m;
    // Fifty keys in seven buckets force at least one chain of eight or more entries.
    m.InitHashTable(7);  // few buckets: long chains
    std::map<std::string, void*> expected;
    for (int i = 0; i < 50; ++i) {
        CString key;
        key.Format("key%d", i);
        // Values run from 1 to 50, so no entry holds a null pointer.
        void* value = (void*)(intptr_t)(i + 1);
        m.SetAt(key, value);
        expected[(LPCTSTR)key] = value;
    }
    std::map<std::string, void*> seen;
    POSITION pos = m.GetStartPosition();
    while (pos != nullptr) {
        CString key;
        void* value = nullptr;
        // Moves pos past the entry before it is returned, which is why that entry's key may be
        // removed below.
        m.GetNextAssoc(pos, key, value);
        EXPECT_TRUE(seen.emplace((LPCTSTR)key, value).second) << "twice: " << (LPCTSTR)key;
        // Even values belong to the odd key numbers. Of the 50 entries 25 are removed, so "key0"
        // with value 1 stays and "key1" with value 2 goes.
        if ((intptr_t)value % 2 == 0) {
            EXPECT_TRUE(m.RemoveKey(key));
        }
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(m.GetCount(), 25);
    void* value;
    EXPECT_TRUE(m.Lookup("key0", value));
    EXPECT_FALSE(m.Lookup("key1", value));
    EXPECT_FALSE(m.Lookup(nullptr, value));
    m.SetAt(nullptr, (void*)1);  // a null key is the empty text
    EXPECT_TRUE(m.Lookup("", value));
    // The table is sized only while the map is empty.
    m.InitHashTable(101);
    EXPECT_EQ(m.GetHashTableSize(), 7u);
}

TEST(CMap, StringKeysHashByTextNotAddress) {
    CMapStringToString m;
    char key[8] = "name";
    m.SetAt(key, "first");
    // Same text in a different buffer: the lookup succeeds if the hash and the comparison use the
    // characters and not the pointer.
    std::string other = "name";
    CString v;
    EXPECT_TRUE(m.Lookup(other.c_str(), v));
    EXPECT_STREQ((LPCTSTR)v, "first");
    m[CString("name")] = "second";
    EXPECT_EQ(m.GetCount(), 1);
    EXPECT_TRUE(m.Lookup("name", v));
    EXPECT_STREQ((LPCTSTR)v, "second");
    // Keys are case-sensitive.
    EXPECT_FALSE(m.Lookup("Name", v));

    CMapPtrToPtr p;
    // Just the addresses serve as key and value; the integers are never read.
    int a, b;
    p.SetAt(&a, &b);
    void* got = nullptr;
    EXPECT_TRUE(p.Lookup(&a, got));
    EXPECT_EQ(got, &b);
    EXPECT_FALSE(p.Lookup(&b, got));
}

TEST(Collections, RuntimeClasses) {
    CPtrArray a;
    CStringList l;
    CMapStringToPtr m;
    EXPECT_TRUE(a.IsKindOf(RUNTIME_CLASS(CPtrArray)));
    EXPECT_TRUE(l.IsKindOf(RUNTIME_CLASS(CObject)));
    // Two map classes are siblings, so neither counts as a kind of the other.
    EXPECT_FALSE(m.IsKindOf(RUNTIME_CLASS(CMapStringToString)));
}

}  // namespace
