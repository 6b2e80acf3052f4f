#include "zkwinui/ApplicationUtils.h"

#include "plat/kernel.h"
#include "zksystem/Version.h"

namespace {

struct SProductNames
{
    ULONG id;
    const char* registryName;
    const char* shortName;
    const char* fullName;
};

// The products of the system. An id that is not listed gets kDefaultProduct.
constexpr SProductNames kProducts[] = {
    {49853, "Tavolen", "Tavolen", "Zelkora Tavolen"},
};

constexpr DWORD kModuleNameSize = 260;

constexpr SProductNames kDefaultProduct = {0, "Application", "Application", "Zelkora Application"};

const SProductNames& FindProduct(ULONG id)
{
    for (const SProductNames& product : kProducts) {
        if (product.id == id)
            return product;
    }
    return kDefaultProduct;
}

} // namespace

std::string UApplicationUtils::GetRegistryName(ULONG id)
{
    return FindProduct(id).registryName;
}

std::string UApplicationUtils::GetShortApplicationName(ULONG id)
{
    return FindProduct(id).shortName;
}

std::string UApplicationUtils::GetApplicationName(ULONG id)
{
    return FindProduct(id).fullName;
}

std::string UApplicationUtils::GetApplicationNameWithVersion(ULONG id)
{
    char path[kModuleNameSize] = {};
    const DWORD length = GetModuleFileName(nullptr, path, kModuleNameSize);
    if (length >= kModuleNameSize)
        path[0] = '\0';
    const CVersion version(path);
    const char* text = version.GetSimpleVersionText();
    return GetApplicationName(id) + " " + (text ? text : "");
}
