// Output filter chains: the back half of a graph an administrator builds.
// COutputFilters is the contract the administrator drives: Create (build
// and create the wrappers), Connect to the input chain's video and audio
// pins, Disconnect, Release. CStandardOutputFilters holds the common shape
// of the writing chains (a video head, an audio head, a multiplexer, a
// sink) and the order they are created, released and disconnected in;
// CFileOutputFilters hands the output path to the sink before the sink is
// created. The chain owns its wrappers and deletes them after Release.
#pragma once

#include "plat/afx.h"

#include "zkengine/ZkEngineExport.h"

class CDirectShowGraph;
class CFilterPin;
class CTransformFilterWrapper;
class CMultiplexerFilter;
class CSinkFilterWrapper;

class ZKENGINE_API COutputFilters {
public:
    explicit COutputFilters(CDirectShowGraph* graph);
    COutputFilters(const COutputFilters&) = delete;
    COutputFilters& operator=(const COutputFilters&) = delete;
    virtual ~COutputFilters();

    // BuildFilters, then CreateFilters; false at the first false.
    virtual bool Create();
    virtual bool BuildFilters();
    virtual bool CreateFilters();
    virtual void Release();
    // Either pin may be null; the chain decides what it needs.
    virtual bool Connect(CFilterPin* videoPin, CFilterPin* audioPin);
    virtual void Disconnect();
    virtual bool GetPassTime(double& seconds);
    virtual bool GetPosition(double& seconds);

    CDirectShowGraph* GetGraph() const { return mGraph; }

protected:
    CDirectShowGraph* mGraph;
};

class ZKENGINE_API CStandardOutputFilters : public COutputFilters {
public:
    explicit CStandardOutputFilters(CDirectShowGraph* graph);
    // Releases, then deletes the four members.
    ~CStandardOutputFilters() override;

    // Video head, audio head, multiplexer, sink; the null ones skipped.
    bool CreateFilters() override;
    // Sink, multiplexer, audio head, video head.
    void Release() override;
    // The sink's input, the multiplexer's audio and video inputs, the
    // video head's and the audio head's inputs.
    void Disconnect() override;

    virtual CFilterPin* GetVideoHeadPin();
    virtual CFilterPin* GetAudioHeadPin();

    void SetWithVideo(bool with) { mWithVideo = with; }
    void SetWithAudio(bool with) { mWithAudio = with; }
    bool GetWithVideo() const { return mWithVideo; }
    bool GetWithAudio() const { return mWithAudio; }

    CTransformFilterWrapper* GetVideoHead() const { return mVideoHead; }
    CTransformFilterWrapper* GetAudioHead() const { return mAudioHead; }
    CMultiplexerFilter* GetMultiplexer() const { return mMultiplexer; }
    CSinkFilterWrapper* GetSink() const { return mSink; }

protected:
    CTransformFilterWrapper* mVideoHead;
    CTransformFilterWrapper* mAudioHead;
    CMultiplexerFilter* mMultiplexer;
    CSinkFilterWrapper* mSink;
    bool mWithVideo;
    bool mWithAudio;
};

class ZKENGINE_API CFileOutputFilters : public CStandardOutputFilters {
public:
    explicit CFileOutputFilters(CDirectShowGraph* graph);

    // Gives the sink the output path, then creates the members.
    bool CreateFilters() override;

    void SetPath(const char* path) { mPath = path ? path : ""; }
    const CString& GetPath() const { return mPath; }

protected:
    // Hands the path to the sink; the file writers take it, a chain whose
    // sink is another writer overrides this.
    virtual void PassPathToSink();

    CString mPath;
};
