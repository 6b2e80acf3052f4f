// The folder of the current skin and its "skin.ini", where the skin
// locations keep their places. The first folder constructed while none is
// registered becomes sSkinFolder; the locations made after it bind to its
// skin.ini and listen to it. Destroying the registered folder clears
// sSkinFolder (no other folder takes its place) and tells its locations,
// which drop their binding to its skin.ini.
#pragma once

#include "zkwinui/IniProfile.h"
#include "zkwinui/ZkWinuiExport.h"

#include "zkbase/Broadcaster.h"

#include "plat/afx.h"

class ZKWINUI_API CSkinFolder : public CBroadcaster {
public:
    static constexpr LONG kLoadAll = 3950045;
    static constexpr LONG kSaveAll = 3950046;

    // The folder is given with its trailing separator: the ini file is the
    // folder text followed directly by "skin.ini".
    explicit CSkinFolder(const char* folder);
    CSkinFolder(const CSkinFolder&) = delete;
    CSkinFolder& operator=(const CSkinFolder&) = delete;
    ~CSkinFolder() override;

    // A different folder: the ini file follows it and every listening
    // location re-loads from it. The current folder changes nothing.
    void SetFolder(const char* folder);
    CString& GetFolder() { return mFolder; }
    CIniProfile* GetIniFile() { return &mIniFile; }

    // The registered folder asks its locations to load or save; nothing
    // without one.
    static void LoadAll();
    static void SaveAll();

    static CSkinFolder* sSkinFolder;

private:
    CIniProfile mIniFile;
    CString mFolder;
};
