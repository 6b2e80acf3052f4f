// The family bases of the filter wrappers. Each owns the pin wrappers its
// filters' chains connect; Release releases the pins, then the filter.
#pragma once

#include "zkengine/DirectShowFilter.h"
#include "zkengine/FilterPin.h"

// One output, "Output", of any type.
class ZKENGINE_API CSourceFilterWrapper : public CDirectShowFilter {
public:
    CSourceFilterWrapper(CDirectShowGraph* graph, const char* name);
    ~CSourceFilterWrapper() override;
    void Release() override;
    virtual CFilterPin* GetOutputPin() { return mOutputPin; }

protected:
    CFilterPin* mOutputPin;
};

// One input, "Input", of any type.
class ZKENGINE_API CSinkFilterWrapper : public CDirectShowFilter {
public:
    CSinkFilterWrapper(CDirectShowGraph* graph, const char* name);
    ~CSinkFilterWrapper() override;
    void Release() override;
    CFilterPin* GetInputPin() { return mInputPin; }

protected:
    CFilterPin* mInputPin;
};

// An input and an output, made by the subclass.
class ZKENGINE_API CTransformFilterWrapper : public CDirectShowFilter {
public:
    CTransformFilterWrapper(CDirectShowGraph* graph, const char* name);
    ~CTransformFilterWrapper() override;
    void Release() override;
    virtual CFilterPin* GetInputPin() { return mInputPin; }
    virtual CFilterPin* GetOutputPin() { return mOutputPin; }

protected:
    CFilterPin* mInputPin;
    CFilterPin* mOutputPin;
};

// "Audio In" of any type, "Audio Out" audio.
class ZKENGINE_API CAudioDecoderFilter : public CTransformFilterWrapper {
public:
    CAudioDecoderFilter(CDirectShowGraph* graph, const char* name);
    virtual void Configure() {}
};

class ZKENGINE_API CAudioTransformFilterWrapper : public CTransformFilterWrapper {
public:
    CAudioTransformFilterWrapper(CDirectShowGraph* graph, const char* name);
};

// "Video In" of any type, "Video Out" video.
class ZKENGINE_API CVideoDecoderFilter : public CTransformFilterWrapper {
public:
    CVideoDecoderFilter(CDirectShowGraph* graph, const char* name);
};

// "Video In" video, "Audio In" audio, "Output" of any type.
class ZKENGINE_API CMultiplexerFilter : public CDirectShowFilter {
public:
    CMultiplexerFilter(CDirectShowGraph* graph, const char* name);
    ~CMultiplexerFilter() override;
    void Release() override;
    CFilterPin* GetVideoInputPin() { return mVideoInputPin; }
    CFilterPin* GetAudioInputPin() { return mAudioInputPin; }
    CFilterPin* GetOutputPin() { return mOutputPin; }

protected:
    CFilterPin* mVideoInputPin;
    CFilterPin* mAudioInputPin;
    CFilterPin* mOutputPin;
};

// "Input" of any type; "Video Out" video, "Audio Out" audio, "Stream Out" stream.
class ZKENGINE_API CSplitterFilter : public CDirectShowFilter {
public:
    CSplitterFilter(CDirectShowGraph* graph, const char* name);
    ~CSplitterFilter() override;
    void Release() override;
    CFilterPin* GetInputPin() { return mInputPin; }
    CFilterPin* GetVideoOutputPin() { return mVideoOutputPin; }
    CFilterPin* GetAudioOutputPin() { return mAudioOutputPin; }
    CFilterPin* GetStreamOutputPin() { return mStreamOutputPin; }

protected:
    CFilterPin* mInputPin;
    CFilterPin* mVideoOutputPin;
    CFilterPin* mAudioOutputPin;
    CFilterPin* mStreamOutputPin;
};
