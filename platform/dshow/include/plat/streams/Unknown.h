// The object base of filters: a debug name and the process-wide count of
// live objects (DllCanUnloadNow), and the aggregatable IUnknown.
#pragma once

#include <new>

#include "plat/dshow.h"

class PLATDSHOW_API CBaseObject {
public:
    explicit CBaseObject(const TCHAR* pName);
    CBaseObject(const CBaseObject&) = delete;
    CBaseObject& operator=(const CBaseObject&) = delete;
    virtual ~CBaseObject();

    static LONG ObjectsActive();

private:
    const TCHAR* m_pName;
};

// The inner IUnknown of an aggregatable object.
struct INonDelegatingUnknown {
    virtual HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG NonDelegatingAddRef() = 0;
    virtual ULONG NonDelegatingRelease() = 0;

protected:
    ~INonDelegatingUnknown() = default;
};
typedef INonDelegatingUnknown* PNDUNKNOWN;

// An object that can be aggregated: with an outer unknown its IUnknown
// delegates to the outer one, otherwise to its own inner unknown.
class PLATDSHOW_API CUnknown : public INonDelegatingUnknown, public CBaseObject {
public:
    CUnknown(const TCHAR* pName, LPUNKNOWN pUnk);
    CUnknown(const TCHAR* pName, LPUNKNOWN pUnk, HRESULT* phr);
    ~CUnknown() override;

    // The outer unknown when aggregated, else the object's own.
    LPUNKNOWN GetOwner() const { return m_pUnknown; }
    // The non-delegating unknown as an IUnknown: what an aggregating object
    // holds, and what creation hands out for IID_IUnknown.
    LPUNKNOWN GetInner() { return &m_inner; }

    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    ULONG NonDelegatingAddRef() override;
    ULONG NonDelegatingRelease() override;

protected:
    LONG m_cRef;

private:
    struct CInner : public IUnknown {
        explicit CInner(CUnknown* owner) : m_owner(owner) {}
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
        {
            return m_owner->NonDelegatingQueryInterface(riid, ppv);
        }
        STDMETHODIMP_(ULONG) AddRef() override { return m_owner->NonDelegatingAddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return m_owner->NonDelegatingRelease(); }
        CUnknown* const m_owner;
    };
    CInner m_inner;
    LPUNKNOWN const m_pUnknown;
};

// Hands out pUnk (AddRef'd) as the interface asked for.
PLATDSHOW_API HRESULT GetInterface(LPUNKNOWN pUnk, void** ppv);

// The three IUnknown methods of a class derived from CUnknown.
#define DECLARE_IUNKNOWN                                                                     \
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override                            \
    {                                                                                        \
        return GetOwner()->QueryInterface(riid, ppv);                                        \
    }                                                                                        \
    STDMETHODIMP_(ULONG) AddRef() override { return GetOwner()->AddRef(); }                  \
    STDMETHODIMP_(ULONG) Release() override { return GetOwner()->Release(); }

// Creation function of a factory template entry.
typedef CUnknown* (*LPFNNewCOMObject)(LPUNKNOWN pUnkOuter, HRESULT* phr);
typedef void (*LPFNInitRoutine)(BOOL bLoading, const CLSID* rclsid);

#ifndef NAME
#define NAME(x) (x)
#endif
#ifndef DbgLog
#define DbgLog(x)
#endif
#ifndef ASSERT
#define ASSERT(x)
#endif
#define ValidateReadPtr(p, cb)
#define ValidateWritePtr(p, cb)
#define ValidateReadWritePtr(p, cb)
#ifndef CheckPointer
#define CheckPointer(p, ret) \
    do {                     \
        if ((p) == nullptr)  \
            return (ret);    \
    } while (0)
#endif
