/*
 * Links a path field and its browse, explore and play buttons to one CPersistFile. Typed text
 * arrives as a commit message from the field, and a prompted path is first written into the field;
 * both then go through EnterFilePath into the file. A path change in the file comes back through
 * Respond and ReflectFilePath. Whether prompts open or save is fixed at construction, and the
 * derived controllers at the end supply their own file filters.
 */
#include "zkpanels/FilePathController.h"

#include "zkpanels/ModelBinding.h"

#include "ShellOpen.h"

#include "zkbase/StringBuffer.h"
#include "zkmedia/MediaInfo.h"
#include "zkmedia/MediaTypes.h"
#include "zkmedia/PersistFile.h"
#include "zkwinui/DirectoryPrompter.h"
#include "zkwinui/EntryField.h"
#include "zkwinui/FilePrompter.h"
#include "zkwinui/FilePrompterTypes.h"
#include "zkwinui/Registry.h"

namespace {

void EnableControl(CWnd* control, bool enable)
{
    if (control && control->GetSafeHwnd())
        control->EnableWindow(enable ? TRUE : FALSE);
}

} // namespace

CFilePathController::CFilePathController(bool openFile)
    : mOpenFile(openFile), mIsDirectory(false), mMediaType(1), mMediaInfo(nullptr), mFile(nullptr),
      mPathField(nullptr), mBrowseButton(nullptr), mExploreButton(nullptr), mPlayButton(nullptr)
{
}

CFilePathController::~CFilePathController() = default;

void CFilePathController::SetControls(CEntryField* path, CButton* browse, CButton* explore, CButton* play)
{
    // The field goes through Rebind because its commit messages are handled in ListenToMessage;
    // the buttons are only stored. Nothing is redrawn here, so a file bound earlier needs a
    // Refresh.
    ZkPanels::Rebind(this, mPathField, path);
    mBrowseButton = browse;
    mExploreButton = explore;
    mPlayButton = play;
}

void CFilePathController::SetFile(CPersistFile* file)
{
    if (ZkPanels::Rebind(this, mFile, file))
        Refresh();
}

void CFilePathController::SetMediaInfo(CMediaInfo* info)
{
    ZkPanels::Rebind(this, mMediaInfo, info);
}

void CFilePathController::ReflectFilePath()
{
    if (!mPathField || !mFile || !mPathField->GetSafeHwnd())
        return;
    mPathField->SetWindowText(mFile->GetFilePath());
    const bool hasPath = !mFile->GetFilePath().IsEmpty();
    // Exploring and playing need a path, so both buttons are disabled while it is empty. The
    // browse button stays as it is.
    EnableControl(mExploreButton, hasPath);
    EnableControl(mPlayButton, hasPath);
}

void CFilePathController::EnterFilePath()
{
    if (!mPathField || !mFile || !mPathField->GetSafeHwnd())
        return;
    CString text;
    mPathField->GetWindowText(text);
    // When SetFilePath returns false, the field is put back to the path the file still holds.
    if (!mFile->SetFilePath(text))
        ReflectFilePath();
}

void CFilePathController::FillPrompter(CFilePrompter& prompter)
{
    if (mOpenFile)
        UFilePrompterTypes::FillOpenPrompter(&prompter, mMediaType, mMediaType);
    else
        UFilePrompterTypes::FillSavePrompter(&prompter, mMediaType, mMediaInfo ? mMediaInfo->GetSplitterType() : 1);
}

void CFilePathController::PromptFilePath()
{
    if (!mPathField || !mFile || !mPathField->GetSafeHwnd())
        return;
    if (mIsDirectory) {
        CDirectoryPrompter prompter;
        if (!(mOpenFile ? prompter.PromptOpen() : prompter.PromptSaveAs()))
            return;
        // The field is set first because EnterFilePath reads its text from there. A cancelled
        // prompt has already returned and leaves both field and file unchanged.
        mPathField->SetWindowText(prompter.GetPath());
        EnterFilePath();
        return;
    }
    // Declared before the prompter, which receives its address, so that it is destroyed after it.
    CRegistry fileType("Open", "File Type", nullptr);
    CFilePrompter prompter(&fileType);
    FillPrompter(prompter);
    prompter.SetDefault(mFile->GetFilePath());
    if (!(mOpenFile ? prompter.PromptOpen(false) : prompter.PromptSaveAs()))
        return;
    CString extension;
    mPathField->SetWindowText(prompter.GetFile(0, extension));
    EnterFilePath();
}

void CFilePathController::OpenFile()
{
    if (mFile)
        ZkPanels::OpenExistingPath(mFile->GetFilePath());
}

void CFilePathController::OpenFolder()
{
    if (mFile)
        ZkPanels::OpenExistingPath(mFile->GetPathOnly());
}

void CFilePathController::Refresh()
{
    ReflectFilePath();
}

void CFilePathController::Enable()
{
    EnableControl(mPathField, true);
    EnableControl(mBrowseButton, true);
    Refresh();
}

void CFilePathController::Disable()
{
    EnableControl(mPathField, false);
    EnableControl(mBrowseButton, false);
}

char* CFilePathController::GetText(bool& complete)
{
    if (!mFile)
        return UStringBuffer::Text("");
    CString name = mFile->GetFileNameOnly();
    // The flag is only ever lowered here and never set to true, so the caller must initialise it.
    // An empty file name clears it; without a file it is left as it was.
    if (name.IsEmpty())
        complete = false;
    return UStringBuffer::Text(name);
}

bool CFilePathController::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    // The sender is compared with this controller's own field, so a commit from another field goes
    // on to the base class.
    if (message == CEntryField::kEntryCommitted && mPathField && p1 == static_cast<const void*>(mPathField)) {
        EnterFilePath();
        return true;
    }
    if (message == 0) {
        ZkPanels::ForgetIfGone(mFile, p1);
        ZkPanels::ForgetIfGone(mMediaInfo, p1);
        ZkPanels::ForgetIfGone(mPathField, p1);
    }
    return CObjectController::ListenToMessage(message, p1, p2);
}

bool CFilePathController::Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b)
{
    if (what == CPersistFile::kFilePathChanged) {
        ReflectFilePath();
        return true;
    }
    return CObjectController::Respond(what, sender, a, b);
}

// Offers the same single filter for opening and saving.
void CDvdFilePathController::FillPrompter(CFilePrompter& prompter)
{
    prompter.AddFilter("*.ifo", "DVD Navigation File - IFO");
}

void CTonveraFilePathController::FillPrompter(CFilePrompter& prompter)
{
    static const char* const kMp3[] = {"*.mp3", "MPEG Layer-3 (*.mp3)"};
    static const char* const kWav[] = {"*.wav", "Audio for Windows (*.wav)"};
    if (IsOpenFile()) {
        prompter.AddFilter(kMp3[0], kMp3[1]);
        prompter.AddFilter(kWav[0], kWav[1]);
        return;
    }
    // When saving, the filter follows the chosen type: MPEG-1 offers only *.mp3 and WAV only
    // *.wav. Any other type, or no media info, adds no filter. When opening, both are offered.
    if (!GetMediaInfo())
        return;
    if (GetMediaInfo()->GetSplitterType() == kSplitterMpeg1)
        prompter.AddFilter(kMp3[0], kMp3[1]);
    else if (GetMediaInfo()->GetSplitterType() == kSplitterWav)
        prompter.AddFilter(kWav[0], kWav[1]);
}
