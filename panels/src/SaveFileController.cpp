/*
 * Ties the controls for an output path and its replace rule to a bound CSaveFile, in both
 * directions. Enter methods carry the user's input to the file and redraw the control from the
 * file when the setter returns false; Reflect methods carry the file's state to the controls.
 * Changes in the file arrive through Respond, committed text through ListenToMessage. Controls and
 * file may be bound in either order, since the methods skip whatever is still null or has no
 * window.
 */
#include "zkpanels/SaveFileController.h"

#include "zkpanels/ModelBinding.h"

#include "ShellOpen.h"

#include "zkbase/StringBuffer.h"
#include "zkmedia/MediaInfo.h"
#include "zkmedia/SaveFile.h"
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

void Check(CButton* button, bool checked)
{
    if (button && button->GetSafeHwnd())
        button->SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
}

} // namespace

CSaveFileController::CSaveFileController()
    : mMediaType(1), mMediaInfo(nullptr), mFile(nullptr), mAllowPromptOverwrite(true), mPathField(nullptr),
      mBrowseButton(nullptr), mExploreButton(nullptr), mPlayButton(nullptr), mOverwriteButton(nullptr),
      mRenameButton(nullptr), mAskButton(nullptr)
{
}

CSaveFileController::~CSaveFileController() = default;

void CSaveFileController::SetControls(CEntryField* path, CButton* browse, CButton* explore, CButton* play,
                                      CButton* overwrite, CButton* rename, CButton* ask)
{
    // The path field is bound through Rebind because its commits and its end reach
    // ListenToMessage; the buttons are plain pointers, so the owner must clear them before they
    // die.
    ZkPanels::Rebind(this, mPathField, path);
    mBrowseButton = browse;
    mExploreButton = explore;
    mPlayButton = play;
    mOverwriteButton = overwrite;
    mRenameButton = rename;
    mAskButton = ask;
    AllowPromptOverwrite(mAllowPromptOverwrite);
}

void CSaveFileController::SetFile(CSaveFile* file)
{
    if (!ZkPanels::Rebind(this, mFile, file))
        return;
    Refresh();
    // Applied again for the new file: one that arrives with the ask rule while asking is off must
    // be moved to the free-name rule.
    AllowPromptOverwrite(mAllowPromptOverwrite);
}

void CSaveFileController::SetMediaInfo(CMediaInfo* info)
{
    // Held only for the prompt's filter; dropped when it goes away.
    ZkPanels::Rebind(this, mMediaInfo, info);
}

// Keeps the rule that a bound file does not stay on ask while asking is off. The setting is stored
// even with no file or button, and SetFile and SetControls apply it later.
void CSaveFileController::AllowPromptOverwrite(bool allow)
{
    mAllowPromptOverwrite = allow;
    EnableControl(mAskButton, allow);
    if (!allow && mFile && mFile->GetFileReplace() == kFileReplaceAsk)
        mFile->SetFileReplace(kFileReplaceFreeName);
}

void CSaveFileController::ReflectFilePath()
{
    if (!mPathField || !mFile || !mPathField->GetSafeHwnd())
        return;
    mPathField->SetWindowText(mFile->GetFilePath());
    const bool hasPath = !mFile->GetFilePath().IsEmpty();
    EnableControl(mExploreButton, hasPath);
    EnableControl(mPlayButton, hasPath);
}

// A path the file does not take is replaced in the field by the one it still holds.
void CSaveFileController::EnterFilePath()
{
    if (!mPathField || !mFile || !mPathField->GetSafeHwnd())
        return;
    CString text;
    mPathField->GetWindowText(text);
    if (!mFile->SetFilePath(text))
        ReflectFilePath();
}

void CSaveFileController::FillPrompter(CFilePrompter& prompter)
{
    // Without a bound media info the splitter type falls back to 1.
    UFilePrompterTypes::FillSavePrompter(&prompter, mMediaType, mMediaInfo ? mMediaInfo->GetSplitterType() : 1);
}

void CSaveFileController::PromptFilePath()
{
    if (!mPathField || !mFile || !mPathField->GetSafeHwnd())
        return;
    CRegistry fileType("Open", "File Type", nullptr);
    // The prompter is given the address of fileType, so fileType is declared first and thus
    // destroyed last.
    CFilePrompter prompter(&fileType);
    FillPrompter(prompter);
    prompter.SetDefault(mFile->GetFilePath());
    if (!prompter.PromptSaveAs())
        return;
    CString extension;
    // The chosen path goes through the field and EnterFilePath, so a browsed path is accepted or
    // refused just like a typed one.
    mPathField->SetWindowText(prompter.GetFile(0, extension));
    EnterFilePath();
}

void CSaveFileController::ReflectFileReplace()
{
    if (!mFile || !mOverwriteButton || !mRenameButton || !mAskButton)
        return;
    const EFileReplace rule = mFile->GetFileReplace();
    if (rule != kFileReplaceAsk && rule != kFileReplaceOverwrite && rule != kFileReplaceFreeName)
        return;
    // Setting a check mark from code does not clear the other radio buttons, so the three are set
    // one by one.
    Check(mAskButton, rule == kFileReplaceAsk);
    Check(mOverwriteButton, rule == kFileReplaceOverwrite);
    Check(mRenameButton, rule == kFileReplaceFreeName);
}

void CSaveFileController::EnterFileReplace(EFileReplace rule)
{
    if (!mFile)
        return;
    // The click may already have moved the mark, so a false return puts it back to the file's
    // rule.
    if (!mFile->SetFileReplace(rule))
        ReflectFileReplace();
}

void CSaveFileController::EnterFileReplaceOverwrite()
{
    EnterFileReplace(kFileReplaceOverwrite);
}

void CSaveFileController::EnterFileReplaceRename()
{
    EnterFileReplace(kFileReplaceFreeName);
}

void CSaveFileController::EnterFileReplaceAsk()
{
    // The ask choice is unavailable while a scheduled start is armed.
    if (!mAllowPromptOverwrite) {
        ReflectFileReplace();
        return;
    }
    EnterFileReplace(kFileReplaceAsk);
}

void CSaveFileController::OpenFile()
{
    if (mFile)
        ZkPanels::OpenExistingPath(mFile->GetFilePath());
}

void CSaveFileController::OpenFolder()
{
    if (mFile)
        ZkPanels::OpenExistingPath(mFile->GetPathOnly());
}

void CSaveFileController::Refresh()
{
    ReflectFilePath();
    ReflectFileReplace();
}

void CSaveFileController::Enable()
{
    EnableControl(mPathField, true);
    EnableControl(mBrowseButton, true);
    EnableControl(mOverwriteButton, true);
    EnableControl(mRenameButton, true);
    EnableControl(mAskButton, mAllowPromptOverwrite);
    // Explore and Play are left to this call, which enables them by whether the path is empty.
    Refresh();
}

void CSaveFileController::Disable()
{
    EnableControl(mPathField, false);
    EnableControl(mBrowseButton, false);
    EnableControl(mOverwriteButton, false);
    EnableControl(mRenameButton, false);
    EnableControl(mAskButton, false);
}

// The flag is lowered for an empty file name but not raised here, so the caller must start it as
// true.
char* CSaveFileController::GetText(bool& complete)
{
    if (!mFile)
        return UStringBuffer::Text("");
    CString name = mFile->GetFileNameOnly();
    if (name.IsEmpty())
        complete = false;
    return UStringBuffer::Text(name);
}

bool CSaveFileController::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    if (message == CEntryField::kEntryCommitted && mPathField && p1 == static_cast<const void*>(mPathField)) {
        EnterFilePath();
        return true;
    }
    // Message 0 is taken as the end of the object in p1; a pointer kept past it would dangle. The
    // base class still gets the message.
    if (message == 0) {
        ZkPanels::ForgetIfGone(mFile, p1);
        ZkPanels::ForgetIfGone(mMediaInfo, p1);
        ZkPanels::ForgetIfGone(mPathField, p1);
    }
    return CObjectController::ListenToMessage(message, p1, p2);
}

bool CSaveFileController::Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b)
{
    if (what == CPersistFile::kFilePathChanged) {
        ReflectFilePath();
        return true;
    }
    if (what == CSaveFile::kFileReplaceChanged) {
        ReflectFileReplace();
        return true;
    }
    return CObjectController::Respond(what, sender, a, b);
}
