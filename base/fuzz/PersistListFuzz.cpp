// Loads arbitrary bytes into a persisted list, directly and as a typed
// record, then saves what was read. Whatever was read must save to a sound
// stream that reads back and saves to the same bytes.

#include "zkbase/PersistList.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Saves `object` (typed or not), reads it back and checks the second save
// matches the first.
void CheckResave(CPersistObject& object, bool typed)
{
    CPersistStorage first;
    if (typed)
        object.SaveComplete(first);
    else
        object.Save(first);
    Check(!first.IsDamaged());
    ULONG size = 0;
    UCHAR* bytes = first.GetData(size);

    CPersistStorage reread;
    reread.SetData(bytes, size);
    CPersistObject* again = nullptr;
    CPersistList list(true);
    if (typed) {
        again = CPersistObject::LoadComplete(reread);
        Check(again != nullptr);
    } else {
        list.Load(reread);
        again = &list;
    }
    Check(!reread.IsDamaged());
    Check(reread.GetLoadRemaining() == 0);

    CPersistStorage second;
    if (typed)
        again->SaveComplete(second);
    else
        again->Save(second);
    ULONG size2 = 0;
    UCHAR* bytes2 = second.GetData(size2);
    Check(size2 == size && (size == 0 || std::memcmp(bytes, bytes2, size) == 0));
    if (typed)
        delete again;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFFFu)
        return 0;
    CPersistStorage storage;
    storage.SetData(data, static_cast<ULONG>(size));

    CPersistList list(true);
    list.Load(storage);
    CheckResave(list, false);

    CPersistList viewOnly(false);
    storage.ResetLoad(true);
    viewOnly.Load(storage);
    viewOnly.Clean();

    storage.SetData(data, static_cast<ULONG>(size));
    CPersistObject* object = CPersistObject::LoadComplete(storage);
    if (object) {
        CheckResave(*object, true);
        delete object;
    }
    return 0;
}
