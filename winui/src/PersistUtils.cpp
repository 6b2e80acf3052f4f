/*
 * Saves and loads objects in two formats: numbered values in an ini file, through
 * CRegistryPersistStorage, and a raw byte file written in one piece. The ini file is either chosen
 * by the user or found in the application directory, and the raw file is named by its path.
 * Loading goes through LoadOrRestore, which puts the old state back when the storage turns out
 * damaged. The text overload of Load handles both formats, because they store lengths differently.
 */
#include "zkwinui/PersistUtils.h"

#include <new>
#include <string>
#include <vector>

#include "plat/kernel.h"
#include "zkwinui/CrashGuard.h"
#include "zkwinui/DirectoryUtils.h"
#include "zkwinui/FilePrompter.h"
#include "zkwinui/RegistryPersistStorage.h"

namespace {

constexpr const char* kSettingsSection = "Settings";

// WriteFile may take fewer bytes than asked, so the loop goes on from where the last call stopped.
// A call that writes nothing counts as failure; otherwise the loop would not end.
bool WriteWhole(HANDLE file, const UCHAR* data, ULONG size)
{
    ULONG done = 0;
    while (done < size) {
        DWORD written = 0;
        if (!WriteFile(file, data + done, size - done, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

// Reading 0 bytes means the file ended before size bytes arrived, and that is a failure. A size of
// 0 succeeds without a read.
bool ReadWhole(HANDLE file, UCHAR* data, ULONG size)
{
    ULONG done = 0;
    while (done < size) {
        DWORD read = 0;
        if (!ReadFile(file, data + done, size - done, &read, nullptr) || read == 0)
            return false;
        done += read;
    }
    return true;
}

// Loads the object; when the storage proves damaged, the object gets back
// the state it had before, so a bad file loses nothing already there.
bool LoadOrRestore(CPersistObject& object, CPersistStorage& storage)
{
    CPersistStorage backup;
    // The copy has to be taken before the load, which overwrites the object value by value and may
    // find the damage only halfway through.
    object.Save(backup);
    object.Load(storage);
    if (!storage.IsDamaged())
        return true;
    backup.ResetLoad(true);
    object.Load(backup);
    return false;
}

// A prompter with the one settings filter.
void AddSettingsFilter(CFilePrompter& prompter, const char* extension, const char* description)
{
    // Extension "abc" with description "Settings " gives the pattern "*.abc" and the text
    // "Settings (*.abc)".
    const std::string pattern = std::string("*.") + (extension ? extension : "");
    const std::string text = std::string(description ? description : "") + "(" + pattern + ")";
    prompter.AddFilter(pattern.c_str(), text.c_str());
}

} // namespace

bool UPersistStorage::Save(CPersistObject& object, CPersistStorage& storage)
{
    // The storage belongs to the caller, who also has to finish it and ask it about failed writes.
    object.Save(storage);
    return true;
}

bool UPersistStorage::Load(CPersistObject& object, CPersistStorage& storage)
{
    return LoadOrRestore(object, storage);
}

bool UPersistStorage::PromptSave(CPersistObject& object, const char* extension, const char* description)
{
    CFilePrompter prompter(nullptr);
    AddSettingsFilter(prompter, extension, description);
    if (!prompter.PromptSaveAs())
        return false;
    CString chosenExtension;
    const CString path = prompter.GetFile(0, chosenExtension);
    CRegistryPersistStorage storage(kSettingsSection, path);
    object.Save(storage);
    // Called here rather than left to the destructor, because only the return value tells whether
    // a write failed.
    return storage.Finish();
}

bool UPersistStorage::PromptLoad(CPersistObject& object, const char* extension, const char* description)
{
    CFilePrompter prompter(nullptr);
    AddSettingsFilter(prompter, extension, description);
    if (!prompter.PromptOpen(false))
        return false;
    CString chosenExtension;
    const CString path = prompter.GetFile(0, chosenExtension);
    // A file without settings is neither read nor written: the counter does
    // not move, so the storage leaves "Has Data" alone.
    CRegistryPersistStorage storage(kSettingsSection, path);
    if (!storage.HasData())
        return false;
    return LoadOrRestore(object, storage);
}

bool UPersistStorage::DefaultSave(CPersistObject& object, const char* fileName)
{
    const CString path = UDirectoryUtils::GetAppDirectory() + (fileName ? fileName : "");
    CRegistryPersistStorage storage(kSettingsSection, path);
    object.Save(storage);
    return storage.Finish();
}

bool UPersistStorage::DefaultLoad(CPersistObject& object, const char* fileName)
{
    // Stays alive until the function returns, so its lifetime spans the whole load.
    StCrashGuard guard;
    if (StCrashGuard::CrashedLastTime())
        return false;
    const CString path = UDirectoryUtils::GetAppDirectory() + (fileName ? fileName : "");
    CRegistryPersistStorage storage(kSettingsSection, path);
    if (!storage.HasData())
        return false;
    return LoadOrRestore(object, storage);
}

void UPersistUtils::Load(CPersistStorage& storage, CString& text)
{
    ULONG length = 0;
    storage.Load(length);
    if (dynamic_cast<CRegistryPersistStorage*>(&storage)) {
        // The length (strlen) on one value, the text on the next.
        if (length == 0)
            length = 1;
        if (length > kMaxTextLength)
            length = kMaxTextLength;
        std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
        // Read even for an empty text, because saving one uses two numbered values and the counter
        // must pass both. The capacity includes the NUL: length 5 copies at most 5 characters.
        storage.Load(buffer.data(), length + 1);
        text = buffer.data();
        return;
    }
    // The stream holds strlen + 1 and the bytes with their NUL.
    text.Empty();
    if (length == 0)
        return;
    // Checked before the buffer is allocated, so a corrupt length cannot ask for more than the
    // stream holds.
    if (length > storage.GetLoadRemaining()) {
        storage.SetDamaged();
        return;
    }
    const ULONG kept = length < kMaxTextLength ? length : kMaxTextLength;
    std::vector<char> buffer(static_cast<size_t>(kept) + 1, '\0');
    storage.Load(reinterpret_cast<UCHAR*>(buffer.data()), kept);
    UCHAR scratch[256];
    // Bytes beyond the limit are read and dropped, so that the next load starts at the right
    // place. With 600 bytes too many, the steps are 256, 256 and 88.
    for (ULONG left = length - kept; left > 0;) {
        const ULONG step = left < sizeof(scratch) ? left : static_cast<ULONG>(sizeof(scratch));
        storage.Load(scratch, step);
        left -= step;
    }
    buffer[kept] = '\0';
    text = buffer.data();
}

bool UPersistUtils::Save(const char* path, CPersistObject& object)
{
    if (!path || !*path)
        return false;
    CPersistStorage storage;
    object.Save(storage);
    if (storage.IsDamaged())
        return false;
    ULONG size = 0;
    const UCHAR* data = storage.GetData(size);

    // Written beside the target and renamed over it at the end, so a failure on the way leaves the
    // old file as it was.
    const std::string temporary = std::string(path) + ".new";
    HANDLE file = CreateFile(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // On the disk before the rename, so that the new name never shows an empty file.
    const bool written = WriteWhole(file, data, size) && FlushFileBuffers(file) != FALSE;
    // The file was opened without sharing, so the handle must be closed before the rename or the
    // delete can work.
    const bool closed = CloseHandle(file) != FALSE;
    if (!written || !closed || !MoveFileEx(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING)) {
        DeleteFile(temporary.c_str());
        return false;
    }
    return true;
}

bool UPersistUtils::Load(const char* path, CPersistObject& object)
{
    if (!path)
        return false;
    HANDLE file = CreateFile(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    // INVALID_FILE_SIZE can also be the low half of a real size, so GetLastError decides. A high
    // half other than 0 means 4 GB or more.
    if ((size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) || high != 0 || size > kMaxFileSize) {
        CloseHandle(file);
        return false;
    }
    UCHAR* buffer = new (std::nothrow) UCHAR[size ? size : 1];
    if (!buffer) {
        CloseHandle(file);
        return false;
    }
    const bool read = ReadWhole(file, buffer, size);
    CloseHandle(file);
    if (!read) {
        delete[] buffer;
        return false;
    }
    CPersistStorage storage;
    storage.SetData(buffer, size);
    delete[] buffer;
    return LoadOrRestore(object, storage);
}
