#pragma once

#include "zkbase/PersistObject.h"

// Classes of zktimedata that other modules use are exported whole. A module
// that compiles zktimedata sources into itself defines ZKTIMEDATA_COMPILED_IN:
// its copies then stay hidden, so they neither show in its exports nor bind
// to the shared library's copies inside the program.
#if defined(ZKTIMEDATA_COMPILED_IN)
#define ZKTIMEDATA_API
#else
#define ZKTIMEDATA_API __attribute__((visibility("default")))
#endif

// The members every persisted class of zktimedata declares; they are
// defined by ZKTIMEDATA_PERSIST_IMPLEMENT (but IsInstanceOf) and the meta
// classes in Startup.cpp.
#define ZKTIMEDATA_PERSIST_STUBS(Class)        \
public:                                        \
    LONG GetObjectType() override;             \
    bool IsInstanceOf(LONG type) override;     \
    CPersistObject* Clone() override;          \
    static CPersistObject* Create();           \
    static bool Initialize();                  \
    static CMetaClass sMetaClass;              \
    static bool sInitialized;
