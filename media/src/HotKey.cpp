/*
 * Stores a key combination as three modifier flags and a key code, starting as Ctl+Alt+Escape. The
 * setters notify listeners of a change, while loading fills the fields directly and so skips those
 * notices.
 */
#include "zkmedia/HotKey.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CHotKey)

namespace {
constexpr UCHAR kEscapeKey = 27;
} // namespace

CHotKey::CHotKey() : mCtl(true), mAlt(true), mShift(false), mKeyCode(kEscapeKey) {}

CHotKey::CHotKey(const CHotKey& other)
    : CPersistObject(other), mCtl(other.mCtl), mAlt(other.mAlt), mShift(other.mShift), mKeyCode(other.mKeyCode)
{
}

CHotKey::~CHotKey() = default;

CHotKey& CHotKey::operator=(const CHotKey& other)
{
    CPersistObject::operator=(other);
    mCtl = other.mCtl;
    mAlt = other.mAlt;
    mShift = other.mShift;
    mKeyCode = other.mKeyCode;
    return *this;
}

bool CHotKey::IsInstanceOf(LONG type)
{
    return type == kType || CPersistObject::IsInstanceOf(type);
}

// LoadSelf reads in this same order, so a field added or moved here has to change there too.
void CHotKey::SaveSelf(CPersistStorage& storage)
{
    CPersistObject::SaveSelf(storage);
    storage.Save(mCtl);
    storage.Save(mAlt);
    storage.Save(mShift);
    storage.Save(mKeyCode);
}

void CHotKey::LoadSelf(CPersistStorage& storage)
{
    CPersistObject::LoadSelf(storage);
    storage.Load(mCtl);
    storage.Load(mAlt);
    storage.Load(mShift);
    storage.Load(mKeyCode);
}

// The notice goes out after the field is stored, so a listener that reads the key during it sees
// the new value.
ZKMEDIA_PROPERTY_SETTER(CHotKey, Ctl, bool, kCtlChanged)
ZKMEDIA_PROPERTY_SETTER(CHotKey, Alt, bool, kAltChanged)
ZKMEDIA_PROPERTY_SETTER(CHotKey, Shift, bool, kShiftChanged)
ZKMEDIA_PROPERTY_SETTER(CHotKey, KeyCode, UCHAR, kKeyCodeChanged)
