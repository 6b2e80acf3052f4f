#pragma once

#include "zkbase/Broadcaster.h"
#include "zkengine/ZkEngineExport.h"
#include "zkwinui/Timer.h"

// The start-up check of the runtime versions the engine needs.
class ZKENGINE_API UDirectShowInterface {
public:
    UDirectShowInterface() = delete;

    // False, after telling the user and opening the download page, when
    // DirectX 8.0 is missing, or Windows Media Format 9 when it is required.
    static bool CheckValidVersion(bool needsWmf);
};

// CDirectShowInterface: the base of user-interface objects that follow one
// graph. It listens to the graph's broadcasts and runs a 10 ms timer while
// a seeker exists; each tick calls ReflectSeeker.
class CDirectShowGraph;

class ZKENGINE_API CDirectShowInterface : public CListener {
public:
    CDirectShowInterface();
    CDirectShowInterface(const CDirectShowInterface&) = delete;
    CDirectShowInterface& operator=(const CDirectShowInterface&) = delete;
    ~CDirectShowInterface() override;

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;
    virtual void EnableSeeker(bool on);
    virtual void ReflectState();
    virtual void ReflectSeeker() {}

    void SetGraph(CDirectShowGraph* graph);
    CDirectShowGraph* GetGraph() const { return mGraph; }
    CTimer& GetTimer() { return mTimer; }

protected:
    CDirectShowGraph* mGraph;
    CTimer mTimer;
};
