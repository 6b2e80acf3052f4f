/*
 * Owns one event handle, created unsignalled and closed with the object.
 */
#include "plat/streams/AMEvent.h"

CAMEvent::CAMEvent(BOOL fManualReset, HRESULT* phr) : m_hEvent(CreateEvent(nullptr, fManualReset, FALSE, nullptr))
{
    // A failure already stored in *phr is kept.
    if (m_hEvent == nullptr && phr != nullptr && SUCCEEDED(*phr))
        *phr = E_OUTOFMEMORY;
}

CAMEvent::~CAMEvent()
{
    if (m_hEvent != nullptr)
        CloseHandle(m_hEvent);
}
