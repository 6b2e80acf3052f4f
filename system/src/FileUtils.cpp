/*
 * Splits and builds path texts, and reads, writes, deletes and tests files. The text functions
 * work with offsets, where the name starts and where its extension starts, and hand their result
 * to UStringBuffer. ReadFile and WriteFile handle a file as a whole: either the complete content
 * passes or the call fails. GetNonExistingFileName combines the numbering with the existence test.
 * Null texts are treated as empty by the path functions.
 */
#include "zksystem/FileUtils.h"

#include "zkbase/Handle.h"
#include "zkbase/StringBuffer.h"

#include "plat/kernel.h"

#include <cstdio>
#include <cstring>

namespace {

const size_t kNamePiece = 260;

const char* Safe(const char* text)
{
    return text != nullptr ? text : "";
}

// Where the last path component starts.
size_t NameStart(const char* path)
{
    // Only '/' separates components here; a backslash counts as part of the name.
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? static_cast<size_t>(slash - path) + 1 : 0;
}

// Where the extension's '.' stands; the length of the text when there is
// no extension.
size_t ExtensionStart(const char* path)
{
    const size_t length = std::strlen(path);
    // The search begins at the name, so a dot in a directory is not taken for an extension:
    // "/a.b/c" yields its full length, 6.
    const char* dot = std::strrchr(path + NameStart(path), '.');
    return dot != nullptr ? static_cast<size_t>(dot - path) : length;
}

char* Piece(const char* text, size_t length)
{
    return UStringBuffer::Text(text, static_cast<UINT>(length));
}

// `first` (its first `firstLength` bytes), then `second` and `third`, in
// a 260-byte piece; the empty text when the result would not fit.
char* Join260(const char* first, size_t firstLength, const char* second, const char* third)
{
    const size_t total = firstLength + std::strlen(second) + std::strlen(third);
    // One byte is kept for the terminator: 259 characters fit, 260 do not.
    if (total >= kNamePiece)
        return UStringBuffer::Text("");
    char* out = UStringBuffer::Reserve(kNamePiece);
    // The first part is copied by length because it usually goes on beyond firstLength.
    std::memcpy(out, first, firstLength);
    std::snprintf(out + firstLength, kNamePiece - firstLength, "%s%s", second, third);
    return out;
}

} // namespace

char* UFileUtils::GetFileExtension(const char* path)
{
    path = Safe(path);
    const size_t dot = ExtensionStart(path);
    // Without an extension the offset points at the terminator, so the test fails and the result
    // is empty.
    return UStringBuffer::Text(path[dot] == '.' ? path + dot + 1 : "");
}

char* UFileUtils::GetFileNameOnly(const char* path)
{
    path = Safe(path);
    return UStringBuffer::Text(path + NameStart(path));
}

char* UFileUtils::GetFileNameWithoutExtension(const char* path)
{
    path = Safe(path);
    const size_t start = NameStart(path);
    return Piece(path + start, ExtensionStart(path) - start);
}

char* UFileUtils::GetPathOnly(const char* path)
{
    path = Safe(path);
    const size_t start = NameStart(path);
    // A text without '/' comes back whole; otherwise the slash is dropped too, so "/tmp/a" gives
    // "/tmp" and "/a" gives the empty text.
    if (start == 0)
        return UStringBuffer::Text(path);
    return Piece(path, start - 1);
}

char* UFileUtils::ReplaceExtension(const char* path, const char* extension)
{
    path = Safe(path);
    extension = Safe(extension);
    if (path[0] == '\0')
        return UStringBuffer::Text("");
    // The dot may be given or left out: "bak" and ".bak" both turn "a.txt" into "a.bak". An empty
    // extension removes the old one.
    const char* dot = extension[0] == '\0' || extension[0] == '.' ? "" : ".";
    return Join260(path, ExtensionStart(path), dot, extension);
}

void UFileUtils::DeleteFileA(const char* path)
{
    if (path != nullptr)
        ::DeleteFileA(path);
}

bool UFileUtils::FileExist(const char* path)
{
    if (path == nullptr)
        return false;
    if (::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
        return true;
    const DWORD error = ::GetLastError();
    // Other errors, such as denied access, count as existing, so GetNonExistingFileName does not
    // offer a name that may be taken.
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

bool UFileUtils::ReadFile(const char* path, CHandle& data)
{
    data.Clean();
    if (path == nullptr)
        return false;
    HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD high = 0;
    const DWORD size = ::GetFileSize(file, &high);
    // INVALID_FILE_SIZE can also be a real low half, so the last error decides. Sizes of 4 GB and
    // more are refused.
    bool ok = !(size == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR) && high == 0 &&
              data.Allocate(size, false);
    DWORD done = 0;
    while (ok && done < size) {
        DWORD read = 0;
        // A read may deliver less than asked, hence the loop; zero bytes before the end means the
        // file became shorter, which is a failure.
        if (!::ReadFile(file, data.GetPtr(done), size - done, &read, nullptr) || read == 0)
            ok = false;
        done += read;
    }
    ::CloseHandle(file);
    if (!ok)
        data.Clean();
    return ok;
}

bool UFileUtils::WriteFile(const char* path, UCHAR* data, ULONG len)
{
    if (path == nullptr || path[0] == '\0' || (data == nullptr && len > 0))
        return false;
    char temporary[4096];
    // The temporary file lies beside the target, which keeps the rename within one directory.
    // Paths above 4088 characters leave no room for the suffix and fail.
    const int written = std::snprintf(temporary, sizeof(temporary), "%s.zk-new", path);
    if (written < 0 || static_cast<size_t>(written) >= sizeof(temporary))
        return false;
    HANDLE file = ::CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    ULONG done = 0;
    while (ok && done < len) {
        DWORD put = 0;
        if (!::WriteFile(file, data + done, len - done, &put, nullptr) || put == 0)
            ok = false;
        done += put;
    }
    // The data is flushed before the rename, so the final name does not point at content that is
    // still unwritten.
    if (ok && !::FlushFileBuffers(file))
        ok = false;
    // The file was opened without sharing and must be closed before it can be renamed.
    if (!::CloseHandle(file))
        ok = false;
    // The rename replaces the old file in one step.
    if (ok && !::MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING))
        ok = false;
    // Whatever step failed, the file at the target path keeps its old content.
    if (!ok)
        ::DeleteFileA(temporary);
    return ok;
}

char* UFileUtils::GetNumberedFileName(const char* path, ULONG n)
{
    path = Safe(path);
    if (n == 0)
        return UStringBuffer::Text(path);
    const size_t dot = ExtensionStart(path);
    char number[16];
    // Numbering starts at 2, as the plain name is the first: "a.txt" with n = 1 becomes "a 2.txt".
    std::snprintf(number, sizeof(number), " %lu", static_cast<unsigned long>(n) + 1);
    return Join260(path, dot, number, path + dot);
}

char* UFileUtils::GetNonExistingFileName(const char* path)
{
    for (ULONG n = 0; n < 60000; ++n) {
        char* name = GetNumberedFileName(path, n);
        // An empty name means that the path is empty or the number no longer fits; higher numbers
        // would not help.
        if (name[0] == '\0')
            return name;
        if (!FileExist(name))
            return name;
    }
    char* last = GetNumberedFileName(path, 99999);
    if (last[0] == '\0' || FileExist(last))
        return UStringBuffer::Text("");
    return last;
}
