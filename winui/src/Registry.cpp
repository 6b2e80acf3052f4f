/*
 * Reads and writes a single named value, in an ini file when a profile is given and otherwise in
 * the registry, below software, company, application and section. Reads open the registry path
 * without creating it and fall back to the caller's default, while writes create what does not
 * exist. Company and application come from the object itself, then from SetDefaultKeys, then from
 * a built-in choice.
 */
#include "zkwinui/Registry.h"

#include <charconv>
#include <cstring>
#include <vector>

#include "zkbase/ApplicationId.h"
#include "zkwinui/ApplicationUtils.h"

namespace {

// Keys are created with read and write access and only opened, for reads,
// with read access.
constexpr REGSAM kAccess = KEY_READ | KEY_WRITE;
// Ini texts are read into 1024 characters with a size of 1023, so a longer
// value comes back cut to 1022 characters.
constexpr DWORD kIniBufferSize = 1024;
constexpr DWORD kIniReadSize = 1023;

// A static inside the function is constructed on first use, so it can be used during the start-up
// of other static objects. All CRegistry objects share it.
CString& DefaultCompany()
{
    static CString company;
    return company;
}

CString& DefaultApplication()
{
    static CString application;
    return application;
}

// Opens (create false) or creates (create true) one subkey; null on failure.
HKEY OpenSubKey(HKEY parent, const char* name, bool create)
{
    if (!parent)
        return nullptr;
    HKEY key = nullptr;
    LONG result;
    if (create)
        result = RegCreateKeyEx(parent, name, 0, nullptr, 0, kAccess, nullptr, &key, nullptr);
    else
        result = RegOpenKeyEx(parent, name, 0, KEY_READ, &key);
    return result == ERROR_SUCCESS ? key : nullptr;
}

// Walks the names below the root, closing every intermediate key; the last
// key opened is the result.
HKEY OpenPath(HKEY root, const CString* names, size_t count, bool create)
{
    HKEY key = root;
    for (size_t i = 0; i < count && key; ++i) {
        HKEY next = OpenSubKey(key, names[i], create);
        // The root is a predefined handle that was not opened here, so it stays open. Each key in
        // between is closed once its child has been tried, even if that failed.
        if (key != root)
            RegCloseKey(key);
        key = next;
    }
    // With no names the root itself would be left over; null is returned instead, so that callers
    // can close whatever they get.
    return key == root ? nullptr : key;
}

} // namespace

// The profile is borrowed: the destructor does not delete it, so it must outlive this object.
CRegistry::CRegistry(const char* section, const char* key, CIniProfile* profile)
    : mProfile(profile), mSection(section ? section : ""), mKey(key ? key : "")
{
}

CRegistry::~CRegistry() = default;

// Null clears a default, and lookups then go on to the built-in choice.
void CRegistry::SetDefaultKeys(const char* company, const char* application)
{
    DefaultCompany() = company ? company : "";
    DefaultApplication() = application ? application : "";
}

CString CRegistry::GetCompanyKey() const
{
    if (!mCompany.IsEmpty())
        return mCompany;
    if (!DefaultCompany().IsEmpty())
        return DefaultCompany();
    return "Zelkora";
}

CString CRegistry::GetApplicationKey() const
{
    if (!mApplication.IsEmpty())
        return mApplication;
    if (!DefaultApplication().IsEmpty())
        return DefaultApplication();
    return UApplicationUtils::GetRegistryName(StApplicationId::Id());
}

// Creates the keys that do not exist yet. The caller must close the result with RegCloseKey.
HKEY CRegistry::GetAppRegistryKey() const
{
    const CString names[] = {"software", GetCompanyKey(), GetApplicationKey()};
    return OpenPath(mCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, names, 3, true);
}

HKEY CRegistry::GetSectionKey() const
{
    return OpenSectionKey(true);
}

// The caller closes the key. With create false, a path that does not exist gives null and the
// registry stays unchanged.
HKEY CRegistry::OpenSectionKey(bool create) const
{
    const CString names[] = {"software", GetCompanyKey(), GetApplicationKey(), mSection};
    return OpenPath(mCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, names, 4, create);
}

CString CRegistry::GetTextValue(const char* defaultText)
{
    if (!mProfile)
        return GetTextValueInRegistry(defaultText);
    char buffer[kIniBufferSize] = {};
    GetPrivateProfileString(mSection, mKey, defaultText ? defaultText : "", buffer, kIniReadSize,
                            mProfile->GetInitFile());
    buffer[kIniBufferSize - 1] = '\0';
    return buffer;
}

ULONG CRegistry::GetValue(ULONG defaultValue)
{
    if (!mProfile)
        return GetValueInRegistry(defaultValue);
    // The cast keeps the bits, so a default of 4294967295 is passed as -1 and comes back as
    // 4294967295.
    return GetPrivateProfileInt(mSection, mKey, static_cast<INT>(defaultValue),
                                mProfile->GetInitFile());
}

bool CRegistry::SetTextValue(const char* text)
{
    if (!mProfile)
        return SetTextValueInRegistry(text);
    // A null text removes the key from the ini file, whereas the registry branch stores an empty
    // text.
    return WritePrivateProfileString(mSection, mKey, text, mProfile->GetInitFile()) !=
           FALSE;
}

bool CRegistry::SetValue(ULONG number)
{
    if (!mProfile)
        return SetValueInRegistry(number);
    // Written signed, in the C locale: values above 2147483647 come out negative.
    char text[16] = {};
    // The longest result, "-2147483648", has 11 characters; the zeroed array and the spared last
    // byte keep the text terminated.
    std::to_chars(text, text + sizeof(text) - 1, static_cast<LONG>(number));
    return WritePrivateProfileString(mSection, mKey, text, mProfile->GetInitFile()) !=
           FALSE;
}

CString CRegistry::GetTextValueInRegistry(const char* defaultText)
{
    CString result = defaultText ? defaultText : "";
    HKEY key = OpenSectionKey(false);
    if (!key)
        return result;
    DWORD type = 0;
    DWORD size = 0;
    // The first query only asks for the size, the second reads the data. If the value grew in
    // between, the second one fails and the default stays.
    if (RegQueryValueEx(key, mKey, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
        // Registry texts may be stored without a NUL, so one byte is added: "abc" stored as 3
        // bytes gets a buffer of 4.
        std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
        DWORD readSize = size;
        if (RegQueryValueEx(key, mKey, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &readSize) ==
                ERROR_SUCCESS &&
            type == REG_SZ) {
            buffer[size] = '\0';
            result = buffer.data();
        }
    }
    RegCloseKey(key);
    return result;
}

ULONG CRegistry::GetValueInRegistry(ULONG defaultValue)
{
    HKEY key = OpenSectionKey(false);
    if (!key)
        return defaultValue;
    DWORD type = 0;
    DWORD number = 0;
    DWORD size = sizeof(number);
    const LONG result =
        RegQueryValueEx(key, mKey, nullptr, &type, reinterpret_cast<LPBYTE>(&number), &size);
    RegCloseKey(key);
    // A value of another type or size counts as not there.
    if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(number))
        return defaultValue;
    return number;
}

bool CRegistry::SetTextValueInRegistry(const char* text)
{
    HKEY key = OpenSectionKey(true);
    if (!key)
        return false;
    const char* value = text ? text : "";
    // The size includes the NUL, so "abc" is stored as 4 bytes.
    const LONG result = RegSetValueEx(key, mKey, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                      static_cast<DWORD>(strlen(value) + 1));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

bool CRegistry::SetValueInRegistry(ULONG number)
{
    HKEY key = OpenSectionKey(true);
    if (!key)
        return false;
    const DWORD value = number;
    const LONG result =
        RegSetValueEx(key, mKey, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}
