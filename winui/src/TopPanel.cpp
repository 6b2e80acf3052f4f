/*
 * Handles the New, Open, Save and Save As commands of a panel for one persistent object.
 * GetObjectA supplies the object and mFilePath names its file; the commands change these two and
 * then broadcast kTopPanelDataChanged, except for a plain save to a known file. Open and Save As
 * ask for the path first, and a cancelled prompt changes nothing.
 */
#include "zkwinui/TopPanel.h"

#include "zkwinui/FilePrompter.h"
#include "zkwinui/PersistUtils.h"

#include "plat/afx/CommandIds.h"
#include "zkbase/PersistObject.h"

BEGIN_MESSAGE_MAP(CTopPanel, CPanel)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
ON_UPDATE_COMMAND_UI(ID_FILE_NEW, OnUpdateFileCommand)
ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, OnUpdateFileCommand)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateFileCommand)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, OnUpdateFileCommand)
END_MESSAGE_MAP()

namespace {

void TellFailure(const char* what, const CString& path)
{
    CString text;
    // Gives, for example: Cannot save the settings to the file "a.tst".
    text.Format("Cannot %s the file \"%s\".", what, static_cast<const char*>(path));
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

CTopPanel::CTopPanel(unsigned templateId, CWnd* parent)
    : CPanel(templateId, parent), mFilterDescription("Test (*.tst)"), mFilterPattern("*.tst")
{
}

CTopPanel::~CTopPanel() = default;

CPersistObject* CTopPanel::GetObjectA()
{
    // With null, SaveData and LoadData return without a message, and New merely clears the path.
    return nullptr;
}

void CTopPanel::SaveData()
{
    CPersistObject* object = GetObjectA();
    if (!object)
        return;
    // A failure is shown to the user but not returned, so callers carry on.
    if (!UPersistUtils::Save(mFilePath, *object))
        TellFailure("save the settings to", mFilePath);
}

void CTopPanel::LoadData()
{
    CPersistObject* object = GetObjectA();
    if (!object)
        return;
    if (!UPersistUtils::Load(mFilePath, *object))
        TellFailure("read the settings from", mFilePath);
}

void CTopPanel::LoadData(const char* path)
{
    // Must come before LoadData, which reads from mFilePath; null becomes an empty path. The path
    // stays set even if reading fails.
    mFilePath = path ? path : "";
    LoadData();
    Refresh();
    Broadcast(kTopPanelDataChanged, nullptr, nullptr);
}

void CTopPanel::OnFileNew()
{
    if (CPersistObject* object = GetObjectA())
        object->Clean();
    // With an empty path the next Save asks for a name.
    mFilePath = "";
    Broadcast(kTopPanelDataChanged, nullptr, nullptr);
}

void CTopPanel::OnFileOpen()
{
    CFilePrompter prompter(nullptr);
    prompter.AddFilter(mFilterPattern, mFilterDescription);
    if (!prompter.PromptOpen(false))
        return;
    CString extension;
    CString path = prompter.GetFile(0, extension);
    if (!path.IsEmpty())
        LoadData(path);
}

void CTopPanel::OnFileSave()
{
    if (mFilePath.IsEmpty())
        OnFileSaveAs();
    else
        SaveData();
}

void CTopPanel::OnFileSaveAs()
{
    CFilePrompter prompter(nullptr);
    prompter.AddFilter(mFilterPattern, mFilterDescription);
    if (!prompter.PromptSaveAs())
        return;
    CString extension;
    CString path = prompter.GetFile(0, extension);
    if (path.IsEmpty())
        return;
    mFilePath = path;
    SaveData();
    // Listeners hear of this because the path has changed.
    Broadcast(kTopPanelDataChanged, nullptr, nullptr);
}

void CTopPanel::OnUpdateFileCommand(CCmdUI* cmdUI)
{
    // The four commands stay enabled, even without an object or a path.
    cmdUI->Enable(TRUE);
}
