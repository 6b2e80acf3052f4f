// The "Record to" row: an output path with its browse, play and explore
// buttons and the rule for an existing file, bound to a CSaveFile.
#pragma once

#include "zkpanels/ZkPanelsExport.h"

#include "zkbase/ObjectController.h"
#include "zkmedia/MediaTypes.h"

#include "plat/afx.h"

class CEntryField;
class CFilePrompter;
class CMediaInfo;
class CSaveFile;

class ZKPANELS_API CSaveFileController : public CObjectController {
public:
    CSaveFileController();
    ~CSaveFileController() override;

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;
    bool Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b) override;
    void Refresh() override;
    void Enable() override;
    void Disable() override;
    virtual void FillPrompter(CFilePrompter& prompter);
    virtual char* GetText(bool& complete);
    using CObjectController::GetText;

    void SetControls(CEntryField* path, CButton* browse, CButton* explore, CButton* play, CButton* overwrite,
                     CButton* rename, CButton* ask);
    void SetFile(CSaveFile* file);
    CSaveFile* GetFile() const { return mFile; }
    void SetMediaType(LONG mediaType) { mMediaType = mediaType; }
    void SetMediaInfo(CMediaInfo* info);
    // False makes the ask choice unavailable and turns an ask rule into the
    // free-name rule.
    void AllowPromptOverwrite(bool allow);

    void ReflectFilePath();
    void EnterFilePath();
    void PromptFilePath();
    void ReflectFileReplace();
    void EnterFileReplaceOverwrite();
    void EnterFileReplaceRename();
    void EnterFileReplaceAsk();
    void OpenFile();
    void OpenFolder();

private:
    void EnterFileReplace(EFileReplace rule);

    LONG mMediaType;
    CMediaInfo* mMediaInfo;
    CSaveFile* mFile;
    bool mAllowPromptOverwrite;
    CEntryField* mPathField;
    CButton* mBrowseButton;
    CButton* mExploreButton;
    CButton* mPlayButton;
    CButton* mOverwriteButton;
    CButton* mRenameButton;
    CButton* mAskButton;
};
