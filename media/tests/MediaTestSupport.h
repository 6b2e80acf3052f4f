#pragma once

#include "TempFolder.h"
#include "WholeFile.h"

#include "zkbase/Broadcaster.h"
#include "zkbase/PersistStorage.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zkmediatest {

// Records every notification it hears: the code and the sender.
class CRecorder : public CListener {
public:
    struct SHeard {
        LONG what;
        CBroadcaster* sender;
    };

    explicit CRecorder(CBroadcaster* broadcaster = nullptr)
    {
        if (broadcaster)
            broadcaster->AddListener(this);
    }

    bool Respond(LONG what, CBroadcaster* sender, LPARAM, LPARAM) override
    {
        mHeard.push_back({what, sender});
        return true;
    }

    std::vector<LONG> Codes() const
    {
        std::vector<LONG> codes;
        for (const SHeard& heard : mHeard)
            codes.push_back(heard.what);
        return codes;
    }
    void Clear() { mHeard.clear(); }

    std::vector<SHeard> mHeard;
};


// The bytes of an object saved into a memory stream.
template <class T>
std::vector<UCHAR> SavedBytes(T& object)
{
    CPersistStorage storage;
    object.Save(storage);
    ULONG size = 0;
    UCHAR* data = storage.GetData(size);
    return std::vector<UCHAR>(data, data + size);
}

// The bytes of an object saved into a memory stream, before the stream's
// byte substitution.
template <class T>
std::vector<UCHAR> PlainBytes(T& object)
{
    std::vector<UCHAR> bytes = SavedBytes(object);
    for (UCHAR& byte : bytes)
        byte = CPersistStorage::sLoadLookup[byte];
    return bytes;
}

// The stored bytes of plain bytes (the substitution applied).
inline std::vector<UCHAR> Substituted(std::vector<UCHAR> bytes)
{
    for (UCHAR& byte : bytes)
        byte = CPersistStorage::sSaveLookup[byte];
    return bytes;
}

// Loads `bytes` (as a memory stream holds them) into `object`.
template <class T>
void LoadBytes(T& object, const std::vector<UCHAR>& bytes)
{
    CPersistStorage storage;
    storage.SetData(bytes.data(), static_cast<ULONG>(bytes.size()));
    object.Load(storage);
}

} // namespace zkmediatest
