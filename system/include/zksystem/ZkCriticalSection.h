#pragma once

#include "zksystem/ZkSystemExport.h"

#include "plat/kernel.h"

// A re-entrant critical section: the thread that holds it may take it again.
class ZKSYSTEM_API CZkCriticalSection {
public:
    CZkCriticalSection();
    virtual ~CZkCriticalSection();

    // Enter and leave; each answers 1.
    int Lock();
    int Unlock();

private:
    CZkCriticalSection(const CZkCriticalSection&) = delete;
    CZkCriticalSection& operator=(const CZkCriticalSection&) = delete;

    CRITICAL_SECTION mSection;
};

// Holds a critical section for its lifetime.
class ZKSYSTEM_API CZkSingleLock {
public:
    explicit CZkSingleLock(CZkCriticalSection& section);
    virtual ~CZkSingleLock();

private:
    CZkSingleLock(const CZkSingleLock&) = delete;
    CZkSingleLock& operator=(const CZkSingleLock&) = delete;

    CZkCriticalSection* mSection;
};
