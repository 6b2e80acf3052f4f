/*
 * Keeps a control in step with a CDirectShowGraph: it listens to the graph's messages and runs a
 * timer whose ticks call ReflectSeeker. The timer starts when a graph is set and stops when the
 * graph goes or its seeker is disconnected. The version check shares nothing with it.
 */
#include "zkengine/DirectShowInterface.h"

// The class library first: its ASSERT stands over the base classes' one.
#include "zkwinui/ShellUtils.h"
#include "zkwinui/WebAddresses.h"
#include "plat/user.h"
#include "zkengine/DirectShowGraph.h"
#include "zkengine/DirectShowUtils.h"

bool UDirectShowInterface::CheckValidVersion(bool needsWmf)
{
    // Versions are compared in hexadecimal, so 0x800 stands for 8.0 and 0x900 for 9.0. The Windows
    // Media check runs only on request and after DirectX has passed.
    if (UDirectShowUtils::GetDXVersion() < 0x800) {
        MessageBox(nullptr,
                   "This software requires DirectX 8.0 and above to run. Please install the latest version of "
                   "DirectX.",
                   nullptr, MB_OK);
        UShellUtils::Open(UWebAddresses::GetDxDownloadAddress());
        return false;
    }
    if (needsWmf && UDirectShowUtils::GetWMFVersion() < 0x900) {
        MessageBox(nullptr,
                   "This software requires Windows Media Format 9.0 and above to run. Please install the latest "
                   "version of WMF.",
                   nullptr, MB_OK);
        UShellUtils::Open(UWebAddresses::GetWmfDownloadAddress());
        return false;
    }
    return true;
}

CDirectShowInterface::CDirectShowInterface() : mGraph(nullptr)
{
    mTimer.AddListener(this);
}

CDirectShowInterface::~CDirectShowInterface()
{
    // Leaves the graph's listener list before this object goes.
    SetGraph(nullptr);
    mTimer.Deactivate();
    mTimer.RemoveListener(this);
}

void CDirectShowInterface::SetGraph(CDirectShowGraph* graph)
{
    // Setting the same graph twice must not register this listener twice.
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
        // The handled flag is left alone, so the graph still stops itself unless another listener
        // claims the completion.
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
