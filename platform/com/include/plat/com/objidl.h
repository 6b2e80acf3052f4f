// The object interfaces of COM: task memory (IMalloc), streams, persistence,
// monikers and bind contexts.
#pragma once

#include "plat/com/unknown.h"

// Declares the abstract interfaces, constants and plain structs through which callers and COM
// objects meet; the behaviour lives in the classes that implement them. Each interface derives
// singly from IUnknown, directly or through another interface, so the order of its methods is its
// vtable layout and must not change once callers are built against it. A moniker is itself
// persistent: IMoniker extends IPersistStream, so it is saved to and loaded from an IStream, while
// an IBindCtx carries the options and objects of one binding from call to call. The enumerators
// share one shape, a cursor moved by Next, Skip and Reset and duplicated by Clone.
DEFINE_OLEGUID(IID_IMalloc, 0x00000002, 0x0000, 0x0000);
DEFINE_OLEGUID(IID_IStream, 0x0000000C, 0x0000, 0x0000);
DEFINE_OLEGUID(IID_IBindCtx, 0x0000000E, 0x0000, 0x0000);
DEFINE_OLEGUID(IID_IMoniker, 0x0000000F, 0x0000, 0x0000);
DEFINE_OLEGUID(IID_IRunningObjectTable, 0x00000010, 0x0000, 0x0000);
DEFINE_OLEGUID(IID_IEnumUnknown, 0x00000100, 0x0000, 0x0000);
DEFINE_OLEGUID(IID_IEnumString, 0x00000101, 0x0000, 0x0000);
DEFINE_OLEGUID(IID_IEnumMoniker, 0x00000102, 0x0000, 0x0000);
DEFINE_OLEGUID(IID_IPersistStream, 0x00000109, 0x0000, 0x0000);
DEFINE_OLEGUID(IID_IPersist, 0x0000010C, 0x0000, 0x0000);
// This id is written out in full because its last eight bytes differ from the common tail that
// DEFINE_OLEGUID supplies for the others.
DEFINE_GUID(IID_ISequentialStream, 0x0C733A30, 0x2A1C, 0x11CE, 0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D);

struct IMalloc : public IUnknown {
    STDMETHOD_(void*, Alloc)(SIZE_T cb) = 0;
    // On success the old pointer must no longer be used, even if the block did not move. When a
    // non-zero request fails, the result is null and the old block is still owned by the caller.
    STDMETHOD_(void*, Realloc)(void* pv, SIZE_T cb) = 0;
    STDMETHOD_(void, Free)(void* pv) = 0;
    // The size of a block of this allocator; (SIZE_T)-1 for null.
    STDMETHOD_(SIZE_T, GetSize)(void* pv) = 0;
    // 1 for a block of this allocator, 0 for another, -1 when unknown.
    STDMETHOD_(int, DidAlloc)(void* pv) = 0;
    STDMETHOD_(void, HeapMinimize)() = 0;

protected:
    // Protected and not virtual, here and in the other interfaces: deleting through an interface
    // pointer does not compile, so Release is the way to give an object up.
    ~IMalloc() = default;
};
typedef IMalloc* LPMALLOC;

struct IEnumUnknown : public IUnknown {
    // Each returned pointer carries a reference that the caller must release. S_FALSE is a success
    // code meaning fewer than celt were delivered, so use the fetched count and not SUCCEEDED to
    // see how many slots are filled.
    STDMETHOD(Next)(ULONG celt, IUnknown** rgelt, ULONG* pceltFetched) = 0;
    STDMETHOD(Skip)(ULONG celt) = 0;
    STDMETHOD(Reset)() = 0;
    STDMETHOD(Clone)(IEnumUnknown** ppenum) = 0;

protected:
    ~IEnumUnknown() = default;
};

struct IEnumString : public IUnknown {
    // The strings are separate task-memory blocks which the caller frees one by one with
    // CoTaskMemFree.
    STDMETHOD(Next)(ULONG celt, LPOLESTR* rgelt, ULONG* pceltFetched) = 0;
    STDMETHOD(Skip)(ULONG celt) = 0;
    STDMETHOD(Reset)() = 0;
    STDMETHOD(Clone)(IEnumString** ppenum) = 0;

protected:
    ~IEnumString() = default;
};

// Streams.
enum STREAM_SEEK {
    STREAM_SEEK_SET = 0,
    STREAM_SEEK_CUR = 1,
    STREAM_SEEK_END = 2,
};

enum STGTY {
    STGTY_STORAGE = 1,
    STGTY_STREAM = 2,
    STGTY_LOCKBYTES = 3,
    STGTY_PROPERTY = 4,
};

// With STATFLAG_NONAME, Stat leaves pwcsName unset, which spares the caller a string to free.
enum STATFLAG {
    STATFLAG_DEFAULT = 0,
    STATFLAG_NONAME = 1,
    STATFLAG_NOOPEN = 2,
};

enum STGC {
    STGC_DEFAULT = 0,
    STGC_OVERWRITE = 1,
    STGC_ONLYIFCURRENT = 2,
    STGC_DANGEROUSLYCOMMITMERELYTODISKCACHE = 4,
    STGC_CONSOLIDATE = 8,
};

enum LOCKTYPE {
    LOCK_WRITE = 1,
    LOCK_EXCLUSIVE = 2,
    LOCK_ONLYONCE = 4,
};

// The names worth zero cannot be tested with &; they hold when the competing bits are absent. The
// sharing modes are values of one field, not separate bits: STGM_SHARE_DENY_READ (0x30) contains
// the bit of STGM_SHARE_EXCLUSIVE (0x10), so mask with 0x70 and compare.
#define STGM_DIRECT 0x00000000L
#define STGM_TRANSACTED 0x00010000L
#define STGM_READ 0x00000000L
#define STGM_WRITE 0x00000001L
#define STGM_READWRITE 0x00000002L
#define STGM_SHARE_DENY_NONE 0x00000040L
#define STGM_SHARE_DENY_READ 0x00000030L
#define STGM_SHARE_DENY_WRITE 0x00000020L
#define STGM_SHARE_EXCLUSIVE 0x00000010L
#define STGM_CREATE 0x00001000L
#define STGM_FAILIFTHERE 0x00000000L

struct STATSTG {
    // Allocated by Stat in task memory; whoever called Stat frees it with CoTaskMemFree.
    LPOLESTR pwcsName;
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

struct ISequentialStream : public IUnknown {
    // A read that reaches the end may still succeed with fewer than cb bytes, so the loop
    // condition of a reader belongs on *pcbRead.
    STDMETHOD(Read)(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    STDMETHOD(Write)(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;

protected:
    ~ISequentialStream() = default;
};

struct IStream : public ISequentialStream {
    // dlibMove is signed, so the position can move backwards from the current place or the end. A
    // move of 0 from STREAM_SEEK_CUR just reports the position.
    STDMETHOD(Seek)(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) = 0;
    STDMETHOD(SetSize)(ULARGE_INTEGER libNewSize) = 0;
    STDMETHOD(CopyTo)(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) = 0;
    STDMETHOD(Commit)(DWORD grfCommitFlags) = 0;
    STDMETHOD(Revert)() = 0;
    STDMETHOD(LockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    STDMETHOD(UnlockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    STDMETHOD(Stat)(STATSTG* pstatstg, DWORD grfStatFlag) = 0;
    // The clone sees the same bytes but has a seek position of its own.
    STDMETHOD(Clone)(IStream** ppstm) = 0;

protected:
    ~IStream() = default;
};
typedef IStream* LPSTREAM;

// Persistence.
struct IPersist : public IUnknown {
    STDMETHOD(GetClassID)(CLSID* pClassID) = 0;

protected:
    ~IPersist() = default;
};

struct IPersistStream : public IPersist {
    // S_OK means changed and S_FALSE means unchanged. Both pass SUCCEEDED, so compare with S_OK.
    STDMETHOD(IsDirty)() = 0;
    STDMETHOD(Load)(IStream* pStm) = 0;
    STDMETHOD(Save)(IStream* pStm, BOOL fClearDirty) = 0;
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER* pcbSize) = 0;

protected:
    ~IPersistStream() = default;
};
typedef IPersistStream* LPPERSISTSTREAM;

// Monikers and bind contexts.
struct IMoniker;
struct IRunningObjectTable; // not provided: GetRunningObjectTable answers E_NOTIMPL

struct BIND_OPTS {
    // The caller sets this to the size of the struct before passing it, 16 for these four DWORDs,
    // so that the callee knows which fields exist.
    DWORD cbStruct;
    DWORD grfFlags;
    DWORD grfMode;
    DWORD dwTickCountDeadline;
};
typedef BIND_OPTS* LPBIND_OPTS;

struct IBindCtx : public IUnknown {
    STDMETHOD(RegisterObjectBound)(IUnknown* punk) = 0;
    STDMETHOD(RevokeObjectBound)(IUnknown* punk) = 0;
    STDMETHOD(ReleaseBoundObjects)() = 0;
    STDMETHOD(SetBindOptions)(BIND_OPTS* pbindopts) = 0;
    STDMETHOD(GetBindOptions)(BIND_OPTS* pbindopts) = 0;
    STDMETHOD(GetRunningObjectTable)(IRunningObjectTable** pprot) = 0;
    STDMETHOD(RegisterObjectParam)(LPOLESTR pszKey, IUnknown* punk) = 0;
    STDMETHOD(GetObjectParam)(LPOLESTR pszKey, IUnknown** ppunk) = 0;
    STDMETHOD(EnumObjectParam)(IEnumString** ppenum) = 0;
    STDMETHOD(RevokeObjectParam)(LPOLESTR pszKey) = 0;

protected:
    ~IBindCtx() = default;
};
typedef IBindCtx* LPBC;
typedef IBindCtx* LPBINDCTX;

struct IEnumMoniker : public IUnknown {
    // Fills up to celt monikers (each AddRef'd); S_FALSE when fewer remain.
    STDMETHOD(Next)(ULONG celt, IMoniker** rgelt, ULONG* pceltFetched) = 0;
    STDMETHOD(Skip)(ULONG celt) = 0;
    STDMETHOD(Reset)() = 0;
    STDMETHOD(Clone)(IEnumMoniker** ppenum) = 0;

protected:
    ~IEnumMoniker() = default;
};
typedef IEnumMoniker* LPENUMMONIKER;

// The numbers are part of the interface, since IsSystemMoniker hands them out as a plain DWORD.
// They skip 6, so keep the explicit values.
enum MKSYS {
    MKSYS_NONE = 0,
    MKSYS_GENERICCOMPOSITE = 1,
    MKSYS_FILEMONIKER = 2,
    MKSYS_ANTIMONIKER = 3,
    MKSYS_ITEMMONIKER = 4,
    MKSYS_POINTERMONIKER = 5,
    MKSYS_CLASSMONIKER = 7,
};

struct IMoniker : public IPersistStream {
    // pmkToLeft is the part of a composite that stands before this moniker, or null when it stands
    // alone; a moniker that only has meaning relative to another needs it to bind.
    STDMETHOD(BindToObject)(IBindCtx* pbc, IMoniker* pmkToLeft, REFIID riidResult, void** ppvResult) = 0;
    STDMETHOD(BindToStorage)(IBindCtx* pbc, IMoniker* pmkToLeft, REFIID riid, void** ppvObj) = 0;
    STDMETHOD(Reduce)(IBindCtx* pbc, DWORD dwReduceHowFar, IMoniker** ppmkToLeft, IMoniker** ppmkReduced) = 0;
    STDMETHOD(ComposeWith)(IMoniker* pmkRight, BOOL fOnlyIfNotGeneric, IMoniker** ppmkComposite) = 0;
    STDMETHOD(Enum)(BOOL fForward, IEnumMoniker** ppenumMoniker) = 0;
    // Answers S_OK or S_FALSE, both success codes. Monikers that compare equal must also give the
    // same Hash, or table lookups miss them.
    STDMETHOD(IsEqual)(IMoniker* pmkOtherMoniker) = 0;
    STDMETHOD(Hash)(DWORD* pdwHash) = 0;
    STDMETHOD(IsRunning)(IBindCtx* pbc, IMoniker* pmkToLeft, IMoniker* pmkNewlyRunning) = 0;
    STDMETHOD(GetTimeOfLastChange)(IBindCtx* pbc, IMoniker* pmkToLeft, FILETIME* pFileTime) = 0;
    STDMETHOD(Inverse)(IMoniker** ppmk) = 0;
    STDMETHOD(CommonPrefixWith)(IMoniker* pmkOther, IMoniker** ppmkPrefix) = 0;
    STDMETHOD(RelativePathTo)(IMoniker* pmkOther, IMoniker** ppmkRelPath) = 0;
    // The display name in CoTaskMemAlloc memory (free with CoTaskMemFree).
    STDMETHOD(GetDisplayName)(IBindCtx* pbc, IMoniker* pmkToLeft, LPOLESTR* ppszDisplayName) = 0;
    // pchEaten reports how many characters were consumed, so that the caller can go on parsing the
    // rest of the name from there.
    STDMETHOD(ParseDisplayName)(IBindCtx* pbc, IMoniker* pmkToLeft, LPOLESTR pszDisplayName, ULONG* pchEaten,
                                IMoniker** ppmkOut) = 0;
    STDMETHOD(IsSystemMoniker)(DWORD* pdwMksys) = 0;

protected:
    ~IMoniker() = default;
};
typedef IMoniker* LPMONIKER;
