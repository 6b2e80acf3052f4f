/*
 * Manages the output end of a graph in three layers. The base fixes the order of building before
 * creating; its own steps succeed without doing anything, while Connect fails until it is
 * overridden. The standard version adds an optional video head, audio head, multiplexer and sink,
 * each of which may be null, and owns them. The file version hands its path to the sink before
 * creation.
 */
#include "zkengine/OutputFilters.h"

#include "zkengine/FilterPin.h"
#include "zkengine/FilterWrappers.h"
#include "zkengine/OwnFilterWrappers.h"

COutputFilters::COutputFilters(CDirectShowGraph* graph) : mGraph(graph) {}

COutputFilters::~COutputFilters() = default;

bool COutputFilters::Create()
{
    return BuildFilters() && CreateFilters();
}

bool COutputFilters::BuildFilters() { return true; }
bool COutputFilters::CreateFilters() { return true; }
void COutputFilters::Release() {}

bool COutputFilters::Connect(CFilterPin* videoPin, CFilterPin* audioPin)
{
    (void)videoPin;
    (void)audioPin;
    return false;
}

void COutputFilters::Disconnect() {}

bool COutputFilters::GetPassTime(double& seconds)
{
    (void)seconds;
    return false;
}

bool COutputFilters::GetPosition(double& seconds)
{
    (void)seconds;
    return false;
}

CStandardOutputFilters::CStandardOutputFilters(CDirectShowGraph* graph)
    : COutputFilters(graph), mVideoHead(nullptr), mAudioHead(nullptr), mMultiplexer(nullptr), mSink(nullptr),
      mWithVideo(false), mWithAudio(false)
{
}

CStandardOutputFilters::~CStandardOutputFilters()
{
    // Runs while all four parts still exist; the deletes below then free them from the sink back
    // to the heads.
    CStandardOutputFilters::Release();
    delete mSink;
    delete mMultiplexer;
    delete mAudioHead;
    delete mVideoHead;
}

bool CStandardOutputFilters::CreateFilters()
{
    // What was created before a failure stays until Release.
    if (mVideoHead != nullptr && !mVideoHead->Create())
        return false;
    if (mAudioHead != nullptr && !mAudioHead->Create())
        return false;
    if (mMultiplexer != nullptr && !mMultiplexer->Create())
        return false;
    if (mSink != nullptr && !mSink->Create())
        return false;
    return true;
}

void CStandardOutputFilters::Release()
{
    // Goes from the sink back to the heads, the reverse of CreateFilters. Parts that a failed
    // CreateFilters never reached get the call too, and the objects themselves are kept.
    if (mSink != nullptr)
        mSink->Release();
    if (mMultiplexer != nullptr)
        mMultiplexer->Release();
    if (mAudioHead != nullptr)
        mAudioHead->Release();
    if (mVideoHead != nullptr)
        mVideoHead->Release();
}

void CStandardOutputFilters::Disconnect()
{
    // Input pins alone are handled here, starting at the sink. The pin is tested apart from its
    // filter because a filter can exist without it after a failed allocation.
    if (mSink != nullptr && mSink->GetInputPin() != nullptr)
        mSink->GetInputPin()->Disconnect();
    if (mMultiplexer != nullptr) {
        if (mMultiplexer->GetAudioInputPin() != nullptr)
            mMultiplexer->GetAudioInputPin()->Disconnect();
        if (mMultiplexer->GetVideoInputPin() != nullptr)
            mMultiplexer->GetVideoInputPin()->Disconnect();
    }
    if (CFilterPin* pin = GetVideoHeadPin())
        pin->Disconnect();
    if (CFilterPin* pin = GetAudioHeadPin())
        pin->Disconnect();
}

CFilterPin* CStandardOutputFilters::GetVideoHeadPin()
{
    return mVideoHead != nullptr ? mVideoHead->GetInputPin() : nullptr;
}

CFilterPin* CStandardOutputFilters::GetAudioHeadPin()
{
    return mAudioHead != nullptr ? mAudioHead->GetInputPin() : nullptr;
}

CFileOutputFilters::CFileOutputFilters(CDirectShowGraph* graph) : CStandardOutputFilters(graph) {}

bool CFileOutputFilters::CreateFilters()
{
    // The path has to reach the writer before the base method creates it, so this cannot move
    // below the return.
    if (mSink != nullptr)
        PassPathToSink();
    return CStandardOutputFilters::CreateFilters();
}

void CFileOutputFilters::PassPathToSink()
{
    // A sink of another class makes the cast null and is left without a path, which is not treated
    // as an error.
    if (auto* writer = dynamic_cast<CFileWriterWrapper*>(mSink))
        writer->SetPath(mPath);
}
