// CDirectShowFilter: the engine's handle on one DirectShow filter. It
// creates the filter (by class id with an alternate, as a DMO inside the
// DMO wrapper filter, or as a compressor device found by name), adds it to
// its graph under its name, and removes and releases it again. Positions
// pass in seconds.
#pragma once

#include "plat/afx.h"
#include "plat/dshow.h"

#include "zkengine/FilterIds.h"
#include "zkengine/ZkEngineExport.h"

class CDirectShowGraph;

class ZKENGINE_API CDirectShowFilter {
public:
    CDirectShowFilter(CDirectShowGraph* graph, const char* name);
    CDirectShowFilter(const CDirectShowFilter&) = delete;
    CDirectShowFilter& operator=(const CDirectShowFilter&) = delete;
    virtual ~CDirectShowFilter();

    virtual bool Create();
    virtual void Release();
    virtual void PromptCreateError();
    virtual bool SetPosition(double seconds);
    virtual bool GetPosition(double& seconds);
    virtual bool GetDuration(double& seconds);
    virtual bool GetPassTime(double& seconds);

    void SetGraph(CDirectShowGraph* graph);
    void SetName(const char* name);
    void SetId(GUID id) { mClassId = id; }

    IBaseFilter* GetFilter() const { return mFilter; }
    CDirectShowGraph* GetGraph() const { return mGraph; }
    const CString& GetName() const { return mName; }

    bool CreateFilter();
    bool CreateDmo();
    bool CreateVcm();
    bool CreateAcm();

    // While false, creation failures are silent; the catalogue sets it once
    // it has looked at the system.
    static bool sPromptError;

protected:
    // Binds the first compressor device of the category whose display
    // name holds one of the match names right after a backslash or a digit.
    bool CreateCompressor(REFCLSID category);

    CDirectShowGraph* mGraph;
    IBaseFilter* mFilter;
    IMediaSeeking* mSeeking;
    IPassTime* mPassTime;
    CString mName;
    CString mFirstMatchName;
    CString mSecondMatchName;
    GUID mClassId;
    GUID mAlternateClassId;
    GUID mDmoCategory;
    bool mIsDmo;
    bool mIsVideoCompressor;
    bool mIsAudioCompressor;
    bool mOwnComponent;
    bool mSystemComponent;

private:
    IMediaSeeking* Seeking();
};

// Whether the text occurs in the display name (first occurrence, not at its
// start) right after a backslash or a decimal digit.
ZKENGINE_API bool MatchesCompressorName(const char* displayName, const char* match);
