/*
 * Keeps one shared list of source filters and picks a filter for a given file from it.
 * Registration appends entries that carry an extension, a masked byte pattern or both; lookup
 * walks the list in registration order, so of two entries that match in the same way the earlier
 * one wins. One mutex guards the list during each append, removal and search.
 */
#include "SourceTable.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "../WideText.h"

using namespace platdshow;

namespace {

struct SourceEntry {
    CLSID clsid;
    std::string extension; // lower case, with the dot; empty: none
    LONG offset;
    std::vector<BYTE> bytes;
    std::vector<BYTE> mask;
};

std::mutex gMutex;
std::vector<SourceEntry> gEntries;

std::string Lower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

// The dot must come after the last slash: "a.b/clip" gives an empty string, "dir/Clip.AVI" gives
// ".avi".
std::string ExtensionOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    return Lower(path.substr(dot));
}

} // namespace

HRESULT PlatRegisterSourceFilter(REFCLSID clsid, LPCWSTR extension, LONG offset, const BYTE* bytes, const BYTE* mask,
                                 ULONG cb)
{
    // An entry needs a way to match: an extension or a non-empty pattern.
    if (extension == nullptr && (bytes == nullptr || cb == 0))
        return E_INVALIDARG;
    if (offset < 0 || cb > 4096)
        return E_INVALIDARG;
    SourceEntry entry;
    entry.clsid = clsid;
    // Only the case changes, so the caller must supply the dot: "avi" would never equal a result
    // of ExtensionOf.
    if (extension != nullptr)
        entry.extension = Lower(WideToUtf8(extension));
    entry.offset = offset;
    if (bytes != nullptr) {
        entry.bytes.assign(bytes, bytes + cb);
        // Without a mask, all bits of the pattern count.
        entry.mask = mask != nullptr ? std::vector<BYTE>(mask, mask + cb) : std::vector<BYTE>(cb, 0xFF);
    }
    std::lock_guard<std::mutex> lock(gMutex);
    gEntries.push_back(std::move(entry));
    return S_OK;
}

HRESULT PlatUnregisterSourceFilter(REFCLSID clsid)
{
    std::lock_guard<std::mutex> lock(gMutex);
    size_t before = gEntries.size();
    // Registering does not look for duplicates, so one class may own several entries; they all go
    // at once.
    std::erase_if(gEntries, [&](const SourceEntry& e) { return e.clsid == clsid; });
    return gEntries.size() != before ? S_OK : S_FALSE;
}

HRESULT PlatFindSourceFilter(LPCWSTR path, CLSID* pClsid)
{
    const std::string file = WideToUtf8(path);
    // The file is opened before any lookup, so an unreadable file fails even when its extension is
    // registered.
    FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr)
        return VFW_E_NOT_FOUND;
    std::vector<BYTE> head(8192);
    size_t got = std::fread(head.data(), 1, head.size(), f);
    std::fclose(f);
    // Cut to what was read, so the bounds test below works on real file bytes.
    head.resize(got);

    std::lock_guard<std::mutex> lock(gMutex);
    const std::string extension = ExtensionOf(file);
    if (!extension.empty()) {
        for (const SourceEntry& e : gEntries) {
            if (e.extension == extension) {
                *pClsid = e.clsid;
                return S_OK;
            }
        }
    }
    for (const SourceEntry& e : gEntries) {
        // A pattern of 8 bytes at offset 4 needs 12 bytes of head; a shorter file skips the entry.
        if (e.bytes.empty() || size_t(e.offset) + e.bytes.size() > head.size())
            continue;
        bool match = true;
        // Both sides are masked: with mask 0xF0, file byte 0x4A matches pattern byte 0x47, as both
        // give 0x40.
        for (size_t i = 0; i < e.bytes.size() && match; ++i)
            match = (head[size_t(e.offset) + i] & e.mask[i]) == (e.bytes[i] & e.mask[i]);
        if (match) {
            *pClsid = e.clsid;
            return S_OK;
        }
    }
    return VFW_E_UNKNOWN_FILE_TYPE;
}
