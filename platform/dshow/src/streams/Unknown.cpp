/*
 * Supplies the reference count, identity and aggregation that COM objects here build on, plus a
 * process-wide count of live objects. Interface calls go through m_pUnknown, either an outer
 * object or the object's own m_inner, and the non-delegating methods do the real work.
 */
#include "plat/streams/Unknown.h"

#include <atomic>

namespace {
std::atomic<LONG> gObjects{0};
}

CBaseObject::CBaseObject(const TCHAR* pName) : m_pName(pName) { ++gObjects; }

CBaseObject::~CBaseObject() { --gObjects; }

LONG CBaseObject::ObjectsActive() { return gObjects.load(); }

// The count starts at 0, so the creator must take a reference before anything releases one.
CUnknown::CUnknown(const TCHAR* pName, LPUNKNOWN pUnk)
    : CBaseObject(pName), m_cRef(0), m_inner(this), m_pUnknown(pUnk != nullptr ? pUnk : &m_inner)
{
}

CUnknown::CUnknown(const TCHAR* pName, LPUNKNOWN pUnk, HRESULT*) : CUnknown(pName, pUnk) {}

CUnknown::~CUnknown() = default;

HRESULT CUnknown::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    CheckPointer(ppv, E_POINTER);
    if (riid == IID_IUnknown)
        return GetInterface(GetInner(), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CUnknown::NonDelegatingAddRef()
{
    return ULONG(__atomic_add_fetch(&m_cRef, 1, __ATOMIC_SEQ_CST));
}

ULONG CUnknown::NonDelegatingRelease()
{
    LONG lRef = __atomic_sub_fetch(&m_cRef, 1, __ATOMIC_SEQ_CST);
    if (lRef == 0) {
        // Guard against re-entrant releases from the destructor.
        m_cRef++;
        delete this;
        return ULONG(0);
    }
    // Reports at least 1 here, so a result of 0 means the object was deleted.
    return ULONG(lRef > 1 ? lRef : 1);
}

HRESULT GetInterface(LPUNKNOWN pUnk, void** ppv)
{
    CheckPointer(ppv, E_POINTER);
    *ppv = pUnk;
    pUnk->AddRef();
    return NOERROR;
}
