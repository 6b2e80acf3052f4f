// CArray and the arrays built on it.
//
// Indexes outside the array never touch memory: GetAt and operator[] const
// give a default value, SetAt does nothing, ElementAt and operator[] give a
// reference to a scratch value that is reset on each such call (writes to
// it are lost). RemoveAt of a range that does not fit, and InsertAt or
// SetSize with a negative index or size, do nothing. When memory runs out
// the array stays as it was: SetSize returns FALSE and Add returns -1.
// Elements may be taken from the array itself (a.Add(a[0])).
#pragma once

#include <climits>
#include <cstdint>
#include <new>
#include <utility>

#include "plat/afx/Collections.h"
#include "plat/afx/Object.h"

// Holds its elements in one raw memory block: the first m_nSize slots are constructed objects, and
// the slots from there to m_nMaxSize are bare memory. Each method that lengthens the array calls
// SetSize first, which gets room through Reallocate and constructs the new slots, and then assigns
// into them. Growth may move the block, so pointers and references into it do not outlive such a
// call. The named arrays at the end only fix the element type and how elements are passed.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() : m_pData(nullptr), m_nSize(0), m_nMaxSize(0), m_nGrowBy(0) {}
    ~CArray() override { Free(); }

    int GetSize() const { return m_nSize; }
    int GetCount() const { return m_nSize; }
    BOOL IsEmpty() const { return m_nSize == 0; }
    int GetUpperBound() const { return m_nSize - 1; }

    // nGrowBy: how many elements to add when the array must grow; 0 lets
    // the array pick (an eighth of its size, from 4 to 1024); -1 keeps it.
    BOOL SetSize(int nNewSize, int nGrowBy = -1) {
        if (nGrowBy >= 0)
            m_nGrowBy = nGrowBy;
        if (nNewSize < 0)
            return FALSE;
        if (nNewSize == 0) {
            Free();
            return TRUE;
        }
        if (nNewSize > m_nMaxSize) {
            long long newMax;
            // The first block is exactly the size asked for, or m_nGrowBy if that is larger:
            // SetSize(3, 10) reserves 10 slots.
            if (m_pData == nullptr) {
                newMax = nNewSize > m_nGrowBy ? nNewSize : m_nGrowBy;
            } else {
                long long grow = m_nGrowBy;
                // A full array of 100 grows by 100 / 8 = 12 to 112 slots; one of 10 would get 1,
                // which is raised to 4. The sum is done in long long so that it cannot overflow
                // before the clamp to INT_MAX.
                if (grow == 0) {
                    grow = m_nSize / 8;
                    grow = grow < 4 ? 4 : (grow > 1024 ? 1024 : grow);
                }
                newMax = (long long)m_nMaxSize + grow;
                if (newMax < nNewSize)
                    newMax = nNewSize;
            }
            if (newMax > INT_MAX)
                newMax = INT_MAX;
            if (!Reallocate((int)newMax))
                return FALSE;
        }
        // At most one of these two loops runs. New slots are value-initialised, so numbers and
        // pointers start as zero; shrinking destroys the tail but keeps the block.
        for (int i = m_nSize; i < nNewSize; ++i)
            new (&m_pData[i]) TYPE();
        for (int i = nNewSize; i < m_nSize; ++i)
            m_pData[i].~TYPE();
        m_nSize = nNewSize;
        return TRUE;
    }

    void FreeExtra() {
        // An empty array gives its block back outright. If the smaller block cannot be had, the
        // old one stays in use.
        if (m_nSize == 0)
            Free();
        else if (m_nSize < m_nMaxSize)
            Reallocate(m_nSize);
    }
    void RemoveAll() { SetSize(0, -1); }

    TYPE GetAt(int nIndex) const { return Valid(nIndex) ? m_pData[nIndex] : TYPE(); }
    void SetAt(int nIndex, ARG_TYPE newElement) {
        if (Valid(nIndex))
            m_pData[nIndex] = newElement;
    }
    TYPE& ElementAt(int nIndex) { return Valid(nIndex) ? m_pData[nIndex] : afx_detail::Dummy<TYPE>(); }
    const TYPE& ElementAt(int nIndex) const {
        return Valid(nIndex) ? m_pData[nIndex] : afx_detail::Dummy<TYPE>();
    }
    TYPE operator[](int nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](int nIndex) { return ElementAt(nIndex); }
    const TYPE* GetData() const { return m_pData; }
    TYPE* GetData() { return m_pData; }

    void SetAtGrow(int nIndex, ARG_TYPE newElement) {
        if (nIndex < 0)
            return;
        if (nIndex >= m_nSize) {
            if (nIndex == INT_MAX)
                return;
            // Copied before SetSize, because newElement may refer to a slot of the block that
            // growing frees. Slots between the old end and nIndex keep default values.
            TYPE copy(newElement);
            if (!SetSize(nIndex + 1, -1))
                return;
            m_pData[nIndex] = std::move(copy);
        } else {
            m_pData[nIndex] = newElement;
        }
    }
    int Add(ARG_TYPE newElement) {
        int index = m_nSize;
        if (index == INT_MAX)
            return -1;
        TYPE copy(newElement);
        if (!SetSize(index + 1, -1))
            return -1;
        m_pData[index] = std::move(copy);
        return index;
    }
    // Returns the index of the first appended element.
    int Append(const CArray& src) {
        int old = m_nSize;
        // Both sizes are read before growing, so appending an array to itself doubles it;
        // src.m_pData is then read afresh from the new block. The old size is also returned when
        // nothing was appended.
        int n = src.m_nSize;
        if (n == 0 || (long long)old + n > INT_MAX || !SetSize(old + n, -1))
            return old;
        for (int i = 0; i < n; ++i)
            m_pData[old + i] = src.m_pData[i];
        return old;
    }
    void Copy(const CArray& src) {
        if (this == &src || !SetSize(src.m_nSize, -1))
            return;
        for (int i = 0; i < m_nSize; ++i)
            m_pData[i] = src.m_pData[i];
    }

    // An index past the end grows the array to it first.
    void InsertAt(int nIndex, ARG_TYPE newElement, int nCount = 1) {
        if (nIndex < 0 || nCount <= 0)
            return;
        TYPE copy(newElement);
        if (nIndex >= m_nSize) {
            if ((long long)nIndex + nCount > INT_MAX || !SetSize(nIndex + nCount, -1))
                return;
        } else {
            if ((long long)m_nSize + nCount > INT_MAX || !SetSize(m_nSize + nCount, -1))
                return;
            // Runs from the end down so no element is overwritten before it has moved. Inserting 2
            // at index 1 of 5 elements moves 4 to 6, 3 to 5, 2 to 4 and 1 to 3.
            for (int i = m_nSize - 1; i >= nIndex + nCount; --i)
                m_pData[i] = std::move(m_pData[i - nCount]);
        }
        for (int i = nIndex; i < nIndex + nCount; ++i)
            m_pData[i] = copy;
    }
    void InsertAt(int nStartIndex, CArray* pNewArray) {
        if (pNewArray == nullptr || nStartIndex < 0 || pNewArray->m_nSize == 0)
            return;
        // The shifting below would disturb the source, so self-insertion works from a temporary. A
        // size mismatch means the copy ran out of memory.
        if (pNewArray == this) {
            CArray copy;
            copy.Copy(*this);
            if (copy.m_nSize == m_nSize)
                InsertAt(nStartIndex, &copy);
            return;
        }
        // The other InsertAt returns nothing, so an unchanged size is the sign that it failed. It
        // fills the gap with element 0, and the loop then overwrites the rest.
        int before = m_nSize;
        InsertAt(nStartIndex, pNewArray->m_pData[0], pNewArray->m_nSize);
        if (m_nSize == before)
            return;
        for (int i = 1; i < pNewArray->m_nSize; ++i)
            m_pData[nStartIndex + i] = pNewArray->m_pData[i];
    }
    void RemoveAt(int nIndex, int nCount = 1) {
        if (nIndex < 0 || nCount < 0 || (long long)nIndex + nCount > m_nSize)
            return;
        // RemoveAt(1, 2) on 6 elements moves slots 3 to 5 down to 1 to 3, then destroys slots 4
        // and 5. The capacity is unchanged.
        for (int i = nIndex; i + nCount < m_nSize; ++i)
            m_pData[i] = std::move(m_pData[i + nCount]);
        for (int i = m_nSize - nCount; i < m_nSize; ++i)
            m_pData[i].~TYPE();
        m_nSize -= nCount;
    }

protected:
    // Null exactly when m_nMaxSize is 0.
    TYPE* m_pData;
    int m_nSize;
    int m_nMaxSize;
    // Survives Free, so the chosen step still applies after RemoveAll.
    int m_nGrowBy;

private:
    bool Valid(int nIndex) const { return nIndex >= 0 && nIndex < m_nSize; }

    // newMax must be at least m_nSize. Both failure exits come before any element is moved, which
    // leaves the old block intact.
    bool Reallocate(int newMax) {
        if ((unsigned long long)newMax > SIZE_MAX / sizeof(TYPE))
            return false;
        TYPE* data = static_cast<TYPE*>(
            ::operator new((size_t)newMax * sizeof(TYPE), std::align_val_t(alignof(TYPE)), std::nothrow));
        if (data == nullptr)
            return false;
        for (int i = 0; i < m_nSize; ++i) {
            new (&data[i]) TYPE(std::move(m_pData[i]));
            m_pData[i].~TYPE();
        }
        // The block came from the aligned operator new, so it must be released with the same
        // alignment.
        if (m_pData != nullptr)
            ::operator delete(m_pData, std::align_val_t(alignof(TYPE)));
        m_pData = data;
        m_nMaxSize = newMax;
        return true;
    }

    void Free() {
        for (int i = 0; i < m_nSize; ++i)
            m_pData[i].~TYPE();
        if (m_pData != nullptr)
            ::operator delete(m_pData, std::align_val_t(alignof(TYPE)));
        m_pData = nullptr;
        m_nSize = 0;
        m_nMaxSize = 0;
    }
};

// Holds bare pointers: removing an element or destroying the array does not delete what it points
// to.
class PLATAFX_API CPtrArray : public CArray<void*, void*> {
    DECLARE_DYNAMIC(CPtrArray)
};

// As with CPtrArray, the objects pointed to are not deleted by the array.
class PLATAFX_API CObArray : public CArray<CObject*, CObject*> {
    DECLARE_DYNAMIC(CObArray)
};

class PLATAFX_API CStringArray : public CArray<CString, const CString&> {
    DECLARE_DYNAMIC(CStringArray)
};

class PLATAFX_API CByteArray : public CArray<BYTE, BYTE> {
    DECLARE_DYNAMIC(CByteArray)
};

class PLATAFX_API CWordArray : public CArray<WORD, WORD> {
    DECLARE_DYNAMIC(CWordArray)
};

class PLATAFX_API CDWordArray : public CArray<DWORD, DWORD> {
    DECLARE_DYNAMIC(CDWordArray)
};

class PLATAFX_API CUIntArray : public CArray<UINT, UINT> {
    DECLARE_DYNAMIC(CUIntArray)
};
