/*
 * Reads and edits INI files for the private-profile calls. IniFile turns a file into a list of
 * lines that keep their original text, so an edit leaves comments, order and spacing elsewhere as
 * they were. Readers load the file afresh on each call and return text through CopyText or
 * CopyList. Writers pass an edit to Change, which locks the folder, loads, applies the edit and
 * writes the whole file back if something changed.
 */
#include "plat/kernel/profile.h"

#include "KernelInternal.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platk;

namespace {

std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

// Serialize writes only text; name and value exist for lookups. To change an entry, build a new
// line with Make, since setting value alone would never reach the file.
struct Line {
    std::string text; // as in the file, without its line end
    enum Type { Other, Section, Key } type = Other;
    std::string name; // section or key name
    std::string value;
};

struct IniFile {
    std::vector<Line> lines;
    // One line ending in CR LF is enough to have the whole file rewritten with such endings.
    bool crlf = false;
    bool exists = false;

    bool Load(const std::string& path)
    {
        std::string data;
        if (!ReadWholeFile(path, data))
            return false;
        exists = true;
        size_t start = 0;
        // A last line without a line end counts like the others, while a final '\n' adds no empty
        // line. Serialize ends every line, so a rewrite supplies a final line end that was absent.
        while (start < data.size()) {
            size_t end = data.find('\n', start);
            if (end == std::string::npos)
                end = data.size();
            Line line;
            line.text = data.substr(start, end - start);
            if (!line.text.empty() && line.text.back() == '\r') {
                line.text.pop_back();
                crlf = true;
            }
            Parse(line);
            lines.push_back(std::move(line));
            start = end + 1;
        }
        return true;
    }

    static void Parse(Line& line)
    {
        std::string t = Trim(line.text);
        if (t.empty() || t[0] == ';')
            return;
        if (t[0] == '[') {
            // "[ab]" has its bracket at 3, so two characters from position 1 give "ab". Text after
            // the bracket is ignored, and without a bracket the rest of the line is the name.
            size_t close = t.find(']');
            line.type = Line::Section;
            line.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            return;
        }
        line.type = Line::Key;
        // Only the first '=' separates: "a = b=c" gives the name "a" and the value "b=c". A line
        // without '=' is a key with an empty value.
        size_t eq = t.find('=');
        line.name = Trim(t.substr(0, eq));
        line.value = eq == std::string::npos ? "" : Trim(t.substr(eq + 1));
    }

    std::string Serialize() const
    {
        std::string out;
        for (const Line& line : lines) {
            out += line.text;
            out += crlf ? "\r\n" : "\n";
        }
        return out;
    }

    // Index of the section's header, or -1.
    long FindSection(const std::string& section) const
    {
        // The first match wins, so a second section of the same name is never reached by a lookup.
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].type == Line::Section && EqualNoCase(lines[i].name, section))
                return static_cast<long>(i);
        }
        return -1;
    }

    // One past the section's last line.
    size_t SectionEnd(long header) const
    {
        size_t i = static_cast<size_t>(header) + 1;
        while (i < lines.size() && lines[i].type != Line::Section)
            ++i;
        return i;
    }

    long FindKey(long header, const std::string& key) const
    {
        // Takes FindSection's -1 as it is, so callers can chain the two lookups without a check
        // between them.
        if (header < 0)
            return -1;
        size_t end = SectionEnd(header);
        for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
            if (lines[i].type == Line::Key && EqualNoCase(lines[i].name, key))
                return static_cast<long>(i);
        }
        return -1;
    }

    static Line Make(const std::string& text)
    {
        Line line;
        line.text = text;
        Parse(line);
        return line;
    }

    // Where a new line of the section goes: after its last non-blank line.
    size_t InsertPoint(long header) const
    {
        size_t end = SectionEnd(header);
        // Keeps the blank lines before the next section below the new entry. With the header at 0,
        // "a=1" at 1, a blank at 2 and the next header at 3, the answer is 2. It never goes above
        // the line after the header.
        while (end > static_cast<size_t>(header) + 1 && Trim(lines[end - 1].text).empty())
            --end;
        return end;
    }

    void RemoveSection(long header)
    {
        // Comments and blank lines up to the next header belong to the section and go with it.
        size_t end = SectionEnd(header);
        lines.erase(lines.begin() + header, lines.begin() + static_cast<long>(end));
    }
};

std::string Unquote(const std::string& value)
{
    // Strips one matching pair of either quote. The size test keeps a lone quote character from
    // counting as both ends.
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        return value.substr(1, value.size() - 2);
    return value;
}

DWORD CopyText(const std::string& text, LPSTR buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    if (text.size() + 1 <= size) {
        memcpy(buffer, text.c_str(), text.size() + 1);
        return static_cast<DWORD>(text.size());
    }
    // Cuts the text to fit and still ends it with a NUL; the count leaves the NUL out. Five
    // characters into a buffer of 4 store three and return 3.
    memcpy(buffer, text.data(), size - 1);
    buffer[size - 1] = 0;
    return size - 1;
}

// `list` holds every item with its NUL; the final NUL is added here.
DWORD CopyList(const std::string& list, LPSTR buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    if (size < 2) {
        buffer[0] = 0;
        return 0;
    }
    // The list "a", "b" takes 4 bytes with its NULs and fits a buffer of 5, returning 4. A buffer
    // of 4 gets 2 bytes of list and two NULs, returning 2. An empty list also ends in two NULs, so
    // a caller stepping through items stops at once.
    if (list.size() + 1 <= size) {
        memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = 0;
        if (list.empty())
            buffer[1] = 0;
        return static_cast<DWORD>(list.size());
    }
    memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = 0;
    buffer[size - 1] = 0;
    return size - 2;
}

// Holds an exclusive lock on the file's folder while a change is made.
class FolderLock {
public:
    // The folder can be locked even before the file exists. flock is advisory and belongs to the
    // open descriptor, so it holds off other threads and processes that take the same lock, but
    // not programs that ignore it.
    explicit FolderLock(const std::string& path)
    {
        size_t slash = path.rfind('/');
        std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        mFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (mFd >= 0) {
            while (flock(mFd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FolderLock()
    {
        if (mFd >= 0)
            close(mFd); // releases the lock
    }
    // A copy would close the same descriptor twice.
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int mFd = -1;
};

bool Save(const IniFile& ini, const std::string& path)
{
    if (!WriteFileAtomically(path, ini.Serialize(), 0666)) {
        SetLastError(PathErrorFromErrno(errno, path.c_str()));
        return false;
    }
    return true;
}

// Loads the file under its folder's lock, lets `edit` change it, and
// rewrites it when `edit` answers that it changed something.
template <class Edit>
BOOL Change(LPCSTR path, Edit edit)
{
    // The lock comes before the load, so the edit works on the latest content and two writers
    // cannot undo each other's changes.
    FolderLock lock(path);
    IniFile ini;
    // ENOENT leaves an empty list to edit, which is how the first write creates the file. Any
    // other read error stops here, so an unreadable file is not replaced by an empty one.
    if (!ini.Load(path) && errno != ENOENT) {
        SetLastError(PathErrorFromErrno(errno, path));
        return FALSE;
    }
    // Nothing to change still counts as success: deleting an absent key returns TRUE without
    // writing.
    if (!edit(ini))
        return TRUE;
    return Save(ini, path);
}

// A line break in a name or value would add lines of its own to the file.
bool BreaksLine(const char* text)
{
    return text && strpbrk(text, "\r\n") != nullptr;
}

// Removes the section; false when there is none.
bool DeleteSection(IniFile& ini, const char* section)
{
    long header = ini.FindSection(section);
    if (header < 0)
        return false;
    ini.RemoveSection(header);
    return true;
}

} // namespace

extern "C" {

DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName)
{
    IniFile ini;
    // A failed load does not end the call. The empty list finds nothing, and the caller gets the
    // default or an empty list.
    if (lpFileName && !ini.Load(lpFileName))
        SetLastError(ERROR_FILE_NOT_FOUND);
    if (!lpAppName) {
        std::string list;
        for (const Line& line : ini.lines) {
            if (line.type == Line::Section)
                list += line.name + '\0';
        }
        return CopyList(list, lpReturnedString, nSize);
    }
    long header = ini.FindSection(lpAppName);
    if (!lpKeyName) {
        std::string list;
        if (header >= 0) {
            size_t end = ini.SectionEnd(header);
            for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
                if (ini.lines[i].type == Line::Key)
                    list += ini.lines[i].name + '\0';
            }
        }
        return CopyList(list, lpReturnedString, nSize);
    }
    long key = ini.FindKey(header, lpKeyName);
    if (key >= 0)
        return CopyText(Unquote(ini.lines[key].value), lpReturnedString, nSize);
    std::string fallback = lpDefault ? lpDefault : "";
    // Trailing blanks are removed from the default, as Trim has already done for stored values.
    while (!fallback.empty() && fallback.back() == ' ')
        fallback.pop_back();
    return CopyText(fallback, lpReturnedString, nSize);
}

UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName)
{
    if (!lpAppName || !lpKeyName)
        return static_cast<UINT>(nDefault);
    char buffer[64];
    GetPrivateProfileStringA(lpAppName, lpKeyName, "", buffer, sizeof buffer, lpFileName);
    const char* p = buffer;
    while (*p == ' ' || *p == '\t')
        ++p;
    // Only a blank or absent value gives the default; text without leading digits, such as "abc",
    // gives 0.
    if (!*p)
        return static_cast<UINT>(nDefault);
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    UINT value = 0;
    // Stops at the first non-digit, so "12abc" gives 12, and wraps modulo 2^32 on overflow. "-5"
    // comes back as 4294967291, which is -5 once cast to INT.
    while (*p >= '0' && *p <= '9')
        value = value * 10u + static_cast<UINT>(*p++ - '0');
    return negative ? 0u - value : value;
}

BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName)
{
    if (!lpAppName && !lpKeyName && !lpString)
        return TRUE; // nothing is cached: nothing to flush
    if (!lpAppName || !lpFileName || BreaksLine(lpAppName) || BreaksLine(lpKeyName) || BreaksLine(lpString)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!lpKeyName)
        return Change(lpFileName, [&](IniFile& ini) { return DeleteSection(ini, lpAppName); });
    return Change(lpFileName, [&](IniFile& ini) {
        long header = ini.FindSection(lpAppName);
        long key = ini.FindKey(header, lpKeyName);
        if (!lpString) {
            if (key < 0)
                return false;
            ini.lines.erase(ini.lines.begin() + key);
            return true;
        }
        if (key >= 0) {
            // Keeps the key's spelling from the file, not the caller's, and the line's position.
            // Spacing around '=' is lost, as the line is rebuilt.
            ini.lines[key] = IniFile::Make(ini.lines[key].name + "=" + lpString);
            return true;
        }
        if (header < 0) {
            ini.lines.push_back(IniFile::Make(std::string("[") + lpAppName + "]"));
            // The new section is the last line now, so InsertPoint returns the position right
            // after it.
            header = static_cast<long>(ini.lines.size()) - 1;
        }
        size_t at = ini.InsertPoint(header);
        ini.lines.insert(ini.lines.begin() + static_cast<long>(at), IniFile::Make(std::string(lpKeyName) + "=" + lpString));
        return true;
    });
}

DWORD GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName)
{
    IniFile ini;
    if (lpFileName)
        ini.Load(lpFileName);
    std::string list;
    long header = lpAppName ? ini.FindSection(lpAppName) : -1;
    if (header >= 0) {
        size_t end = ini.SectionEnd(header);
        for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
            // Returns whole trimmed lines with their quotes kept, unlike the single-value call,
            // which strips them.
            if (ini.lines[i].type == Line::Key)
                list += Trim(ini.lines[i].text) + '\0';
        }
    }
    return CopyList(list, lpReturnedString, nSize);
}

DWORD GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName)
{
    return GetPrivateProfileStringA(nullptr, nullptr, nullptr, lpszReturnBuffer, nSize, lpFileName);
}

BOOL WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName)
{
    bool breaks = !lpAppName || BreaksLine(lpAppName);
    // Every item is checked before the file is touched, so a bad one late in the block cannot
    // leave a half-made change.
    for (const char* p = lpString; p && *p && !breaks; p += strlen(p) + 1)
        breaks = BreaksLine(p);
    if (breaks || !lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A null block deletes the section, header included; an empty block keeps the header and
    // clears the body.
    if (!lpString)
        return Change(lpFileName, [&](IniFile& ini) { return DeleteSection(ini, lpAppName); });
    return Change(lpFileName, [&](IniFile& ini) {
        std::vector<Line> body;
        for (const char* p = lpString; *p; p += strlen(p) + 1)
            body.push_back(IniFile::Make(p));
        long header = ini.FindSection(lpAppName);
        if (header < 0) {
            ini.lines.push_back(IniFile::Make(std::string("[") + lpAppName + "]"));
            ini.lines.insert(ini.lines.end(), body.begin(), body.end());
        } else {
            size_t end = ini.SectionEnd(header);
            // Erases from below the header to the section's end, comments included, and leaves the
            // header line with its own spelling.
            ini.lines.erase(ini.lines.begin() + header + 1, ini.lines.begin() + static_cast<long>(end));
            ini.lines.insert(ini.lines.begin() + header + 1, body.begin(), body.end());
        }
        return true;
    });
}

} // extern "C"
