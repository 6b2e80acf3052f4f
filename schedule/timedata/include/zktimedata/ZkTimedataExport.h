#pragma once

#include "zkbase/PersistObject.h"

// Classes of zktimedata that other modules use are exported whole.
#define ZKTIMEDATA_API __attribute__((visibility("default")))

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
