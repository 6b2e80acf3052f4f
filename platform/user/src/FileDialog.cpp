// GetOpenFileName and GetSaveFileName: the record's checks, the answer
// written back, and the test hook. The dialog itself is FileDialogWindow.cpp.
#include "controls/ControlsInternal.h"
#include "FileDialogInternal.h"

#include <atomic>
#include <cstring>

namespace platfd {
namespace {

// Checks the caller's record, passes it to an installed hook or to the dialog, and puts the chosen
// names in the caller's buffer. Both exported calls go through Run, which clears the error first,
// so a code read later belongs to the last call on that thread. The dialog builds on the same path
// and pattern helpers and ends in WriteAnswer. SetOffsets runs after lpstrFile is filled, since it
// works only from the buffer's contents.
thread_local DWORD tError = 0;
// One hook serves the whole process, while tError is per thread. It is atomic because one thread
// may swap it while another is inside Run.
std::atomic<PLATFILEDIALOGHOOK> gHook{nullptr};

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

// Blank pieces are dropped, so "*.wav; ;*.wave" gives "*.wav" and "*.wave". The last piece has no
// ';' after it: its end becomes the string's size, and start then passes the size and stops the
// loop.
std::vector<std::string> SplitPatterns(const std::string& patterns)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos)
            end = patterns.size();
        std::string p = Trim(patterns.substr(start, end - start));
        if (!p.empty())
            out.push_back(p);
        start = end + 1;
    }
    return out;
}

// Copies at most `room` - 1 bytes of `text` and a NUL, never splitting a
// UTF-8 character.
void CopyCut(char* out, size_t room, const std::string& text)
{
    if (!out || room == 0)
        return;
    size_t n = text.size() < room - 1 ? text.size() : room - 1;
    // text[n] is the first byte left out. If it is a continuation byte, the cut falls inside a
    // character and moves back to its lead byte: "aé" is 3 bytes, and with room 3 n goes from 2 to
    // 1, leaving "a".
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

} // namespace

void SetError(DWORD error)
{
    tError = error;
}

bool GlobMatch(const char* p, const char* s)
{
    // Only the latest '*' is remembered. On a mismatch it takes one more character and matching
    // restarts after it: "*ab" on "aab" fails at the second 'a', resumes there and succeeds. This
    // needs no recursion.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*s) {
        if (*p == '*') {
            star = p++;
            resume = s;
        } else if (*p == '?' || (*p && platctl::AsciiLower(*p) == platctl::AsciiLower(*s))) {
            ++p;
            ++s;
        } else if (star) {
            p = star + 1;
            s = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*')
        ++p;
    return *p == '\0';
}

bool MatchesPatterns(const std::string& patterns, const std::string& name)
{
    for (const std::string& p : SplitPatterns(patterns)) {
        // "*.*" is tested by itself because GlobMatch would demand a dot and turn down a name such
        // as "README".
        if (p == "*.*" || GlobMatch(p.c_str(), name.c_str()))
            return true;
    }
    return false;
}

bool HasWildcards(const std::string& s)
{
    return s.find_first_of("*?") != std::string::npos;
}

std::vector<Filter> ParseFilters(LPCSTR filters)
{
    std::vector<Filter> out;
    // The input is pairs of NUL-terminated strings closed by an empty string, so the caller must
    // supply that extra NUL. A text with no pattern after it ends the list and is dropped; a null
    // pointer gives an empty list.
    while (filters && *filters) {
        Filter f;
        f.text = filters;
        filters += f.text.size() + 1;
        if (!*filters)
            break;
        f.pattern = filters;
        filters += f.pattern.size() + 1;
        out.push_back(f);
    }
    return out;
}

std::string FilterExtension(const std::string& pattern)
{
    std::vector<std::string> parts = SplitPatterns(pattern);
    if (parts.empty())
        return {};
    const std::string& first = parts[0];
    // "*." is too short to name an extension. "*.*" passes this test but leaves "*", which the
    // wildcard check below turns into an empty result.
    if (first.size() < 3 || first.compare(0, 2, "*.") != 0)
        return {};
    std::string ext = first.substr(2);
    return HasWildcards(ext) ? std::string() : ext;
}

std::string CleanDefaultExtension(LPCSTR defExt)
{
    if (!defExt)
        return {};
    std::string e = defExt;
    size_t semi = e.find(';');
    if (semi != std::string::npos)
        e.resize(semi);
    e = Trim(e);
    // Star and dot are removed in this order, so "*.txt;*.text", ".txt" and "txt" all end as
    // "txt".
    if (e.compare(0, 1, "*") == 0)
        e.erase(0, 1);
    if (e.compare(0, 1, ".") == 0)
        e.erase(0, 1);
    return HasWildcards(e) ? std::string() : e;
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    // An absolute name wins over the folder, which lets callers pass typed text or full paths
    // without checking first.
    if (!name.empty() && name[0] == '/')
        return name;
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::string NormalizePath(const std::string& path)
{
    // The first call returns the size with the NUL, the second the length without it. A length
    // that no longer fits counts as failure, and failures yield "/". Trailing slashes go too,
    // except for the root itself, because callers compare folders with "/" and append to them.
    DWORD size = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return "/";
    std::string out(size, '\0');
    DWORD length = GetFullPathNameA(path.c_str(), size, out.data(), nullptr);
    out.resize(length < size ? length : 0);
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out.empty() ? "/" : out;
}

std::string ParentFolder(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string NamePart(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

size_t ExtensionDot(const std::string& name)
{
    // A leading dot does not start an extension: ".profile" has none, while "a.b.wav" gives 3.
    size_t dot = name.find_last_of('.');
    return (dot == std::string::npos || dot == 0) ? std::string::npos : dot;
}

bool IsFolder(const std::string& path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string CurrentFolder()
{
    char buffer[4096];
    DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
    if (n == 0 || n >= sizeof buffer)
        return "/";
    return NormalizePath(buffer);
}

void SetOffsets(LPOPENFILENAMEA ofn)
{
    const char* file = ofn->lpstrFile;
    size_t first = strnlen(file, ofn->nMaxFile);
    // A second string right after the first NUL means a folder followed by names. WriteAnswer ends
    // a single multiselect answer with two NULs so that it is not taken for one.
    bool several = (ofn->Flags & OFN_ALLOWMULTISELECT) && first + 1 < ofn->nMaxFile && file[first + 1] != '\0';
    if (several) {
        ofn->nFileOffset = static_cast<WORD>(first + 1);
        ofn->nFileExtension = 0;
        return;
    }
    std::string path(file, first);
    size_t slash = path.find_last_of('/');
    size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    // The dot is sought in the name alone, so a dot in a folder does not count. "/home/a/b.wav"
    // gives offsets 8 and 10; without an extension the second offset is that of the closing NUL.
    size_t dot = ExtensionDot(path.substr(nameAt));
    ofn->nFileOffset = static_cast<WORD>(nameAt);
    ofn->nFileExtension = static_cast<WORD>(dot == std::string::npos ? path.size() : nameAt + dot + 1);
}

bool WriteAnswer(LPOPENFILENAMEA ofn, const std::string& folder, const std::vector<std::string>& names)
{
    std::string text;
    // Folder "/a" with "b" and "c" becomes "/a", "b", "c", each with a NUL, plus a final NUL: 8
    // bytes in all.
    if (names.size() == 1) {
        text = JoinPath(folder, names[0]);
        text.push_back('\0');
        if (ofn->Flags & OFN_ALLOWMULTISELECT)
            text.push_back('\0');
    } else {
        text = folder;
        text.push_back('\0');
        for (const std::string& n : names) {
            text += n;
            text.push_back('\0');
        }
        text.push_back('\0');
    }
    // The size includes every NUL. When it does not fit, the buffer's first two bytes receive the
    // needed size, capped at 0xFFFF, and no part of the answer is written.
    if (text.size() > ofn->nMaxFile) {
        if (ofn->nMaxFile >= 2) {
            WORD needed = static_cast<WORD>(text.size() > 0xFFFF ? 0xFFFF : text.size());
            std::memcpy(ofn->lpstrFile, &needed, sizeof needed);
        }
        SetError(FNERR_BUFFERTOOSMALL);
        return false;
    }
    std::memcpy(ofn->lpstrFile, text.data(), text.size());
    SetOffsets(ofn);
    // A short title buffer cuts the title rather than failing the call. Several names give an
    // empty title.
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0)
        CopyCut(ofn->lpstrFileTitle, ofn->nMaxFileTitle, names.size() == 1 ? NamePart(names[0]) : std::string());
    return true;
}

namespace {

bool ValidInitialName(const char* text, size_t length)
{
    size_t component = 0;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F)
            return false;
        // Counts bytes since the last '/', so the 255 limit applies to each path component and not
        // to the whole path.
        component = c == '/' ? 0 : component + 1;
        if (component > 255)
            return false;
    }
    return true;
}

BOOL Run(LPOPENFILENAMEA ofn, bool save)
{
    SetError(0);
    if (!ofn) {
        SetError(CDERR_INITIALIZATION);
        return FALSE;
    }
    if (ofn->lStructSize != sizeof(OPENFILENAMEA) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400A) {
        SetError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        SetError(CDERR_INITIALIZATION);
        return FALSE;
    }
    size_t length = strnlen(ofn->lpstrFile, ofn->nMaxFile);
    // A length equal to nMaxFile means no NUL was found within the buffer. Everything after this
    // point may treat lpstrFile as a terminated string.
    if (length == ofn->nMaxFile || !ValidInitialName(ofn->lpstrFile, length)) {
        SetError(FNERR_INVALIDFILENAME);
        return FALSE;
    }
    if (PLATFILEDIALOGHOOK hook = gHook.load()) {
        // The hook sees only records that passed the checks. It fills lpstrFile itself; the
        // offsets are then derived from that.
        BOOL answer = hook(ofn, save ? TRUE : FALSE);
        if (answer)
            SetOffsets(ofn);
        return answer;
    }
    Session session;
    session.ofn = ofn;
    session.save = save;
    session.initial.assign(ofn->lpstrFile, length);
    return RunDialog(&session);
}

} // namespace
} // namespace platfd

extern "C" {

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn)
{
    return platfd::Run(ofn, false);
}

BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn)
{
    return platfd::Run(ofn, true);
}

DWORD CommDlgExtendedError()
{
    return platfd::tError;
}

PLATFILEDIALOGHOOK PlatSetFileDialogHook(PLATFILEDIALOGHOOK hook)
{
    // Returns the previous hook so that a caller can put it back.
    return platfd::gHook.exchange(hook);
}

} // extern "C"
