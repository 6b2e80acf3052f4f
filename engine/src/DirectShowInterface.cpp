#include "zkengine/DirectShowInterface.h"

#include "zkengine/DirectShowGraph.h"

CDirectShowInterface::CDirectShowInterface() : mGraph(nullptr)
{
    mTimer.AddListener(this);
}

CDirectShowInterface::~CDirectShowInterface()
{
    SetGraph(nullptr);
    mTimer.Deactivate();
    mTimer.RemoveListener(this);
}

void CDirectShowInterface::SetGraph(CDirectShowGraph* graph)
{
    if (graph == mGraph)
        return;
    if (mGraph != nullptr)
        mGraph->RemoveListener(this);
    mGraph = graph;
    if (graph != nullptr)
        graph->AddListener(this);
    ReflectState();
}

void CDirectShowInterface::EnableSeeker(bool on)
{
    if (on)
        mTimer.Activate(10);
    else
        mTimer.Deactivate();
}

void CDirectShowInterface::ReflectState()
{
    EnableSeeker(mGraph != nullptr);
}

bool CDirectShowInterface::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    switch (message) {
    case CDirectShowGraph::kSeekerConnected:
        EnableSeeker(true);
        return true;
    case CDirectShowGraph::kSeekerDisconnected:
        EnableSeeker(false);
        return true;
    case CDirectShowGraph::kGraphCompleted:
        return true;
    case CDirectShowGraph::kStateChanged:
        ReflectState();
        return true;
    case CTimer::kTimerFired:
        ReflectSeeker();
        return true;
    default:
        return CListener::ListenToMessage(message, p1, p2);
    }
}
