/*
 * Turns a product id into its registry, short or full name through one constant table. The lookups
 * share FindProduct, which falls back to a default entry, so an unlisted id still gets usable
 * names.
 */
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

CString UApplicationUtils::GetRegistryName(ULONG id)
{
    return FindProduct(id).registryName;
}

CString UApplicationUtils::GetShortApplicationName(ULONG id)
{
    return FindProduct(id).shortName;
}

CString UApplicationUtils::GetApplicationName(ULONG id)
{
    return FindProduct(id).fullName;
}

CString UApplicationUtils::GetApplicationNameWithVersion(ULONG id)
{
    char path[kModuleNameSize] = {};
    const DWORD length = GetModuleFileName(nullptr, path, kModuleNameSize);
    // A returned length equal to the buffer size means the path was cut; it is emptied so that no
    // version is read from a wrong file name.
    if (length >= kModuleNameSize)
        path[0] = '\0';
    const CVersion version(path);
    const char* text = version.GetSimpleVersionText();
    // The text may be null, which CString concatenation is spared here; the result then ends in
    // the blank.
    return GetApplicationName(id) + " " + (text ? text : "");
}
