#pragma once

#include "plat/kernel/types.h"
#include "zkwinui/Registry.h"
#include "zkwinui/ZkWinuiExport.h"

// Writes numbered lines into section [Debug] of log.ini in the program
// directory when the registry value Debug\Enable of the program's key is 1
// (read once, when the logger is built). Each run starts again at line 1.
class ZKWINUI_API CDebugLogger
{
public:
    CDebugLogger();
    CDebugLogger(const CDebugLogger&) = delete;
    CDebugLogger& operator=(const CDebugLogger&) = delete;
    // Logs "End Log".
    virtual ~CDebugLogger();

    void LogText(const char* text);
    // LogText of the first logger alive; nothing without one.
    static void Log(const char* text);

    bool IsEnabled() const { return mEnabled; }

    static CDebugLogger* sLogger;

private:
    CRegistry mSwitch;
    bool mEnabled = false;
    CIniProfile* mLogFile = nullptr;
    ULONG mLineNumber = 0;
};

// Tracing hooks; they do nothing.
extern "C" ZKWINUI_API void Trace(const char* format, ...);
extern "C" ZKWINUI_API void DebugTrace(const char* format, ...);
