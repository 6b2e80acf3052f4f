/*
 * Gives a persisted object a name that is kept in its record. SetName and LoadSelf both pass the
 * text through ValidateName, but only SetName sends a notice and calls the side effect.
 */
#pragma once

#include "zktimedata/ZkTimedataExport.h"

#include "plat/afx.h"

// A persisted object with a name ("Untitled" until one is given).
class ZKTIMEDATA_API CNamedObject : public CPersistObject {
    ZKTIMEDATA_PERSIST_STUBS(CNamedObject)
public:
    static constexpr LONG kType = ZkFourCC("name");
    static constexpr LONG kNameChanged = ZkFourCC("namf");

    CNamedObject();
    CNamedObject(const CNamedObject& other);
    ~CNamedObject() override;
    CNamedObject& operator=(const CNamedObject& other);

    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    virtual CString ValidateName(const char* value) { return CString(value); }
    virtual void SideEffectNameChanged() {}

    bool SetName(const char* value);
    // Hands out the member itself, so a write through it bypasses ValidateName and the notice.
    CString& GetName() { return mName; }

protected:
    CString mName;
};
