/*
 * Counts nested COM initialisations per thread and remembers which apartment model the first one
 * chose.
 */
#include "plat/com/init.h"

namespace {

struct ThreadApartment {
    unsigned long count = 0;
    bool multithreaded = false;
};

thread_local ThreadApartment tApartment;

constexpr DWORD kKnownFlags = COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE | COINIT_SPEED_OVER_MEMORY;

} // namespace

HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit)
{
    if (pvReserved || (dwCoInit & ~kKnownFlags))
        return E_INVALIDARG;
    // Multithreaded is the absence of the apartment flag, so flags of 0 select it.
    bool multithreaded = (dwCoInit & COINIT_APARTMENTTHREADED) == 0;
    if (tApartment.count > 0) {
        // A mismatch leaves the count alone, so a failed call must not be paired with
        // CoUninitialize.
        if (tApartment.multithreaded != multithreaded)
            return RPC_E_CHANGED_MODE;
        ++tApartment.count;
        return S_FALSE;
    }
    tApartment.multithreaded = multithreaded;
    tApartment.count = 1;
    return S_OK;
}

HRESULT CoInitialize(LPVOID pvReserved)
{
    return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize()
{
    if (tApartment.count > 0)
        --tApartment.count;
}
