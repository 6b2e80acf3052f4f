#pragma once

#include "zkengine/ZkEngineExport.h"

class CPath;

// Registers the program's filter modules with the system: runs the
// registration tool silently on each, one process per module, without
// waiting. The program directory's filter modules are the shared objects
// named libzktiming.so, libzkaudiofmt.so, libzksinks.so and libzkvideofx.so
// (their Windows names end in ".ax"); nothing of the package constructs it.
class ZKENGINE_API StFilterRegistration {
public:
    StFilterRegistration();

    // For a file: starts command + the quoted full path. For a folder:
    // Execute on each entry in order.
    static void Execute(const char* command, CPath* path);
    // Whether a file name is one of the filter modules'.
    static bool IsFilterModule(const char* fileName);
};
