#pragma once

#include "zkbase/ColorSpace.h"
#include "zkbase/VideoConverter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

// Colour tables for every video test.
class VideoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!UColorSpace::sInitialized)
            UColorSpace::sInitialized = UColorSpace::Initialize();
    }
};

// A heap frame of exactly the bytes its format needs, so that AddressSanitizer
// reports any access past it.
struct Frame {
    Frame(EColorFormat format, USHORT width, USHORT height, BYTE fill = 0)
        : size(CVideoConverter::GetBufferSize(format, width, height)),
          data(new BYTE[size ? size : 1])
    {
        std::memset(data.get(), fill, size ? size : 1);
    }
    BYTE* get() { return data.get(); }
    BYTE& operator[](size_t i) { return data[i]; }
    std::vector<BYTE> bytes() const { return std::vector<BYTE>(data.get(), data.get() + size); }
    ULONG size;
    std::unique_ptr<BYTE[]> data;
};

inline std::string ClassName(const CVideoScaler* scaler)
{
    return scaler ? typeid(*scaler).name() : "null";
}

// Whether the scaler is of the class named (mangled names end in the name).
inline bool IsA(const CVideoScaler* scaler, const char* name)
{
    const std::string mangled = ClassName(scaler);
    const std::string plain = std::to_string(std::strlen(name)) + name;
    return mangled == plain;
}

inline void Configure(CVideoConverter& c, EColorFormat in, USHORT w, USHORT h, EColorFormat out, USHORT tw,
                      USHORT th)
{
    c.SetInputFormat(in, w, h);
    c.SetOutputFormat(out, tw, th);
    c.SetInputTopDown(UColorSpace::GetTopDown(in, h));
    c.SetOutputTopDown(UColorSpace::GetTopDown(out, th));
}
