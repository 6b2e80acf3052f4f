/*
 * Wraps a CHandle as a persisted object, so that a raw byte block can be cloned, stored and
 * reloaded through CPersistStorage like other persisted types.
 */
#pragma once

#include "zkbase/PersistObject.h"

// A persisted byte block: a byte count, then the bytes.
class ZKBASE_API CPersistHandle : public CPersistObject {
public:
    CPersistHandle();
    CPersistHandle(const CPersistHandle& other);
    ~CPersistHandle() override;

    CPersistHandle& operator=(const CPersistHandle& other);

    LONG GetObjectType() override;
    bool IsInstanceOf(LONG type) override;
    void Clean() override;
    CPersistObject* Clone() override;
    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    // Gives the member itself, not a copy: edits through the reference change this object at once
    // and notify no listener.
    CHandle& GetData() { return mData; }
    void SetData(const CHandle& block);
    void SetData(const char* bytes, ULONG len);

    static CPersistObject* Create();
    static bool Initialize();
    static CMetaClass sMetaClass;
    static bool sInitialized;

private:
    CHandle mData;
};
