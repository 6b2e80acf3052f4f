// Wrappers of the system's own filters (the filter modules zktiming,
// zkaudiofmt, zksinks and zkvideofx), placed by CLSID. A creation failure
// asks the user to reinstall, except for the resampler and the test
// sources, which fail silently.
#pragma once

#include "zkengine/FilterWrappers.h"

// Two-pin wrappers whose pins are "Input" and "Output" of any type.
class ZKENGINE_API COwnTransformWrapper : public CTransformFilterWrapper {
public:
    COwnTransformWrapper(CDirectShowGraph* graph, const char* name, const GUID& clsid, const char* inTag,
                         const char* outTag, const GUID& outType, bool own);
};

class ZKENGINE_API CDoubleBufferWrapper : public COwnTransformWrapper {
public:
    CDoubleBufferWrapper(CDirectShowGraph* graph, const char* name);
};

class ZKENGINE_API CTimeCleanerWrapper : public COwnTransformWrapper {
public:
    CTimeCleanerWrapper(CDirectShowGraph* graph, const char* name);
};

class ZKENGINE_API CTimeShifterWrapper : public COwnTransformWrapper {
public:
    CTimeShifterWrapper(CDirectShowGraph* graph, const char* name);
};

class ZKENGINE_API CAudioIndicatorWrapper : public COwnTransformWrapper {
public:
    CAudioIndicatorWrapper(CDirectShowGraph* graph, const char* name);
};

class ZKENGINE_API CAudioResamplerWrapper : public COwnTransformWrapper {
public:
    CAudioResamplerWrapper(CDirectShowGraph* graph, const char* name);
};

// "Audio In" takes any type.
class ZKENGINE_API CWavMuxWrapper : public CMultiplexerFilter {
public:
    CWavMuxWrapper(CDirectShowGraph* graph, const char* name);
};

class ZKENGINE_API CMp3MuxWrapper : public CMultiplexerFilter {
public:
    CMp3MuxWrapper(CDirectShowGraph* graph, const char* name);
};

// Creates the writer and hands it the output path.
class ZKENGINE_API CFileWriterWrapper : public CSinkFilterWrapper {
public:
    CFileWriterWrapper(CDirectShowGraph* graph, const char* name);
    ~CFileWriterWrapper() override;
    bool Create() override;
    void Release() override;
    void SetPath(const char* path) { mPath = path ? path : ""; }
    const CString& GetPath() const { return mPath; }

protected:
    CString mPath;
    IFileSinkFilter* mFileSink;
};

// The system's writer: the old file is deleted first, so a shorter new
// recording leaves no tail of it.
class ZKENGINE_API CSystemFileWriterWrapper : public CFileWriterWrapper {
public:
    CSystemFileWriterWrapper(CDirectShowGraph* graph, const char* name);
    bool Create() override;
};

class ZKENGINE_API CUntimedRendererWrapper : public CSinkFilterWrapper {
public:
    CUntimedRendererWrapper(CDirectShowGraph* graph, const char* name);
};

class ZKENGINE_API CAudioTestWrapper : public CSourceFilterWrapper {
public:
    CAudioTestWrapper(CDirectShowGraph* graph, const char* name);
};
