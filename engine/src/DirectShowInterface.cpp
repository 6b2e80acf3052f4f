#include "zkengine/DirectShowInterface.h"

// The class library first: its ASSERT stands over the base classes' one.
#include "zkwinui/ShellUtils.h"
#include "zkwinui/WebAddresses.h"
#include "plat/user.h"
#include "zkengine/DirectShowUtils.h"

bool UDirectShowInterface::CheckValidVersion(bool needsWmf)
{
    if (UDirectShowUtils::GetDXVersion() < 0x800) {
        MessageBox(nullptr,
                   "This software requires DirectX 8.0 and above to run. Please install the latest version of "
                   "DirectX.",
                   nullptr, MB_OK);
        UShellUtils::Open(UWebAddresses::GetDxDownloadAddress());
        return false;
    }
    if (needsWmf && UDirectShowUtils::GetWMFVersion() < 0x900) {
        MessageBox(nullptr,
                   "This software requires Windows Media Format 9.0 and above to run. Please install the latest "
                   "version of WMF.",
                   nullptr, MB_OK);
        UShellUtils::Open(UWebAddresses::GetWmfDownloadAddress());
        return false;
    }
    return true;
}
