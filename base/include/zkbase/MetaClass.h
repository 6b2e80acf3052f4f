#pragma once

#include "zkbase/PointerList.h"

class CPersistObject;

// The registration of one persisted class: its four-character type code and
// the factory that makes an instance. A meta class registers itself when it
// is constructed, while its type is still 0; the class sets the type (and
// the factory) in its Initialize before the next meta class is constructed.
class ZKBASE_API CMetaClass {
public:
    typedef CPersistObject* (*NewObjectFunc)();

    CMetaClass();
    virtual ~CMetaClass();

    void SetType(LONG type) { mType = type; }
    LONG GetType() const { return mType; }
    void SetNewObjectFunc(NewObjectFunc func) { mNewObject = func; }
    // The factory's new object; null without a factory or without memory.
    CPersistObject* CreateOne() const;

private:
    CMetaClass(const CMetaClass&) = delete;
    CMetaClass& operator=(const CMetaClass&) = delete;

    LONG mType;
    NewObjectFunc mNewObject;
};

// The registry of meta classes, in order of registration. Type codes need
// not be unique: lookups answer the first registration.
class ZKBASE_API CMetaClassController {
public:
    static void Initialize();
    // Appends the meta class unless a registered one has a type within 20 of
    // its present type (one that was not given its code yet).
    static void AddMetaClass(CMetaClass* metaClass);
    static void RemoveMetaClass(CMetaClass* metaClass);
    static CMetaClass* GetMetaClass(LONG type);
    // A new object of the class registered with `type`; null when none is.
    static CPersistObject* CreateOne(LONG type);
    static CMetaClass* FindCloseRange(LONG type);

    // Built at load, before any meta class registers (see Startup.cpp).
    static CPointerList mClassList;
};
