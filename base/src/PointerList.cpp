/*
 * Keeps a list of untyped pointers packed end to end in a byte array, so an index becomes a byte
 * offset by multiplying with sizeof(void*). With a compare function, adding without an index keeps
 * the order; otherwise it appends. Searches are linear, compare addresses and stop at the first
 * match. The items themselves are not freed here.
 */
#include "zkbase/PointerList.h"

#include <cstring>

CPointerList::CPointerList(const CPointerList& other) : mCompare(other.mCompare), mArray(other.mArray) {}

CPointerList::~CPointerList() = default;

CPointerList& CPointerList::operator=(const CPointerList& other)
{
    if (this != &other) {
        mCompare = other.mCompare;
        mArray = other.mArray;
    }
    return *this;
}

int CPointerList::Add(const void* item)
{
    int count = GetItemCount();
    if (mCompare) {
        void** items = Items();
        for (int i = 0; i < count; ++i) {
            // The strict test puts an equal item after those already there: adding 20 to 10, 20,
            // 20, 30 gives index 3.
            if (mCompare(items[i], item) > 0)
                return Add(item, i);
        }
    }
    return Add(item, count);
}

int CPointerList::Add(const void* item, int index)
{
    int count = GetItemCount();
    // An index out of range means append. This overload does not consult mCompare, so the caller
    // can break the sort order.
    if (index < 0 || index > count)
        index = count;
    void* value = const_cast<void*>(item);
    if (!mArray.ReserveMore(sizeof(void*)))
        return -1;
    if (!mArray.Insert(reinterpret_cast<const UCHAR*>(&value), sizeof(void*),
                       static_cast<ULONG>(index) * sizeof(void*)))
        return -1;
    return index;
}

void CPointerList::Remove(const void* item)
{
    // An absent item gives -1, which RemoveAt ignores.
    RemoveAt(GetIndex(item));
}

void CPointerList::RemoveAt(int index)
{
    int count = GetItemCount();
    if (index < 0 || index >= count)
        return;
    void** items = Items();
    // Closes the gap before the size shrinks: removing index 1 of 5 moves three pointers.
    std::memmove(items + index, items + index + 1, static_cast<size_t>(count - index - 1) * sizeof(void*));
    mArray.SetSize(mArray.GetSize() - sizeof(void*));
}

void* CPointerList::GetAt(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return Items()[index];
}

int CPointerList::GetIndex(const void* item) const
{
    int count = GetItemCount();
    void** items = Items();
    for (int i = 0; i < count; ++i) {
        if (items[i] == item)
            return i;
    }
    return -1;
}

void* CPointerList::GetNext(const void* item) const
{
    int index = GetIndex(item);
    if (index < 0)
        return nullptr;
    return GetAt(index + 1);
}

void* CPointerList::GetPrevious(const void* item) const
{
    int index = GetIndex(item);
    if (index <= 0)
        return nullptr;
    return GetAt(index - 1);
}

void CPointerList::RemoveAll()
{
    mArray.Clean();
}
