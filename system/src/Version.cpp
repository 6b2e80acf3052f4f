#include "zksystem/Version.h"

#include "zkbase/StringBuffer.h"

#include "plat/kernel.h"

#include <cstdio>
#include <memory>
#include <new>

namespace {

// A version record is small; a larger size read from a file is refused
// before it sizes a buffer.
const DWORD kMaxVersionRecord = 1 << 20;
const DWORD kFixedInfoSignature = 0xFEEF04BD;

} // namespace

CVersion::CVersion(const char* path) : mMajor(0), mMinor(0), mBuild(0), mRevision(0)
{
    if (path == nullptr)
        return;
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeA(path, &ignored);
    // Size 0 means that no version information could be found for the path.
    if (size == 0 || size > kMaxVersionRecord)
        return;
    std::unique_ptr<BYTE[]> record(new (std::nothrow) BYTE[size]);
    if (!record || !::GetFileVersionInfoA(path, 0, size, record.get()))
        return;
    LPVOID root = nullptr;
    UINT rootSize = 0;
    // The root block is returned as a pointer into record, so it is valid only while record lives.
    // Its length is checked before the structure is read.
    if (!::VerQueryValueA(record.get(), "\\", &root, &rootSize) || root == nullptr ||
        rootSize < sizeof(VS_FIXEDFILEINFO))
        return;
    const VS_FIXEDFILEINFO* info = static_cast<const VS_FIXEDFILEINFO*>(root);
    if (info->dwSignature != kFixedInfoSignature)
        return;
    // Each DWORD packs two parts, the higher-ranking one in the upper half: 0x00020005 gives major
    // 2 and minor 5.
    mMajor = static_cast<USHORT>(info->dwFileVersionMS >> 16);
    mMinor = static_cast<USHORT>(info->dwFileVersionMS & 0xFFFF);
    mBuild = static_cast<USHORT>(info->dwFileVersionLS >> 16);
    mRevision = static_cast<USHORT>(info->dwFileVersionLS & 0xFFFF);
}

CVersion::~CVersion() {}

char* CVersion::GetVersionText() const
{
    // Four numbers of at most 65535 and three dots need 23 characters, well within 128.
    char* text = UStringBuffer::Reserve(128);
    std::snprintf(text, 128, "%d.%d.%d.%d", mMajor, mMinor, mBuild, mRevision);
    return text;
}

char* CVersion::GetSimpleVersionText() const
{
    char* text = UStringBuffer::Reserve(128);
    std::snprintf(text, 128, "%d.%d.%d", mMajor, mMinor, mBuild);
    return text;
}
