// The profile objects of the built-in "wmvcore.dll".
#pragma once

#include "wm/ProfileData.h"

#include "plat/codecs/wmsdk.h"

namespace platcodecs {

// Our profiles answer this private interface with their data.
DEFINE_GUID(IID_IPlatWmProfileData, 0x6001c22f, 0xd4cd, 0x4489, 0x9d, 0xb7, 0xa3, 0x38, 0x1d, 0x43, 0x69, 0xc1);

struct IPlatWmProfileData : public IUnknown {
    virtual const ProfileData& Data() = 0;

protected:
    ~IPlatWmProfileData() = default;
};

// A new profile object over data (null when memory runs out).
IWMProfile* NewProfile(const ProfileData& data);

} // namespace platcodecs
