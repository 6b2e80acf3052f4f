/*
 * Stores a registry as text files, one for each hive, in a configuration folder. No tree stays in
 * memory between calls: Open turns a handle into a hive and path, checks rights, parses the hive's
 * file and finds the key. Changes are made on a tree loaded while StoreLock is held, and SaveHive
 * then writes it back whole. A key handle holds only hive, path and rights, so a key deleted
 * behind an open handle shows up as ERROR_KEY_DELETED at its next use.
 */
#include "plat/kernel/registry.h"
#include "plat/kernel/file.h"

#include "KernelInternal.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platk;

namespace {

// The ids index kHiveNames, so both must keep the same order, and the names are also the file
// names. HKEY_CLASSES_ROOT has no entry because Resolve maps it into the machine hive.
enum HiveId { kMachine, kUser, kUsers, kConfig, kHiveCount };
const char* const kHiveNames[kHiveCount] = {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", "HKEY_USERS",
                                            "HKEY_CURRENT_CONFIG"};
// Has to be the first line of every non-empty hive file; LoadHive refuses a file that starts
// otherwise.
const char kHeader[] = "ZK-REGISTRY 1";

// data holds the raw bytes as the caller passed them, including a string's closing NUL. An empty
// name marks the key's default value.
struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::string data;
};

// Children are held by unique_ptr, so a Key* stays valid when siblings are added and the vector
// moves its elements. Values are held directly, so a Value* does not outlive growth of values.
struct Key {
    std::string name;
    std::vector<Value> values;
    std::vector<std::unique_ptr<Key>> children; // in case-insensitive name order

    Key* Child(const std::string& n) const
    {
        for (const auto& c : children) {
            if (EqualNoCase(c->name, n))
                return c.get();
        }
        return nullptr;
    }
    Key* AddChild(const std::string& n)
    {
        // An existing child is returned with the spelling it was first given; the new spelling is
        // dropped.
        if (Key* existing = Child(n))
            return existing;
        auto child = std::make_unique<Key>();
        child->name = n;
        // Inserting at the lower bound keeps the list sorted without a separate sort.
        // RegEnumKeyExA's indexes follow this order.
        auto at = std::lower_bound(children.begin(), children.end(), n, [](const std::unique_ptr<Key>& k, const std::string& v) {
            return CompareNoCase(k->name, v) < 0;
        });
        return children.insert(at, std::move(child))->get();
    }
    Value* FindValue(const std::string& n)
    {
        for (Value& v : values) {
            if (EqualNoCase(v.name, n))
                return &v;
        }
        return nullptr;
    }
};

typedef std::vector<std::string> Path;

// Keeps no Key pointer, since each call loads its own tree and frees it at the end.
struct KeyObject : KObject {
    KeyObject() : KObject(Kind::Key) {}
    int hive = kUser;
    Path path;
    REGSAM access = 0;
};

std::string RootFolder()
{
    // The first non-empty setting decides: ZK_REGISTRY_ROOT is used as the whole path, while
    // XDG_CONFIG_HOME or the home folder gets a subfolder added. Without HOME, the password entry
    // gives the folder, and /tmp is the last resort.
    if (const char* root = getenv("ZK_REGISTRY_ROOT"); root && *root)
        return root;
    std::string config;
    if (const char* xdg = getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        config = xdg;
    } else {
        const char* home = getenv("HOME");
        if (!home || !*home) {
            struct passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : "/tmp";
        }
        config = std::string(home) + "/.config";
    }
    return config + "/zelkora-tavolen/registry";
}

std::string HiveFile(int hive)
{
    return RootFolder() + "/" + kHiveNames[hive] + ".reg";
}

// Empty parts vanish, so leading, trailing and doubled backslashes do no harm. A null or empty
// text gives an empty path, which means the key itself.
Path Split(LPCSTR subKey)
{
    Path parts;
    if (!subKey)
        return parts;
    std::string current;
    for (const char* p = subKey;; ++p) {
        if (*p == '\\' || *p == 0) {
            if (!current.empty())
                parts.push_back(current);
            current.clear();
            if (*p == 0)
                break;
        } else {
            current += *p;
        }
    }
    return parts;
}

// --- The text form of a hive -------------------------------------------

const char kHex[] = "0123456789abcdef";

// A raw line break in a name would split its header line, so control characters are written as %
// and two hex digits. '%' is escaped too, which makes the step reversible: "50%" becomes "50%25".
// Backslashes need no escape, since Split never leaves one in a name.
std::string EscapeKeyName(const std::string& name)
{
    std::string out;
    // Read as unsigned so that bytes from 0x80 up do not turn negative in the comparison with
    // 0x20.
    for (unsigned char c : name) {
        if (c < 0x20 || c == '%' || c == 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string UnescapeKeyName(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A '%' without two hex digits after it is kept as plain text. For "%25" at i = 0 the last
        // digit is at 2, just inside the size of 3.
        if (text[i] == '%' && i + 2 < text.size() + 0 && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Keeps any name or string on one line of the file. Bytes from 0x80 up pass through unchanged, and
// Unquote reverses each escape written here.
std::string Quote(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\x";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// Reads a quoted text at s[i]; i ends past the closing quote.
bool Unquote(const std::string& s, size_t& i, std::string& out)
{
    if (i >= s.size() || s[i] != '"')
        return false;
    out.clear();
    for (++i; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            ++i;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape, so the text is rejected as cut
        // off.
        if (++i >= s.size())
            return false;
        switch (s[i]) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x':
            // i stands on the 'x', so both digits must lie at i + 1 and i + 2 within the text.
            if (i + 2 >= s.size() || HexDigit(s[i + 1]) < 0 || HexDigit(s[i + 2]) < 0)
                return false;
            out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
            i += 2;
            break;
        // Gives back an escaped quote or backslash, and takes any other escaped character as
        // itself.
        default:
            out += s[i];
        }
    }
    return false;
}

std::string FormatData(const Value& v)
{
    const std::string& d = v.data;
    // The readable form is used only when the single NUL is the last byte, because ParseData puts
    // back exactly one. Strings without a NUL, or with one inside, go out as hex so that their
    // bytes survive unchanged.
    if (v.type == REG_SZ && !d.empty() && d.back() == 0 && d.find('\0') == d.size() - 1)
        return "sz:" + Quote(d.substr(0, d.size() - 1));
    // A REG_DWORD of another size falls through to the hex form, which keeps its length. The
    // number 10 is written as dword:0000000a.
    if (v.type == REG_DWORD && d.size() == 4) {
        DWORD n;
        memcpy(&n, d.data(), 4);
        char buffer[16];
        snprintf(buffer, sizeof buffer, "dword:%08x", n);
        return buffer;
    }
    // Types other than REG_BINARY carry their number in decimal, so unknown types survive a round
    // trip. Type 7 with bytes 0x61 and 0 becomes hex(7):61,00.
    std::string out = v.type == REG_BINARY ? "hex:" : "hex(" + std::to_string(v.type) + "):";
    for (size_t i = 0; i < d.size(); ++i) {
        if (i)
            out += ',';
        auto c = static_cast<unsigned char>(d[i]);
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

bool ParseData(const std::string& s, Value& v)
{
    if (s.compare(0, 3, "sz:") == 0) {
        size_t i = 3;
        if (!Unquote(s, i, v.data))
            return false;
        // Restores the closing NUL that FormatData left out.
        v.data += '\0';
        v.type = REG_SZ;
        return true;
    }
    if (s.compare(0, 6, "dword:") == 0) {
        char* end = nullptr;
        unsigned long n = strtoul(s.c_str() + 6, &end, 16);
        // Rejects a number with no digits, and one with other text after it.
        if (end == s.c_str() + 6 || *end)
            return false;
        auto value = static_cast<DWORD>(n);
        v.type = REG_DWORD;
        v.data.assign(reinterpret_cast<const char*>(&value), 4);
        return true;
    }
    size_t colon;
    if (s.compare(0, 4, "hex:") == 0) {
        v.type = REG_BINARY;
        colon = 3;
    } else if (s.compare(0, 4, "hex(") == 0) {
        char* end = nullptr;
        v.type = static_cast<DWORD>(strtoul(s.c_str() + 4, &end, 10));
        // The order matters: end[1] is read only after end[0] proved to be ')', so the read stays
        // inside the text.
        if (end[0] != ')' || end[1] != ':')
            return false;
        // In "hex(7):" the number ends at 5, so the colon is at 6 and the bytes start at 7.
        colon = static_cast<size_t>(end - s.c_str()) + 1;
    } else {
        return false;
    }
    v.data.clear();
    // Two digits make a byte, and one comma may follow it. Nothing after the colon is valid and
    // means zero bytes.
    for (size_t i = colon + 1; i < s.size();) {
        if (i + 1 >= s.size() + 0 || HexDigit(s[i]) < 0 || HexDigit(s[i + 1]) < 0)
            return false;
        v.data += static_cast<char>(HexDigit(s[i]) * 16 + HexDigit(s[i + 1]));
        i += 2;
        if (i < s.size() && s[i] == ',')
            ++i;
    }
    return true;
}

void Serialize(const Key& key, const std::string& path, bool root, std::string& out)
{
    // A key without values still gets its header, or it would be gone after the next load. The
    // root has no name, so its "[]" line appears only when it holds values.
    if (!root || !key.values.empty())
        out += "[" + path + "]\n";
    for (const Value& v : key.values)
        out += (v.name.empty() ? std::string("@") : Quote(v.name)) + "=" + FormatData(v) + "\n";
    // Children follow their parent, depth first. Those of the root start with their bare name, so
    // no path begins with a backslash.
    for (const auto& child : key.children)
        Serialize(*child, root ? EscapeKeyName(child->name) : path + "\\" + EscapeKeyName(child->name), false, out);
}

struct Hive {
    Key root;

    // The keys every store has, as a fresh Windows profile has them.
    void AddStandardKeys(int hive)
    {
        // Runs after each successful load, so these keys exist even with no file, and come back if
        // they were deleted.
        if (hive == kUser || hive == kMachine)
            root.AddChild("Software");
        if (hive == kMachine)
            root.Child("Software")->AddChild("Classes");
    }

    // An empty path gives the root itself; null means that some part on the way does not exist.
    Key* Find(const Path& path)
    {
        Key* key = &root;
        for (const std::string& part : path) {
            key = key->Child(part);
            if (!key)
                return nullptr;
        }
        return key;
    }
};

// Reads a hive from its file; a missing file is an empty store.
LONG LoadHive(int id, Hive& hive)
{
    std::string data;
    if (!ReadWholeFile(HiveFile(id), data)) {
        // Any other read error is reported, not taken as an empty store, since a following save
        // would otherwise replace a file that merely could not be read.
        if (errno != ENOENT)
            return static_cast<LONG>(ErrorFromErrno(errno));
        data.clear();
    }
    if (!data.empty()) {
        size_t first = data.find('\n');
        // With no line break, first is npos and the whole text is compared with the header.
        if (data.compare(0, first, kHeader) != 0)
            return ERROR_BADDB; // not ours, or damaged: never overwritten
        // Values that come before any header line belong to the root.
        Key* current = &hive.root;
        size_t start = first == std::string::npos ? data.size() : first + 1;
        while (start < data.size()) {
            size_t end = data.find('\n', start);
            if (end == std::string::npos)
                end = data.size();
            std::string line = data.substr(start, end - start);
            start = end + 1;
            if (line.empty())
                continue;
            if (line[0] == '[') {
                // Searches from the right because EscapeKeyName leaves ']' alone, so a key name
                // may contain one.
                size_t close = line.rfind(']');
                if (close == std::string::npos)
                    continue;
                current = &hive.root;
                // The path is split before its parts are unescaped, so an escaped character can
                // never act as a separator. AddChild makes parents that have no header of their
                // own.
                for (const std::string& part : Split(line.substr(1, close - 1).c_str()))
                    current = current->AddChild(UnescapeKeyName(part));
                continue;
            }
            Value v;
            size_t i = 0;
            if (line[0] == '@')
                i = 1;
            else if (!Unquote(line, i, v.name))
                continue;
            // A line that does not parse is passed over and the rest of the file still loads.
            if (i >= line.size() || line[i] != '=' || !ParseData(line.substr(i + 1), v))
                continue;
            // When a name occurs twice, the later line replaces the earlier one.
            if (Value* existing = current->FindValue(v.name))
                *existing = v;
            else
                current->values.push_back(v);
        }
    }
    hive.AddStandardKeys(id);
    return ERROR_SUCCESS;
}

// Holds the store's lock for one change: the change reads the hive, edits
// it and writes it back whole.
class StoreLock {
public:
    StoreLock()
    {
        std::string root = RootFolder();
        // Make the root and its parents.
        size_t at = 0;
        do {
            // Searching from at + 1 skips the leading slash: "/a/b" makes "/a" first, then "/a/b"
            // when no slash is left. Folders that already exist are accepted.
            at = root.find('/', at + 1);
            std::string part = root.substr(0, at);
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
                mError = static_cast<LONG>(ErrorFromErrno(errno));
                return;
            }
        } while (at != std::string::npos);
        // A lock file of its own serves all hives, and the hive files can be replaced without
        // disturbing it.
        mFd = open((root + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (mFd < 0) {
            mError = static_cast<LONG>(ErrorFromErrno(errno));
            return;
        }
        while (flock(mFd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~StoreLock()
    {
        // Closing the descriptor releases the lock.
        if (mFd >= 0)
            close(mFd);
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    // Must be checked right after construction; with an error set, the lock is not held.
    LONG Error() const { return mError; }

private:
    int mFd = -1;
    LONG mError = ERROR_SUCCESS;
};

LONG SaveHive(int id, const Hive& hive)
{
    // The header has to come first, or the next load would refuse the file.
    std::string out = std::string(kHeader) + "\n";
    Serialize(hive.root, "", true, out);
    if (!WriteFileAtomically(HiveFile(id), out, 0600))
        return static_cast<LONG>(ErrorFromErrno(errno));
    return ERROR_SUCCESS;
}

// The hive, path and access of a key handle.
LONG Resolve(HKEY key, int& hive, Path& path, REGSAM& access)
{
    // Predefined keys carry every right; the last branch narrows this to what the handle was
    // opened with.
    access = KEY_ALL_ACCESS;
    path.clear();
    if (key == HKEY_CLASSES_ROOT) {
        // The classes root is only a view of the machine hive, so keys made through it also appear
        // under HKEY_LOCAL_MACHINE at Software\Classes.
        hive = kMachine;
        path = {"Software", "Classes"};
    } else if (key == HKEY_CURRENT_USER) {
        hive = kUser;
    } else if (key == HKEY_LOCAL_MACHINE) {
        hive = kMachine;
    } else if (key == HKEY_USERS) {
        hive = kUsers;
    } else if (key == HKEY_CURRENT_CONFIG) {
        hive = kConfig;
    } else {
        std::shared_ptr<KObject> object = LookupHandle(key);
        if (!object || object->kind != Kind::Key)
            return ERROR_INVALID_HANDLE;
        auto* k = static_cast<KeyObject*>(object.get());
        hive = k->hive;
        path = k->path;
        access = k->access;
    }
    return ERROR_SUCCESS;
}

// Turns generic requests into key rights once, when a handle is made, so later checks need only
// plain bit tests. Bits outside KEY_ALL_ACCESS are dropped, and MAXIMUM_ALLOWED grants them all.
REGSAM Rights(REGSAM desired)
{
    REGSAM rights = desired & KEY_ALL_ACCESS;
    if (desired & (MAXIMUM_ALLOWED | GENERIC_ALL))
        rights |= KEY_ALL_ACCESS;
    if (desired & GENERIC_READ)
        rights |= KEY_READ;
    if (desired & GENERIC_WRITE)
        rights |= KEY_WRITE;
    return rights;
}

LONG MakeHandle(int hive, const Key* key, Path path, REGSAM desired, PHKEY result)
{
    auto object = std::make_shared<KeyObject>();
    object->hive = hive;
    object->access = Rights(desired);
    (void)key;
    object->path = std::move(path);
    HANDLE handle = AddHandle(object);
    if (!handle)
        return ERROR_NOT_ENOUGH_MEMORY;
    *result = static_cast<HKEY>(handle);
    return ERROR_SUCCESS;
}

// The stored spelling of each name on the way to the key.
Path Canonical(Hive& hive, const Path& path)
{
    Path out;
    Key* key = &hive.root;
    for (const std::string& part : path) {
        // Given "software\classes", the result is Software and Classes as stored. At the first
        // unknown part the given spelling is kept and the walk ends.
        key = key->Child(part);
        out.push_back(key ? key->name : part);
        if (!key)
            break;
    }
    return out;
}

// Loads the key's hive and finds the key; ERROR_KEY_DELETED when it is gone.
struct Open {
    LONG error = ERROR_SUCCESS;
    int hive = 0;
    Path path;
    REGSAM access = 0;
    Hive store;
    Key* key = nullptr;

    Open(HKEY handle, REGSAM needed)
    {
        error = Resolve(handle, hive, path, access);
        if (error != ERROR_SUCCESS)
            return;
        // Only the low 16 bits, which hold the key-specific rights, are compared. A needed value
        // of 0 therefore lets any key handle through.
        if ((access & needed & 0xFFFF) != (needed & 0xFFFF)) {
            error = ERROR_ACCESS_DENIED;
            return;
        }
        error = LoadHive(hive, store);
        if (error != ERROR_SUCCESS)
            return;
        key = store.Find(path);
        if (!key)
            error = ERROR_KEY_DELETED;
    }
};

// A null name means the default value, which is stored under the empty name.
std::string NameOf(LPCSTR name)
{
    return name ? name : "";
}

} // namespace

extern "C" {

LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired, const SECURITY_ATTRIBUTES*,
                     PHKEY phkResult, LPDWORD lpdwDisposition)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    {
        // First tries without the lock: a key that exists is opened without writing to disk, and
        // without the right to create subkeys. That right is tested only once a key really has to
        // be made.
        Open open(hKey, 0);
        if (open.error != ERROR_SUCCESS)
            return open.error;
        Path full = open.path;
        for (const std::string& part : Split(lpSubKey))
            full.push_back(part);
        if (open.store.Find(full)) {
            if (lpdwDisposition)
                *lpdwDisposition = REG_OPENED_EXISTING_KEY;
            return MakeHandle(open.hive, nullptr, Canonical(open.store, full), samDesired, phkResult);
        }
        if (!(open.access & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
    }
    StoreLock lock;
    if (lock.Error() != ERROR_SUCCESS)
        return lock.Error();
    // Loaded again under the lock, because another process may have changed the hive since the
    // first look. If the key has appeared meanwhile, created stays false and it is reported as
    // existing.
    Open open(hKey, 0);
    if (open.error != ERROR_SUCCESS)
        return open.error;
    Path full = open.path;
    Key* key = open.key;
    bool created = false;
    for (const std::string& part : Split(lpSubKey)) {
        full.push_back(part);
        // Has to be asked before AddChild, after which the part exists either way. One new part
        // anywhere on the path is enough to set created.
        if (!key->Child(part))
            created = true;
        key = key->AddChild(part);
    }
    // Saved before the handle is made, so a failed write hands no handle to a key that is not on
    // disk.
    if (created) {
        LONG error = SaveHive(open.hive, open.store);
        if (error != ERROR_SUCCESS)
            return error;
    }
    if (lpdwDisposition)
        *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return MakeHandle(open.hive, key, Canonical(open.store, full), samDesired, phkResult);
}

LONG RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult)
{
    // MAXIMUM_ALLOWED becomes full access in Rights, as this older call has no parameter for
    // access.
    return RegCreateKeyExA(hKey, lpSubKey, 0, nullptr, 0, MAXIMUM_ALLOWED, nullptr, phkResult, nullptr);
}

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    // Asks for no right on the parent handle; the wanted access only shapes the new handle.
    Open open(hKey, 0);
    if (open.error != ERROR_SUCCESS)
        return open.error;
    Path full = open.path;
    for (const std::string& part : Split(lpSubKey))
        full.push_back(part);
    Key* key = open.store.Find(full);
    if (!key)
        return ERROR_FILE_NOT_FOUND;
    return MakeHandle(open.hive, key, Canonical(open.store, full), samDesired, phkResult);
}

LONG RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult)
{
    return RegOpenKeyExA(hKey, lpSubKey, 0, MAXIMUM_ALLOWED, phkResult);
}

LONG RegCloseKey(HKEY hKey)
{
    int hive;
    Path path;
    REGSAM access;
    // Refuses handles of other kinds, so this call cannot close a file or process by mistake.
    // Predefined keys pass as well.
    LONG error = Resolve(hKey, hive, path, access);
    if (error != ERROR_SUCCESS)
        return error;
    Kind kind = Kind::Key;
    if (LookupHandle(hKey) && !RemoveHandle(hKey, &kind))
        return ERROR_INVALID_HANDLE;
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    Open open(hKey, KEY_QUERY_VALUE);
    if (open.error != ERROR_SUCCESS)
        return open.error;
    Value* value = open.key->FindValue(NameOf(lpValueName));
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    if (lpType)
        *lpType = value->type;
    auto size = static_cast<DWORD>(value->data.size());
    // With a null buffer only the size is reported, so a caller can ask first and allocate after.
    // A buffer that is too small gets ERROR_MORE_DATA and the size needed; the type has been set
    // by then.
    if (lpData) {
        if (*lpcbData < size) {
            *lpcbData = size;
            return ERROR_MORE_DATA;
        }
        memcpy(lpData, value->data.data(), size);
    }
    if (lpcbData)
        *lpcbData = size;
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    if (!lpData && cbData > 0)
        return ERROR_NOACCESS;
    {
        // A bad handle or a lacking right fails here, before the lock is waited for or any folder
        // is made. The tree is dropped again, as only one loaded under the lock may be edited.
        Open check(hKey, KEY_SET_VALUE);
        if (check.error != ERROR_SUCCESS)
            return check.error;
    }
    StoreLock lock;
    if (lock.Error() != ERROR_SUCCESS)
        return lock.Error();
    Open open(hKey, KEY_SET_VALUE);
    if (open.error != ERROR_SUCCESS)
        return open.error;
    std::string name = NameOf(lpValueName);
    Value* value = open.key->FindValue(name);
    if (!value) {
        open.key->values.push_back(Value());
        // Taken after push_back, which may move the elements. A value that already exists keeps
        // its old spelling and its place in the order.
        value = &open.key->values.back();
        value->name = name;
    }
    value->type = dwType;
    // A null pointer with a size of 0 stores empty data.
    value->data.assign(reinterpret_cast<const char*>(lpData), lpData ? cbData : 0);
    return SaveHive(open.hive, open.store);
}

LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName)
{
    StoreLock lock;
    if (lock.Error() != ERROR_SUCCESS)
        return lock.Error();
    Open open(hKey, KEY_SET_VALUE);
    if (open.error != ERROR_SUCCESS)
        return open.error;
    std::string name = NameOf(lpValueName);
    auto& values = open.key->values;
    auto it = std::find_if(values.begin(), values.end(), [&](const Value& v) { return EqualNoCase(v.name, name); });
    if (it == values.end())
        return ERROR_FILE_NOT_FOUND;
    // The values behind it move down by one, which shifts the indexes RegEnumValueA uses.
    values.erase(it);
    return SaveHive(open.hive, open.store);
}

LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey)
{
    if (!lpSubKey)
        return ERROR_INVALID_PARAMETER;
    StoreLock lock;
    if (lock.Error() != ERROR_SUCCESS)
        return lock.Error();
    Open open(hKey, 0);
    if (open.error != ERROR_SUCCESS)
        return open.error;
    // An empty subkey text leaves the handle's own path, so the key behind the handle is the one
    // deleted.
    Path full = open.path;
    for (const std::string& part : Split(lpSubKey))
        full.push_back(part);
    if (full.empty())
        return ERROR_ACCESS_DENIED; // a hive's root
    Key* key = open.store.Find(full);
    if (!key)
        return ERROR_FILE_NOT_FOUND;
    // A key with subkeys is refused, so a tree has to be deleted from its leaves upwards.
    if (!key->children.empty())
        return ERROR_ACCESS_DENIED;
    // The parent must exist, since the key was just found through it, so the next Find cannot
    // return null.
    Path parentPath(full.begin(), full.end() - 1);
    Key* parent = open.store.Find(parentPath);
    auto& siblings = parent->children;
    // Compares addresses, which picks exactly the key found above. Erasing frees it, so neither
    // key nor an open.key that names the same node may be used afterwards.
    siblings.erase(std::find_if(siblings.begin(), siblings.end(), [&](const std::unique_ptr<Key>& k) { return k.get() == key; }));
    return SaveHive(open.hive, open.store);
}

LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD, LPSTR lpClass,
                   LPDWORD lpcchClass, PFILETIME lpftLastWriteTime)
{
    if (!lpName || !lpcchName)
        return ERROR_INVALID_PARAMETER;
    Open open(hKey, KEY_ENUMERATE_SUB_KEYS);
    if (open.error != ERROR_SUCCESS)
        return open.error;
    // Each call loads the hive anew, so the index refers to the state at that moment; a key
    // deleted between calls moves later ones down.
    if (dwIndex >= open.key->children.size())
        return ERROR_NO_MORE_ITEMS;
    const std::string& name = open.key->children[dwIndex]->name;
    // The size given must include room for the NUL, but the length returned leaves it out:
    // "Classes" needs 8 and reports 7.
    if (name.size() + 1 > *lpcchName)
        return ERROR_MORE_DATA;
    memcpy(lpName, name.c_str(), name.size() + 1);
    *lpcchName = static_cast<DWORD>(name.size());
    // The store keeps neither class names nor write times, so both are answered as empty or zero.
    if (lpClass && lpcchClass && *lpcchClass > 0) {
        lpClass[0] = 0;
        *lpcchClass = 0;
    }
    if (lpftLastWriteTime)
        *lpftLastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType,
                   LPBYTE lpData, LPDWORD lpcbData)
{
    if (!lpValueName || !lpcchValueName || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    Open open(hKey, KEY_QUERY_VALUE);
    if (open.error != ERROR_SUCCESS)
        return open.error;
    if (dwIndex >= open.key->values.size())
        return ERROR_NO_MORE_ITEMS;
    const Value& value = open.key->values[dwIndex];
    if (value.name.size() + 1 > *lpcchValueName)
        return ERROR_MORE_DATA;
    auto size = static_cast<DWORD>(value.data.size());
    // Both buffers are checked before either is written, so a failed call leaves the name buffer
    // untouched.
    if (lpData && *lpcbData < size) {
        *lpcbData = size;
        return ERROR_MORE_DATA;
    }
    memcpy(lpValueName, value.name.c_str(), value.name.size() + 1);
    *lpcchValueName = static_cast<DWORD>(value.name.size());
    if (lpType)
        *lpType = value.type;
    if (lpData)
        memcpy(lpData, value.data.data(), size);
    if (lpcbData)
        *lpcbData = size;
    return ERROR_SUCCESS;
}

LONG RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD, LPDWORD lpcSubKeys,
                      LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                      LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                      PFILETIME lpftLastWriteTime)
{
    Open open(hKey, KEY_QUERY_VALUE);
    if (open.error != ERROR_SUCCESS)
        return open.error;
    // Name lengths leave out the NUL, so a caller must add 1 to size a buffer. Data lengths are
    // full byte counts, including any NUL stored with a string. With no entries the maximum stays
    // 0.
    DWORD maxKey = 0, maxName = 0, maxData = 0;
    for (const auto& child : open.key->children)
        maxKey = std::max(maxKey, static_cast<DWORD>(child->name.size()));
    for (const Value& v : open.key->values) {
        maxName = std::max(maxName, static_cast<DWORD>(v.name.size()));
        maxData = std::max(maxData, static_cast<DWORD>(v.data.size()));
    }
    if (lpClass && lpcchClass && *lpcchClass > 0)
        lpClass[0] = 0;
    if (lpcchClass)
        *lpcchClass = 0;
    if (lpcSubKeys)
        *lpcSubKeys = static_cast<DWORD>(open.key->children.size());
    if (lpcbMaxSubKeyLen)
        *lpcbMaxSubKeyLen = maxKey;
    if (lpcbMaxClassLen)
        *lpcbMaxClassLen = 0;
    if (lpcValues)
        *lpcValues = static_cast<DWORD>(open.key->values.size());
    if (lpcbMaxValueNameLen)
        *lpcbMaxValueNameLen = maxName;
    if (lpcbMaxValueLen)
        *lpcbMaxValueLen = maxData;
    if (lpcbSecurityDescriptor)
        *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime)
        *lpftLastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY hKey)
{
    // Each change is written out before its call returns, so nothing is left to flush. The call
    // only reports whether the handle still leads to a key.
    Open open(hKey, 0);
    return open.error;
}

} // extern "C"
