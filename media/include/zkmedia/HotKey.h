/*
 * Holds a key combination as three independent modifier flags and one key code that can be stored,
 * cloned and watched. Each of the four parts has its own setter, validator, side-effect hook and
 * change code, so a listener can tell which part changed. The default validators pass any
 * combination, including a key without modifiers.
 */
#pragma once

#include "zkmedia/MediaObject.h"

// A keyboard shortcut: the modifier keys and a Windows virtual-key code.
// A new one is Ctrl+Alt+Escape.
class ZKMEDIA_API CHotKey : public CPersistObject {
    ZKMEDIA_PERSIST_STUBS(CHotKey)
public:
    static constexpr LONG kType = ZkFourCC("hotk");
    static constexpr LONG kCtlChanged = ZkFourCC("hotl");
    static constexpr LONG kAltChanged = ZkFourCC("hotm");
    static constexpr LONG kShiftChanged = ZkFourCC("hotn");
    static constexpr LONG kKeyCodeChanged = ZkFourCC("hoto");

    CHotKey();
    CHotKey(const CHotKey& other);
    ~CHotKey() override;
    CHotKey& operator=(const CHotKey& other);

    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    virtual bool ValidateCtl(bool value) { return value; }
    virtual void SideEffectCtlChanged() {}
    virtual bool ValidateAlt(bool value) { return value; }
    virtual void SideEffectAltChanged() {}
    virtual bool ValidateShift(bool value) { return value; }
    virtual void SideEffectShiftChanged() {}
    // A UCHAR holds 0 to 255, enough for the Windows virtual-key codes; Escape is 27 (0x1B). A
    // wider value is cut before it gets here: 0x11B arrives as 0x1B.
    virtual UCHAR ValidateKeyCode(UCHAR value) { return value; }
    virtual void SideEffectKeyCodeChanged() {}

    bool SetCtl(bool value);
    bool SetAlt(bool value);
    bool SetShift(bool value);
    bool SetKeyCode(UCHAR value);
    bool GetCtl() const { return mCtl; }
    bool GetAlt() const { return mAlt; }
    bool GetShift() const { return mShift; }
    UCHAR GetKeyCode() const { return mKeyCode; }

protected:
    bool mCtl;
    bool mAlt;
    bool mShift;
    UCHAR mKeyCode;
};
