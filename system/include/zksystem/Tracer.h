#pragma once

#include "zksystem/Library.h"

// The hook through which trace texts would leave the process. The first
// tracer constructed becomes sTracer; trace texts are discarded.
class ZKSYSTEM_API CTracer : public CLibrary {
public:
    CTracer();
    ~CTracer() override;

    // Loads nothing; answers false.
    bool LoadLibraryA() override;
    // Hands the text to sTracer when there is one.
    static void Trace(const char* text);
    void DebugTrace(const char* text);

    static CTracer* sTracer;

private:
    CTracer(const CTracer&) = delete;
    CTracer& operator=(const CTracer&) = delete;
};
