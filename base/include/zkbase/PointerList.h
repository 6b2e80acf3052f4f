#pragma once

#include "zkbase/Handle.h"

// An ordered list of untyped pointers kept in a CHandle. The list never owns
// its items; null items and duplicates are allowed.
class ZKBASE_API CPointerList {
public:
    // Compares the existing item (first) with the new item (second).
    typedef int (*CompareFunction)(const void* existing, const void* item);

    // Constant-initialised, so static lists are ready before any start-up code.
    constexpr CPointerList() : mCompare(nullptr) {}
    CPointerList(const CPointerList& other);
    virtual ~CPointerList();

    CPointerList& operator=(const CPointerList& other);

    void SetCompareFunction(CompareFunction function) { mCompare = function; }

    // With a compare function: inserted before the first item that compares
    // greater (stable); without one: appended. Answers the index used, or
    // -1 when memory ran out.
    int Add(const void* item);
    // Inserts at `index`; an index below 0 or above the count appends.
    int Add(const void* item, int index);
    void Remove(const void* item);
    void RemoveAt(int index);
    void* GetAt(int index) const;
    int GetIndex(const void* item) const;
    void* GetNext(const void* item) const;
    void* GetPrevious(const void* item) const;
    int GetItemCount() const { return static_cast<int>(mArray.GetSize() / sizeof(void*)); }
    void RemoveAll();

private:
    void** Items() const { return reinterpret_cast<void**>(mArray.GetBuffer()); }

    CompareFunction mCompare;
    CHandle mArray;
};
