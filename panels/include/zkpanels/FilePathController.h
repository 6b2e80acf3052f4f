// A path field with browse, explore and play buttons bound to a plain
// CPersistFile: an input or output file, or a folder.
#pragma once

#include "zkpanels/ZkPanelsExport.h"

#include "zkbase/ObjectController.h"

#include "plat/afx.h"

// Ties a path field and its three buttons to a CPersistFile, with one class serving input files,
// output files and folders through two flags. The file prompt is set up in the virtual
// FillPrompter, so the two subclasses change which files are offered and inherit everything else.
// Controls, file and media info are held as pointers and come from the owner.
class CEntryField;
class CFilePrompter;
class CMediaInfo;
class CPersistFile;

class ZKPANELS_API CFilePathController : public CObjectController {
public:
    // The mode given here is only a starting value, since SetOpenFile can change it later.
    explicit CFilePathController(bool openFile);
    ~CFilePathController() override;

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;
    bool Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b) override;
    void Refresh() override;
    void Enable() override;
    void Disable() override;
    virtual void FillPrompter(CFilePrompter& prompter);
    virtual char* GetText(bool& complete);
    using CObjectController::GetText;

    void SetControls(CEntryField* path, CButton* browse, CButton* explore, CButton* play);
    void SetFile(CPersistFile* file);
    CPersistFile* GetFile() const { return mFile; }
    void SetMediaType(LONG mediaType) { mMediaType = mediaType; }
    void SetMediaInfo(CMediaInfo* info);
    // Only stores the flag, as SetOpenFile and SetMediaType do; controls already on screen are not
    // refreshed by the call.
    void SetIsDirectory(bool isDirectory) { mIsDirectory = isDirectory; }
    void SetOpenFile(bool openFile) { mOpenFile = openFile; }

    void ReflectFilePath();
    void EnterFilePath();
    void PromptFilePath();
    void OpenFile();
    void OpenFolder();

protected:
    bool IsOpenFile() const { return mOpenFile; }
    CMediaInfo* GetMediaInfo() const { return mMediaInfo; }

private:
    bool mOpenFile;
    bool mIsDirectory;
    LONG mMediaType;
    CMediaInfo* mMediaInfo;
    CPersistFile* mFile;
    CEntryField* mPathField;
    CButton* mBrowseButton;
    CButton* mExploreButton;
    CButton* mPlayButton;
};

// DVD navigation files only.
class ZKPANELS_API CDvdFilePathController : public CFilePathController {
public:
    // Takes no mode argument and starts out in open mode, because the base class receives true.
    CDvdFilePathController() : CFilePathController(true) {}
    void FillPrompter(CFilePrompter& prompter) override;
};

// MP3 and WAV files.
class ZKPANELS_API CTonveraFilePathController : public CFilePathController {
public:
    explicit CTonveraFilePathController(bool openFile) : CFilePathController(openFile) {}
    void FillPrompter(CFilePrompter& prompter) override;
};
