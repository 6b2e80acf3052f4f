/*
 * Holds a path and loads the module behind it when LoadLibraryA is called. Load only stores the
 * path, and Free unloads the module and permits another attempt.
 */
#include "zksystem/Library.h"

#include "zkbase/StringBuffer.h"

#include <cstring>

namespace {

void CopyPath(char (&to)[260], const char* from)
{
    to[0] = '\0';
    if (from == nullptr)
        return;
    size_t length = strnlen(from, sizeof(to) - 1);
    std::memcpy(to, from, length);
    to[length] = '\0';
}

} // namespace

CLibrary::CLibrary() : mModule(nullptr), mTried(false)
{
    mPath[0] = '\0';
}

CLibrary::CLibrary(const char* path) : CLibrary()
{
    Load(path);
}

CLibrary::CLibrary(const CLibrary& other) : CLibrary()
{
    // Only the path is copied: each object frees its own module, and a shared handle would be
    // released twice.
    CopyPath(mPath, other.mPath);
}

CLibrary& CLibrary::operator=(const CLibrary& other)
{
    if (this != &other) {
        Free();
        CopyPath(mPath, other.mPath);
    }
    return *this;
}

CLibrary::~CLibrary()
{
    Free();
}

void CLibrary::Free()
{
    if (mModule != nullptr)
        ::FreeLibrary(mModule);
    mModule = nullptr;
    mTried = false;
}

void CLibrary::Load(const char* path)
{
    CopyPath(mPath, path);
}

bool CLibrary::LoadLibraryA()
{
    if (mModule == nullptr && !mTried) {
        // Remembers a failed attempt too, so later calls return false without searching again
        // until Free is called.
        mTried = true;
        HMODULE module = ::LoadLibraryA(mPath);
        // Handle values up to 32 are error codes.
        if (reinterpret_cast<UINT_PTR>(module) > 32)
            mModule = module;
    }
    return mModule != nullptr;
}

char* CLibrary::GetFilePath() const
{
    return UStringBuffer::Text(mPath);
}
