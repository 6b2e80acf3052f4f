/*
 * Sends trace text to the registered CTracer, which is the first one constructed while none is
 * registered; without one, Trace drops the text.
 */
#include "zksystem/Tracer.h"

CTracer* CTracer::sTracer = nullptr;

CTracer::CTracer()
{
    if (sTracer == nullptr)
        sTracer = this;
}

CTracer::~CTracer()
{
    if (sTracer == this)
        sTracer = nullptr;
}

bool CTracer::LoadLibraryA()
{
    return false;
}

void CTracer::Trace(const char* text)
{
    if (sTracer != nullptr)
        sTracer->DebugTrace(text);
}

void CTracer::DebugTrace(const char* text) {}
