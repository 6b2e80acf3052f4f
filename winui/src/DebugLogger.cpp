/*
 * Writes numbered texts to log.ini when the "Enable" value is 1. The first live logger serves the
 * static Log; without a logger or log file, texts are dropped.
 */
#include "zkwinui/DebugLogger.h"

#include <charconv>
#include <new>

#include "zkwinui/DirectoryUtils.h"

CDebugLogger* CDebugLogger::sLogger = nullptr;

CDebugLogger::CDebugLogger() : mSwitch("Debug", "Enable", nullptr)
{
    if (!sLogger)
        sLogger = this;
    if (mSwitch.GetValue(0) == 1) {
        mLogFile = new (std::nothrow) CIniProfile;
        if (mLogFile) {
            mEnabled = true;
            mLogFile->SetIniFile(UDirectoryUtils::GetAppDirectory() + "log.ini");
        }
    }
}

CDebugLogger::~CDebugLogger()
{
    // Must come before the delete, because LogText writes through mLogFile.
    LogText("End Log");
    delete mLogFile;
    mLogFile = nullptr;
    if (sLogger == this)
        sLogger = nullptr;
}

void CDebugLogger::LogText(const char* text)
{
    if (!mLogFile)
        return;
    ++mLineNumber;
    char key[16] = {};
    // to_chars writes no terminator; the zeroed array and the byte held back provide it.
    std::to_chars(key, key + sizeof(key) - 1, mLineNumber);
    CRegistry("Debug", key, mLogFile).SetTextValue(text ? text : "");
}

void CDebugLogger::Log(const char* text)
{
    if (sLogger)
        sLogger->LogText(text);
}

extern "C" void Trace(const char*, ...) {}

extern "C" void DebugTrace(const char*, ...) {}
