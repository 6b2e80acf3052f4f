// CMap, a hash table of keys and values, and the maps built on it.
//
// GetNextAssoc moves the position on before it returns, so the key just
// returned may be removed while iterating. A map never rehashes by itself:
// InitHashTable sets the number of buckets (17 unless told) and is refused
// while the map holds entries. When memory runs out SetAt leaves the map
// unchanged and operator[] gives a scratch value.
#pragma once

#include <new>

#include "plat/afx/Collections.h"
#include "plat/afx/Object.h"

// Stores key and value pairs in chains hanging from an array of buckets, where the hash of the key
// modulo the table size picks the chain. Lookups go through GetAssocAt, and both operator[] and
// SetAt through FindOrAdd, which also creates the table on first need. Iteration starts at a
// marker position and then carries the address of the next entry, going along each chain and on to
// the next filled bucket. The maps at the end only fix the types; those with pointer values never
// delete what the pointers lead to.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
protected:
    struct CAssoc {
        CAssoc* pNext = nullptr;
        // Holds the bucket index, already reduced by the table size, and not the full hash;
        // GetNextAssoc relies on this to find the next bucket.
        UINT nHashValue = 0;
        KEY key{};
        VALUE value{};
    };

public:
    explicit CMap(int /* nBlockSize */ = 10) : m_pHashTable(nullptr), m_nHashTableSize(17), m_nCount(0) {}
    ~CMap() override { RemoveAll(); }

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // Copies the value out and never adds an entry; on a miss rValue keeps what it had.
    BOOL Lookup(ARG_KEY key, VALUE& rValue) const {
        UINT bucket;
        CAssoc* assoc = GetAssocAt(key, bucket);
        if (assoc == nullptr)
            return FALSE;
        rValue = assoc->value;
        return TRUE;
    }
    // A missing key is added with a default value, so merely reading through this can raise
    // GetCount by one. Use Lookup to test for a key.
    VALUE& operator[](ARG_KEY key) {
        CAssoc* assoc = FindOrAdd(key);
        return assoc ? assoc->value : afx_detail::Dummy<VALUE>();
    }
    void SetAt(ARG_KEY key, ARG_VALUE newValue) {
        if (CAssoc* assoc = FindOrAdd(key))
            assoc->value = newValue;
    }
    BOOL RemoveKey(ARG_KEY key) {
        if (m_pHashTable == nullptr)
            return FALSE;
        UINT bucket = HashKey<ARG_KEY>(key) % m_nHashTableSize;
        // link points at the pointer that leads to the entry, be it the bucket slot or the
        // previous entry's pNext, so the first entry of a chain needs no special case.
        for (CAssoc** link = &m_pHashTable[bucket]; *link != nullptr; link = &(*link)->pNext) {
            CAssoc* assoc = *link;
            if (CompareElements(&assoc->key, &key)) {
                *link = assoc->pNext;
                delete assoc;
                --m_nCount;
                return TRUE;
            }
        }
        return FALSE;
    }
    void RemoveAll() {
        if (m_pHashTable != nullptr) {
            for (UINT i = 0; i < m_nHashTableSize; ++i) {
                CAssoc* assoc = m_pHashTable[i];
                while (assoc != nullptr) {
                    CAssoc* next = assoc->pNext;
                    delete assoc;
                    assoc = next;
                }
            }
            delete[] m_pHashTable;
            // The bucket count is kept, so the next add allocates a table of the same size.
            m_pHashTable = nullptr;
        }
        m_nCount = 0;
    }

    // The marker is not an entry's address; the first filled bucket is looked for only when
    // GetNextAssoc is called.
    POSITION GetStartPosition() const { return m_nCount == 0 ? nullptr : BEFORE_START_POSITION; }
    // A null position is left as it is and the outputs untouched.
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const {
        if (rNextPosition == nullptr || m_pHashTable == nullptr) {
            rNextPosition = nullptr;
            return;
        }
        // The cast value may still be the marker here, so it must not be followed until the test
        // below has replaced it.
        CAssoc* assoc = (CAssoc*)rNextPosition;
        if (rNextPosition == BEFORE_START_POSITION) {
            assoc = FirstFrom(0);
            if (assoc == nullptr) {
                rNextPosition = nullptr;
                return;
            }
        }
        // When the chain ends, the search goes on from the following bucket: after the last entry
        // in bucket 16 of 17, FirstFrom(17) finds nothing and the position becomes null. The
        // position then holds the next entry's address, so removing that entry, unlike the one
        // just returned, leaves the position dangling.
        CAssoc* next = assoc->pNext ? assoc->pNext : FirstFrom(assoc->nHashValue + 1);
        rNextPosition = (POSITION)next;
        rKey = assoc->key;
        rValue = assoc->value;
    }

    UINT GetHashTableSize() const { return m_nHashTableSize; }
    // Entries are placed by the old size, so a change with entries present would make them
    // unfindable; zero is refused because the size is a divisor. If the table is not allocated
    // here, the first add does it.
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE) {
        if (m_nCount != 0 || hashSize == 0)
            return;
        delete[] m_pHashTable;
        m_pHashTable = nullptr;
        m_nHashTableSize = hashSize;
        if (bAllocNow)
            AllocTable();
    }

protected:
    CAssoc** m_pHashTable;
    UINT m_nHashTableSize;
    int m_nCount;

private:
    bool AllocTable() {
        // The closing parentheses set each bucket to null, which the chain walks need as their
        // end.
        m_pHashTable = new (std::nothrow) CAssoc*[m_nHashTableSize]();
        return m_pHashTable != nullptr;
    }

    // Needs an allocated table; GetNextAssoc checks that before calling.
    CAssoc* FirstFrom(UINT bucket) const {
        for (UINT i = bucket; i < m_nHashTableSize; ++i) {
            if (m_pHashTable[i] != nullptr)
                return m_pHashTable[i];
        }
        return nullptr;
    }

    CAssoc* GetAssocAt(ARG_KEY key, UINT& bucket) const {
        // Worked out before the table test because FindOrAdd uses the bucket even when no table
        // exists yet.
        bucket = HashKey<ARG_KEY>(key) % m_nHashTableSize;
        if (m_pHashTable == nullptr)
            return nullptr;
        for (CAssoc* assoc = m_pHashTable[bucket]; assoc != nullptr; assoc = assoc->pNext) {
            if (CompareElements(&assoc->key, &key))
                return assoc;
        }
        return nullptr;
    }

    // Both allocations come before any link or count changes, so a failure leaves the entries as
    // they were. A new entry goes to the front of its chain, and existing entries keep their
    // addresses.
    CAssoc* FindOrAdd(ARG_KEY key) {
        UINT bucket;
        if (CAssoc* found = GetAssocAt(key, bucket))
            return found;
        if (m_pHashTable == nullptr && !AllocTable())
            return nullptr;
        CAssoc* assoc = new (std::nothrow) CAssoc;
        if (assoc == nullptr)
            return nullptr;
        assoc->key = key;
        assoc->nHashValue = bucket;
        assoc->pNext = m_pHashTable[bucket];
        m_pHashTable[bucket] = assoc;
        ++m_nCount;
        return assoc;
    }
};

// Keys are passed as LPCTSTR but stored as CString, so the caller's buffer need not outlive the
// call.
class PLATAFX_API CMapStringToPtr : public CMap<CString, LPCTSTR, void*, void*> {
    DECLARE_DYNAMIC(CMapStringToPtr)
public:
    explicit CMapStringToPtr(int nBlockSize = 10) : CMap(nBlockSize) {}
};

class PLATAFX_API CMapStringToString : public CMap<CString, LPCTSTR, CString, LPCTSTR> {
    DECLARE_DYNAMIC(CMapStringToString)
public:
    explicit CMapStringToString(int nBlockSize = 10) : CMap(nBlockSize) {}
};

class PLATAFX_API CMapStringToOb : public CMap<CString, LPCTSTR, CObject*, CObject*> {
    DECLARE_DYNAMIC(CMapStringToOb)
public:
    explicit CMapStringToOb(int nBlockSize = 10) : CMap(nBlockSize) {}
};

class PLATAFX_API CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
    DECLARE_DYNAMIC(CMapPtrToPtr)
public:
    explicit CMapPtrToPtr(int nBlockSize = 10) : CMap(nBlockSize) {}
};

class PLATAFX_API CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
    DECLARE_DYNAMIC(CMapWordToPtr)
public:
    explicit CMapWordToPtr(int nBlockSize = 10) : CMap(nBlockSize) {}
};
