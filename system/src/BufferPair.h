// Makes the two buffers of a write-behind controller.
#pragma once

#include "zkbase/BufferController.h"

#include <new>

// Makes both buffers, unless both are there already; on failure neither.
template <class Buffer, class... Args>
bool MakeBufferPair(CDataBuffer*& first, CDataBuffer*& second, const Args&... args)
{
    if (first != nullptr && second != nullptr)
        return true;
    delete first;
    delete second;
    first = new (std::nothrow) Buffer(args...);
    second = new (std::nothrow) Buffer(args...);
    if (first == nullptr || second == nullptr) {
        delete first;
        delete second;
        first = second = nullptr;
        return false;
    }
    return true;
}
