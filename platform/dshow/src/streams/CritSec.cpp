/*
 * Wraps a Windows critical section as a lock that its owning thread may take again.
 */
#include "plat/streams/CritSec.h"

CCritSec::CCritSec() { InitializeCriticalSection(&m_CritSec); }

CCritSec::~CCritSec() { DeleteCriticalSection(&m_CritSec); }

void CCritSec::Lock() { EnterCriticalSection(&m_CritSec); }

void CCritSec::Unlock() { LeaveCriticalSection(&m_CritSec); }

BOOL CCritSec::IsLockedByMe()
{
    return m_CritSec.RecursionCount > 0 && m_CritSec.OwningThread == GetCurrentThreadId();
}

BOOL CritCheckIn(CCritSec* pcCrit) { return pcCrit->IsLockedByMe(); }

// Also true while another thread holds the lock.
BOOL CritCheckOut(CCritSec* pcCrit) { return !pcCrit->IsLockedByMe(); }
