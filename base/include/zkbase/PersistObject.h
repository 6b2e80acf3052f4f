#pragma once

#include "zkbase/Broadcaster.h"
#include "zkbase/MetaClass.h"
#include "zkbase/PersistStorage.h"

// What an object answers when something is dropped on it; 0 accepts
// nothing, the views that offer dropping use further values.
enum dropType : LONG { dropNothing = 0 };

// The base of every persisted type. An object record is the serial, the
// object id and the format version followed by the class's fields; a typed
// record puts the class's type code in front.
//
// A persisted class fills in this frame:
// - GetObjectType answers its code; IsInstanceOf is true for it and for the
//   codes of its persisted ancestors.
// - The copy constructor starts fresh (new serial and id, version 2300, no
//   listeners) and copies the class's fields; operator= copies only them.
// - Clone makes a default-constructed object and assigns this one to it.
// - Load calls Clean first; SaveSelf and LoadSelf handle the base fields
//   first, then the class's own in a fixed order. LoadSelf may test
//   GetVersion() (the stored version while it runs) to skip what older
//   records lack.
// - Static sMetaClass, Create(), Initialize() and sInitialized register the
//   class; they are defined in the library's start-up file.
class ZKBASE_API CPersistObject : public CBroadcaster {
public:
    static constexpr ULONG kVersion = 2300;
    // Notification sent when an object was loaded.
    static constexpr LONG kLoaded = 1;

    CPersistObject();
    CPersistObject(const CPersistObject& other);
    ~CPersistObject() override;

    // Copies nothing: serial, object id, version and listeners stay.
    CPersistObject& operator=(const CPersistObject& other);

    virtual LONG GetObjectType();
    virtual bool IsInstanceOf(LONG type);
    virtual bool IsList();
    virtual dropType Accept(CPersistObject* dropped);
    virtual void Clean();
    // A new object of the same class with the same field values; null when
    // memory runs out. The caller owns it.
    virtual CPersistObject* Clone();
    virtual void Save(CPersistStorage& storage);
    virtual void Load(CPersistStorage& storage);
    virtual void SaveSelf(CPersistStorage& storage);
    virtual void LoadSelf(CPersistStorage& storage);

    ULONG GetSerial() const { return mSerial; }
    ULONG GetObjectId() const { return mObjectId; }
    ULONG GetVersion() const { return mVersion; }
    static void SetSerial(ULONG serial) { sSerial = serial; }

    // The type code, then the object record.
    void SaveComplete(CPersistStorage& storage);
    // Reads a typed record and answers the new object (the caller owns it);
    // null when the code is not registered or the record is damaged.
    static CPersistObject* LoadComplete(CPersistStorage& storage);
    // The same, refusing (null) an object that is not an instance of
    // `expectedType`; the record is read either way.
    static CPersistObject* LoadComplete(CPersistStorage& storage, LONG expectedType);

    static ULONG sSerial;
    static ULONG sObjectId;

private:
    ULONG mSerial;
    ULONG mObjectId;
    ULONG mVersion;
};
