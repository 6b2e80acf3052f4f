// CFilterPin: one pin of a filter wrapper, named by how it is found (by
// tag in its name or id, by index among the pins of its direction, or by
// the media type it offers), found when first needed and connected
// directly to another pin wrapper through the graph wrapper.
//
// The free helpers below search a filter's pins and read a pin's types;
// each releases what it asks for, and the three searches hand back a pin
// with one reference the caller owns.
#pragma once

#include "plat/afx.h"
#include "plat/dshow.h"

#include "zkengine/ZkEngineExport.h"

class CDirectShowFilter;
class CDirectShowGraph;

class ZKENGINE_API CFilterPin {
public:
    CFilterPin(CDirectShowFilter* filter, const char* tag, bool input);
    CFilterPin(const CFilterPin&) = delete;
    CFilterPin& operator=(const CFilterPin&) = delete;
    virtual ~CFilterPin();

    void SetMediaType(GUID major, GUID subtype);
    void SearchTag(const char* tag, bool on);
    void MakeDynamic(bool dynamic) { mDynamic = dynamic; }
    void SetIndex(int index) { mIndex = index; }
    // Takes over the caller's reference to the pin; a pin held before is
    // released.
    void SetPin(IPin* pin);

    bool IsInputPin() const { return mInput; }
    CDirectShowGraph* GetGraph() const;
    CFilterPin* GetConnectedPin() const { return mPeer; }
    CDirectShowFilter* GetFilter() const { return mFilter; }

    IPin* GetPin();
    bool Connect(CFilterPin* other, const AM_MEDIA_TYPE* type);
    void Disconnect();
    void Release();

    bool HasSubType(const GUID& subtype);
    bool HasFormatType(const GUID& format);
    bool GetTypes(GUID& major, GUID& subtype, GUID& format);

private:
    // Calls the function with each of the pin's media types (the
    // connection's type when connected) until it answers true.
    template <class F> bool AnyType(F&& f);

    CDirectShowFilter* mFilter;
    CString mTag;
    bool mInput;
    IPin* mPin;
    CFilterPin* mPeer;
    GUID mMajorType;
    GUID mSubType;
    bool mSearchByTag;
    bool mDynamic;
    int mIndex;
};

ZKENGINE_API IPin* FindPinByMediaType(IBaseFilter* filter, bool input, const GUID& major, const GUID& subtype);
ZKENGINE_API IPin* FindPinByTag(IBaseFilter* filter, bool input, const char* tag);
ZKENGINE_API IPin* FindPinByIndex(IBaseFilter* filter, bool input, int index);
// When `type` is given the matching type is handed out (free it with
// DeleteMediaType).
ZKENGINE_API bool PinOffersMediaType(IPin* pin, const GUID& major, const GUID& subtype,
                                     AM_MEDIA_TYPE** type = nullptr);
ZKENGINE_API bool HasUncompressedVideoType(CFilterPin* pin);
ZKENGINE_API bool HasPcmAudioType(CFilterPin* pin);
ZKENGINE_API bool GetVideoTypeInfo(CFilterPin* pin, unsigned short& width, unsigned short& height, double& frameRate,
                                   double& aspect);
ZKENGINE_API bool GetBestPcmFormat(CFilterPin* pin, unsigned long& sampleRate, unsigned short& channels,
                                   unsigned short& bits);
ZKENGINE_API bool GetFirstAudioFormat(CFilterPin* pin, unsigned long& sampleRate, unsigned short& channels);
ZKENGINE_API bool GetHighestBitsPerSample(CFilterPin* pin, unsigned short& bits);
