// CList, a doubly linked list walked by POSITION, and the lists built on it.
//
// A POSITION comes from this list and stays valid until its element is
// removed. A null position is refused: GetNext, GetPrev and GetAt give a
// reference to a scratch value (reset on each such call), SetAt and
// RemoveAt do nothing. GetHead and GetTail of an empty list give the
// scratch value, RemoveHead and RemoveTail a default value. When memory
// runs out an add returns a null position and the list is unchanged.
#pragma once

#include <new>

#include "plat/afx/Collections.h"
#include "plat/afx/Object.h"

// Keeps elements in separately allocated nodes linked both ways; a POSITION is simply a node's
// address under another type. Adds and inserts end in Link and single removals in Unlink, and
// these two keep the head, the tail, the neighbours' links and the count in step. Methods that
// take a POSITION turn it back into a node through NodeAt. The lists at the end only fix the
// element type: the two pointer lists store bare pointers, so removing elements frees the nodes
// and not the objects pointed to.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
protected:
    struct CNode {
        CNode* pNext = nullptr;
        CNode* pPrev = nullptr;
        // Value-initialised, so a number or pointer starts as zero until Link assigns the element.
        // TYPE therefore needs a default constructor as well as assignment.
        TYPE data{};
    };

public:
    // The block size is accepted and ignored, since each node is allocated on its own.
    explicit CList(int /* nBlockSize */ = 10) : m_pNodeHead(nullptr), m_pNodeTail(nullptr), m_nCount(0) {}
    ~CList() override { RemoveAll(); }

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // The reference for an empty list is to the scratch value, so writing through it adds no
    // element; test IsEmpty first.
    TYPE& GetHead() { return m_pNodeHead ? m_pNodeHead->data : afx_detail::Dummy<TYPE>(); }
    const TYPE& GetHead() const { return m_pNodeHead ? m_pNodeHead->data : afx_detail::Dummy<TYPE>(); }
    TYPE& GetTail() { return m_pNodeTail ? m_pNodeTail->data : afx_detail::Dummy<TYPE>(); }
    const TYPE& GetTail() const { return m_pNodeTail ? m_pNodeTail->data : afx_detail::Dummy<TYPE>(); }

    TYPE RemoveHead() {
        if (m_pNodeHead == nullptr)
            return TYPE();
        // Copied out first, because Unlink deletes the node that holds the data.
        TYPE value(m_pNodeHead->data);
        Unlink(m_pNodeHead);
        return value;
    }
    TYPE RemoveTail() {
        if (m_pNodeTail == nullptr)
            return TYPE();
        TYPE value(m_pNodeTail->data);
        Unlink(m_pNodeTail);
        return value;
    }

    POSITION AddHead(ARG_TYPE newElement) { return Link(newElement, nullptr, m_pNodeHead); }
    POSITION AddTail(ARG_TYPE newElement) { return Link(newElement, m_pNodeTail, nullptr); }
    // Adding a list to itself adds a copy of each of its elements once.
    void AddHead(CList* pNewList) {
        if (pNewList == nullptr)
            return;
        // Walks the source from its tail, since each add goes in front of the last: adding [1, 2]
        // to [3] gives [2, 3] and then [1, 2, 3], which keeps the source's order.
        CNode* node = pNewList->m_pNodeTail;
        for (int n = pNewList->m_nCount; n > 0 && node != nullptr; --n) {
            CNode* prev = node->pPrev;
            AddHead(node->data);
            node = prev;
        }
    }
    void AddTail(CList* pNewList) {
        if (pNewList == nullptr)
            return;
        CNode* node = pNewList->m_pNodeHead;
        // The count is taken before the first add, which is what ends the loop when a list is
        // added to itself: [1, 2] grows to [1, 2, 1, 2] and stops after two steps, though the last
        // node by then has a successor.
        for (int n = pNewList->m_nCount; n > 0 && node != nullptr; --n) {
            CNode* next = node->pNext;
            AddTail(node->data);
            node = next;
        }
    }
    void RemoveAll() {
        CNode* node = m_pNodeHead;
        while (node != nullptr) {
            // Read before the delete, after which the node's links are gone.
            CNode* next = node->pNext;
            delete node;
            node = next;
        }
        m_pNodeHead = m_pNodeTail = nullptr;
        m_nCount = 0;
    }

    POSITION GetHeadPosition() const { return (POSITION)m_pNodeHead; }
    POSITION GetTailPosition() const { return (POSITION)m_pNodeTail; }
    TYPE& GetNext(POSITION& rPosition) {
        CNode* node = NodeAt(rPosition);
        if (node == nullptr) {
            rPosition = nullptr;
            return afx_detail::Dummy<TYPE>();
        }
        // The position moves on before the element is returned. In [A, B] the first call gives A
        // and leaves the position at B, the second gives B and leaves null, which ends a loop. To
        // remove the element just read, keep a copy of the position from before the call.
        rPosition = (POSITION)node->pNext;
        return node->data;
    }
    const TYPE& GetNext(POSITION& rPosition) const { return const_cast<CList*>(this)->GetNext(rPosition); }
    TYPE& GetPrev(POSITION& rPosition) {
        CNode* node = NodeAt(rPosition);
        if (node == nullptr) {
            rPosition = nullptr;
            return afx_detail::Dummy<TYPE>();
        }
        rPosition = (POSITION)node->pPrev;
        return node->data;
    }
    const TYPE& GetPrev(POSITION& rPosition) const { return const_cast<CList*>(this)->GetPrev(rPosition); }
    TYPE& GetAt(POSITION position) {
        CNode* node = NodeAt(position);
        return node ? node->data : afx_detail::Dummy<TYPE>();
    }
    const TYPE& GetAt(POSITION position) const { return const_cast<CList*>(this)->GetAt(position); }
    void SetAt(POSITION pos, ARG_TYPE newElement) {
        if (CNode* node = NodeAt(pos))
            node->data = newElement;
    }
    void RemoveAt(POSITION position) {
        if (CNode* node = NodeAt(position))
            Unlink(node);
    }
    // A null position inserts at the head (InsertBefore) or tail (InsertAfter).
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement) {
        CNode* node = NodeAt(position);
        if (node == nullptr)
            return AddHead(newElement);
        // When node is the head its pPrev is null, and Link then makes the new node the head.
        return Link(newElement, node->pPrev, node);
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement) {
        CNode* node = NodeAt(position);
        if (node == nullptr)
            return AddTail(newElement);
        return Link(newElement, node, node->pNext);
    }

    // The search begins after startAfter, not at it, so passing the last answer back finds the
    // next match: in [5, 7, 5], Find(5) gives the first node, and Find(5, first) the third. Stop
    // at a null answer, because passing null starts again from the head.
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const {
        CNode* node = NodeAt(startAfter);
        node = node ? node->pNext : m_pNodeHead;
        for (; node != nullptr; node = node->pNext) {
            if (CompareElements(&node->data, &searchValue))
                return (POSITION)node;
        }
        return nullptr;
    }
    // Walks from the head, so the cost grows with nIndex; a loop over all elements is better done
    // with GetNext.
    POSITION FindIndex(int nIndex) const {
        if (nIndex < 0 || nIndex >= m_nCount)
            return nullptr;
        CNode* node = m_pNodeHead;
        while (nIndex-- > 0)
            node = node->pNext;
        return (POSITION)node;
    }

protected:
    CNode* m_pNodeHead;
    CNode* m_pNodeTail;
    int m_nCount;

private:
    static CNode* NodeAt(POSITION position) {
        // The start marker counts as no node. Other values are cast without a check, so a POSITION
        // must belong to this list and its element must still be there.
        return position == BEFORE_START_POSITION ? nullptr : (CNode*)position;
    }

    // prev and next must be neighbours in this list, with null standing for an end; both are null
    // for an empty list, and the node becomes head and tail at once. The node is filled before any
    // link changes, so a failed allocation leaves the list as it was.
    POSITION Link(ARG_TYPE newElement, CNode* prev, CNode* next) {
        CNode* node = new (std::nothrow) CNode;
        if (node == nullptr)
            return nullptr;
        node->data = newElement;
        node->pPrev = prev;
        node->pNext = next;
        if (prev)
            prev->pNext = node;
        else
            m_pNodeHead = node;
        if (next)
            next->pPrev = node;
        else
            m_pNodeTail = node;
        ++m_nCount;
        return (POSITION)node;
    }

    // A missing neighbour means the node is an end, so the head or tail moves instead; removing
    // the sole node sets both to null. The links are mended before the delete because they are
    // read from the node.
    void Unlink(CNode* node) {
        if (node->pPrev)
            node->pPrev->pNext = node->pNext;
        else
            m_pNodeHead = node->pNext;
        if (node->pNext)
            node->pNext->pPrev = node->pPrev;
        else
            m_pNodeTail = node->pPrev;
        delete node;
        --m_nCount;
    }
};

class PLATAFX_API CPtrList : public CList<void*, void*> {
    DECLARE_DYNAMIC(CPtrList)
public:
    explicit CPtrList(int nBlockSize = 10) : CList(nBlockSize) {}
};

class PLATAFX_API CObList : public CList<CObject*, CObject*> {
    DECLARE_DYNAMIC(CObList)
public:
    explicit CObList(int nBlockSize = 10) : CList(nBlockSize) {}
};

// Nodes hold CString values, so removing an element releases its string too, unlike in the pointer
// lists.
class PLATAFX_API CStringList : public CList<CString, const CString&> {
    DECLARE_DYNAMIC(CStringList)
public:
    explicit CStringList(int nBlockSize = 10) : CList(nBlockSize) {}
};
