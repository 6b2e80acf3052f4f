// A re-entrant lock and its scope guard.
#pragma once

#include "plat/streams/Unknown.h"

class PLATDSHOW_API CCritSec {
public:
    CCritSec();
    CCritSec(const CCritSec&) = delete;
    CCritSec& operator=(const CCritSec&) = delete;
    ~CCritSec();

    void Lock();
    void Unlock();
    // Whether the calling thread holds the lock.
    BOOL IsLockedByMe();

private:
    CRITICAL_SECTION m_CritSec;
};

PLATDSHOW_API BOOL CritCheckIn(CCritSec* pcCrit);
PLATDSHOW_API BOOL CritCheckOut(CCritSec* pcCrit);

class CAutoLock {
public:
    explicit CAutoLock(CCritSec* plock) : m_pLock(plock) { m_pLock->Lock(); }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;
    ~CAutoLock() { m_pLock->Unlock(); }

private:
    CCritSec* m_pLock;
};
