#pragma once

#include "plat/afx/String.h"

#include "plat/kernel.h"
#include "zkwinui/IniProfile.h"
#include "zkwinui/ZkWinuiExport.h"

// One named setting: a text or a number under a section and a key, kept in
// an ini file when a profile is given, else in the registry under
// root\software\company\application\section with the key as value name.
//
// Reads never fail: a missing key, a missing value or a value of another
// type gives the caller's default, and a read creates no key. Writes create
// the keys they need and answer whether the value was written (the system's
// callers mostly ignore it).
//
// The company key is "Zelkora" and the application key the registry name of
// the running product (StApplicationId::Id()) unless the object, or the
// process-wide defaults set with SetDefaultKeys, name others. Both are
// resolved at every access.
class ZKWINUI_API CRegistry
{
public:
    CRegistry(const char* section, const char* key, CIniProfile* profile);
    CRegistry(const CRegistry&) = default;
    CRegistry& operator=(const CRegistry&) = default;
    virtual ~CRegistry();

    void SetIniFile(CIniProfile* profile) { mProfile = profile; }
    void SetSection(const char* section) { mSection = section ? section : ""; }
    void SetKey(const char* key) { mKey = key ? key : ""; }
    void SetApplication(const char* application) { mApplication = application ? application : ""; }
    void SetCompany(const char* company) { mCompany = company ? company : ""; }
    void SetCurrentUser(bool currentUser) { mCurrentUser = currentUser; }

    CString GetCompanyKey() const;
    CString GetApplicationKey() const;

    // Open handles of the application and section keys, created when missing;
    // null on failure. The caller closes a handle it receives.
    HKEY GetAppRegistryKey() const;
    HKEY GetSectionKey() const;

    virtual CString GetTextValue(const char* defaultText);
    virtual ULONG GetValue(ULONG defaultValue);
    virtual bool SetTextValue(const char* text);
    virtual bool SetValue(ULONG number);
    virtual CString GetTextValueInRegistry(const char* defaultText);
    virtual ULONG GetValueInRegistry(ULONG defaultValue);
    virtual bool SetTextValueInRegistry(const char* text);
    virtual bool SetValueInRegistry(ULONG number);

    // Process-wide company and application key names used where an object
    // names none; null or empty restores the built-in rule.
    static void SetDefaultKeys(const char* company, const char* application);

private:
    HKEY OpenSectionKey(bool create) const;

    CIniProfile* mProfile;
    CString mCompany;
    CString mApplication;
    CString mSection;
    CString mKey;
    bool mCurrentUser = true;
};
