/*
 * Ties a skin folder to its skin.ini and broadcasts load and save requests to its listeners. The
 * first object made becomes sSkinFolder, through which the static LoadAll and SaveAll work.
 */
#include "zkwinui/SkinFolder.h"

#include <string>

CSkinFolder* CSkinFolder::sSkinFolder = nullptr;

namespace {

std::string IniPath(const char* folder)
{
    // No separator is added: "skins\" gives "skins\skin.ini", but "skins" gives "skinsskin.ini".
    return std::string(folder ? folder : "") + "skin.ini";
}

} // namespace

CSkinFolder::CSkinFolder(const char* folder) : mFolder(folder ? folder : "")
{
    mIniFile.SetIniFile(IniPath(folder).c_str());
    if (!sSkinFolder)
        sSkinFolder = this;
}

CSkinFolder::~CSkinFolder()
{
    if (sSkinFolder == this)
        sSkinFolder = nullptr;
}

void CSkinFolder::SetFolder(const char* folder)
{
    const char* text = folder ? folder : "";
    if (mFolder == text)
        return;
    mFolder = text;
    // Must precede the broadcast, so that listeners load from the new file.
    mIniFile.SetIniFile(IniPath(text).c_str());
    Broadcast(kLoadAll, this, nullptr);
}

void CSkinFolder::LoadAll()
{
    if (sSkinFolder)
        sSkinFolder->Broadcast(kLoadAll, sSkinFolder, nullptr);
}

void CSkinFolder::SaveAll()
{
    if (sSkinFolder)
        sSkinFolder->Broadcast(kSaveAll, sSkinFolder, nullptr);
}
