// Wrappers of the system's own filters (the filter modules zktiming,
// zkaudiofmt, zksinks and zkvideofx), placed by CLSID. A creation failure
// asks the user to reinstall, except for the resampler and the test
// sources, which fail silently.
#pragma once

#include "zkengine/FilterWrappers.h"

struct IPulseRegulatorControl;
struct IColorConverter;
struct IVideoTestSizes;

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

// Paces video at the stored rate; the settings are handed over at Create.
class ZKENGINE_API CPulseRegulatorWrapper : public COwnTransformWrapper {
public:
    CPulseRegulatorWrapper(CDirectShowGraph* graph, const char* name);
    ~CPulseRegulatorWrapper() override;
    bool Create() override;
    void Release() override;
    void SetFrameRate(double fps) { mFrameRate = fps; }
    double GetFrameRate() const { return mFrameRate; }

protected:
    IPulseRegulatorControl* mControl;
    double mFrameRate;
    bool mFixedFrameRate;
};

class ZKENGINE_API CAudioIndicatorWrapper : public COwnTransformWrapper {
public:
    CAudioIndicatorWrapper(CDirectShowGraph* graph, const char* name);
};

// Converts colours and scales to the stored size. An aspect ratio of
// exactly 0 takes the stream's own.
class ZKENGINE_API CColorConverterWrapper : public COwnTransformWrapper {
public:
    CColorConverterWrapper(CDirectShowGraph* graph, const char* name);
    ~CColorConverterWrapper() override;
    bool Create() override;
    void Release() override;
    // Hands the size to a created filter again (after its pins connect).
    void ApplySize();

    void SetUseInputSize(bool on) { mUseInputSize = on; }
    void SetWidth(unsigned short width) { mWidth = width; }
    void SetHeight(unsigned short height) { mHeight = height; }
    void SetInputAspectRatio(double ratio) { mInputAspectRatio = ratio; }
    void SetOutputAspectRatio(double ratio) { mOutputAspectRatio = ratio; }
    void SetScaling(int scaling) { mScaling = scaling; }

protected:
    IColorConverter* mConverter;
    bool mUseInputSize;
    unsigned short mWidth;
    unsigned short mHeight;
    double mInputAspectRatio;
    double mOutputAspectRatio;
    int mScaling;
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

// Offers the square probe sizes once created.
class ZKENGINE_API CVideoTestWrapper : public CSourceFilterWrapper {
public:
    CVideoTestWrapper(CDirectShowGraph* graph, const char* name);
    ~CVideoTestWrapper() override;
    bool Create() override;
    void Release() override;
    // False when the filter's pin does not answer the sizes interface.
    bool SetStandardSizes(int kind);

protected:
    IVideoTestSizes* mSizes;
};
