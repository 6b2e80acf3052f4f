// A module that compiles zkbase sources into itself, as the filter modules
// do. Its one entry point uses the copies it holds.
#include "zkbase/Handle.h"
#include "zkbase/PointerList.h"

extern "C" __attribute__((visibility("default"))) int ZkCompiledInEntry()
{
    int first = 0;
    int second = 0;
    CPointerList list;
    list.Add(&first);
    list.Add(&second);
    CHandle block;
    if (!block.Allocate(8, false))
        return -1;
    return list.GetItemCount() * 100 + static_cast<int>(block.GetSize());
}
