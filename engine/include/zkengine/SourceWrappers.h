// The file sources of the input chains: any file through the graph's own
// choice of source, and the readers created by class id that load a path.
#pragma once

#include "zkengine/FilterWrappers.h"

struct IFileSourceFilter;

// The graph picks and adds the source for the path; no prompt.
class ZKENGINE_API CFileSourceWrapper : public CSourceFilterWrapper {
public:
    CFileSourceWrapper(CDirectShowGraph* graph, const char* name);
    bool Create() override;
    void SetPath(const char* path) { mPath = path ? path : ""; }
    const CString& GetPath() const { return mPath; }

protected:
    CString mPath;
};

// A reader created by class id that loads the path; "Video Out" is the
// first output, "Audio Out" the second.
class ZKENGINE_API CWmSourceWrapper : public CFileSourceWrapper {
public:
    CWmSourceWrapper(CDirectShowGraph* graph, const char* name);
    ~CWmSourceWrapper() override;
    bool Create() override;
    void Release() override;
    CFilterPin* GetVideoPin() { return mVideoPin; }
    CFilterPin* GetAudioPin() { return mAudioPin; }

protected:
    IFileSourceFilter* mFileSource;
    CFilterPin* mVideoPin;
    CFilterPin* mAudioPin;
};

// The Windows Media reader: both outputs are found by their media types.
class ZKENGINE_API CWmAsfReaderWrapper : public CWmSourceWrapper {
public:
    CWmAsfReaderWrapper(CDirectShowGraph* graph, const char* name);
};

// The maker's own reader; its outputs are found by their media types.
class ZKENGINE_API CMediaFileReaderWrapper : public CWmSourceWrapper {
public:
    CMediaFileReaderWrapper(CDirectShowGraph* graph, const char* name);
};
