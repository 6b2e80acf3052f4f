/*
 * Holds playback settings in static members, read from an ini file by the constructor and written
 * back by the destructor, so an instance has to exist for them to be loaded and saved.
 */
#include "zkengine/DirectShowSettings.h"

#include "zkwinui/DirectoryUtils.h"
#include "zkwinui/IniProfile.h"
#include "zkwinui/Registry.h"

long UDirectShowSettings::sMpegAudioChannel = 3;
bool UDirectShowSettings::sUseSoundCardBuffer = false;

namespace {

CString& SettingsFileOverride()
{
    // Built on first use, so it works during static initialisation too.
    static CString path;
    return path;
}

} // namespace

CString UDirectShowSettings::GetSettingsFile()
{
    if (!SettingsFileOverride().IsEmpty())
        return SettingsFileOverride();
    return UDirectoryUtils::GetAppDirectory() + "settings.ini";
}

void UDirectShowSettings::SetSettingsFile(const char* path)
{
    SettingsFileOverride() = path ? path : "";
}

UDirectShowSettings::UDirectShowSettings()
{
    CIniProfile profile;
    profile.SetIniFile(GetSettingsFile());
    sMpegAudioChannel = static_cast<LONG>(CRegistry("Mpeg Audio", "Decode", &profile).GetValue(3));
    sUseSoundCardBuffer = CRegistry("Sound Card", "Hardware Buffer", &profile).GetValue(0) != 0;
}

UDirectShowSettings::~UDirectShowSettings()
{
    CIniProfile profile;
    // The path is looked up again, so a SetSettingsFile made since loading redirects the save.
    profile.SetIniFile(GetSettingsFile());
    CRegistry("Mpeg Audio", "Decode", &profile).SetValue(static_cast<ULONG>(static_cast<LONG>(sMpegAudioChannel)));
    CRegistry("Sound Card", "Hardware Buffer", &profile).SetValue(sUseSoundCardBuffer ? 1 : 0);
}
