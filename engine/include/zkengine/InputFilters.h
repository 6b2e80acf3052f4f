// CInputFilters: the front half of a graph an administrator builds. A chain
// makes its filter wrappers (BuildFilters), creates them in the graph
// (CreateFilters), connects them among themselves (ConnectFilters) and
// hands out the pins that carry video and audio. The chain owns its
// wrappers; the pins belong to the wrappers and stay valid until Release.
#pragma once

#include "zkengine/ZkEngineExport.h"

class CDirectShowGraph;
class CFilterPin;

class ZKENGINE_API CInputFilters {
public:
    explicit CInputFilters(CDirectShowGraph* graph);
    CInputFilters(const CInputFilters&) = delete;
    CInputFilters& operator=(const CInputFilters&) = delete;
    virtual ~CInputFilters();

    // BuildFilters, CreateFilters, ConnectFilters; false at the first false.
    virtual bool Create();
    virtual bool BuildFilters();
    virtual bool CreateFilters();
    virtual void Release();
    virtual CFilterPin* GetVideoPin();
    virtual CFilterPin* GetAudioPin();
    virtual bool ConnectFilters();
    virtual void DisconnectFilters();
    virtual bool GetPosition(double& seconds);

    void SetDecodeVideo(bool decode) { mDecodeVideo = decode; }
    void SetDecodeAudio(bool decode) { mDecodeAudio = decode; }
    bool GetDecodeVideo() const { return mDecodeVideo; }
    bool GetDecodeAudio() const { return mDecodeAudio; }
    CDirectShowGraph* GetGraph() const { return mGraph; }

protected:
    CDirectShowGraph* mGraph;
    bool mDecodeVideo;
    bool mDecodeAudio;
};
