// IPassTime: the progress interface that the system's multiplexers, file
// writers and untimed renderers answer.
#pragma once

#include "plat/com.h"

DEFINE_GUID(IID_IPassTime, 0x5c814437, 0x90b8, 0x4b9f, 0xbb, 0xd1, 0xfa, 0xb2, 0xba, 0xd1, 0x1c, 0x38);

struct IPassTime : public IUnknown {
    // The later of the start and stop stamps of the last time-stamped
    // sample, in seconds; 0 before any such sample.
    virtual HRESULT STDMETHODCALLTYPE GetPassTime(double* seconds) = 0;

protected:
    ~IPassTime() = default;
};
