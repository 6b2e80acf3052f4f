#pragma once

#include "plat/afx/String.h"

#include "zkbase/PersistObject.h"
#include "zkmedia/MediaTypes.h"

// Every persisted value object of zkmedia has the same stubs: its type code
// (kType), the class tests of its code and its ancestors' codes, Clone, and
// the meta-class registration (defined in the library's start-up file).
#define ZKMEDIA_PERSIST_STUBS(Class)           \
public:                                        \
    LONG GetObjectType() override;             \
    bool IsInstanceOf(LONG type) override;     \
    CPersistObject* Clone() override;          \
    static CPersistObject* Create();           \
    static bool Initialize();                  \
    static CMetaClass sMetaClass;              \
    static bool sInitialized;
