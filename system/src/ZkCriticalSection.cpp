/*
 * Wraps a Windows critical section, with a guard that holds it from construction to destruction. A
 * thread may lock it again while holding it, but each Lock needs its own Unlock. The section must
 * outlive its guards.
 */
#include "zksystem/ZkCriticalSection.h"

CZkCriticalSection::CZkCriticalSection()
{
    ::InitializeCriticalSection(&mSection);
}

CZkCriticalSection::~CZkCriticalSection()
{
    ::DeleteCriticalSection(&mSection);
}

int CZkCriticalSection::Lock()
{
    ::EnterCriticalSection(&mSection);
    return 1;
}

int CZkCriticalSection::Unlock()
{
    ::LeaveCriticalSection(&mSection);
    return 1;
}

CZkSingleLock::CZkSingleLock(CZkCriticalSection& section) : mSection(&section)
{
    mSection->Lock();
}

CZkSingleLock::~CZkSingleLock()
{
    mSection->Unlock();
}
