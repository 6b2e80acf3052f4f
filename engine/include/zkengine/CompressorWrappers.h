// The audio compressor the user chose by its friendly name, found in the
// system's audio compressor category.
#pragma once

#include "zkengine/FilterWrappers.h"

// "Audio In" of any type, "Audio Out" audio. A second Create on a bound
// wrapper keeps its compressor.
class ZKENGINE_API CAudioCompressorFilter : public CAudioTransformFilterWrapper {
public:
    CAudioCompressorFilter(CDirectShowGraph* graph, const char* name);
    bool Create() override;

    void SetFriendlyName(const char* name) { mFriendlyName = name ? name : ""; }
    // The moniker's display name, for two compressors of one friendly name.
    void SetDisplayName(const char* name) { mDisplayName = name ? name : ""; }
    const CString& GetFriendlyName() const { return mFriendlyName; }

protected:
    CString mFriendlyName;
    CString mDisplayName;
};

// Binds the first moniker of the category whose "FriendlyName" equals the
// name exactly and, when displayName is not empty, whose display name
// equals it; null when none.
ZKENGINE_API IBaseFilter* BindCompressorByName(REFCLSID category, const char* friendlyName, const char* displayName);
