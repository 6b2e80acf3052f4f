/*
 * Default base for a source chain: Create runs the build, create and connect steps in that order
 * and stops at the first that fails. All three fail here, so a derived class must override each of
 * them.
 */
#include "zkengine/InputFilters.h"

CInputFilters::CInputFilters(CDirectShowGraph* graph) : mGraph(graph), mDecodeVideo(true), mDecodeAudio(true) {}

CInputFilters::~CInputFilters() = default;

bool CInputFilters::Create()
{
    return BuildFilters() && CreateFilters() && ConnectFilters();
}

bool CInputFilters::BuildFilters() { return false; }
bool CInputFilters::CreateFilters() { return false; }
void CInputFilters::Release() {}
CFilterPin* CInputFilters::GetVideoPin() { return nullptr; }
CFilterPin* CInputFilters::GetAudioPin() { return nullptr; }
bool CInputFilters::ConnectFilters() { return false; }
void CInputFilters::DisconnectFilters() {}

bool CInputFilters::GetPosition(double& seconds)
{
    (void)seconds;
    return false;
}
