// Compiles arbitrary text as a resource script. The compiler either fails
// with "<file>:<line>: <message>" and no block, or gives a block whose
// entries and data lie inside it.

#include "ResourceCompiler.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Traps directly where assert would vanish under NDEBUG.
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Reads little-endian. The caller must know that b holds four bytes from at on.
uint32_t D(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) | static_cast<uint32_t>(b[at + 3]) << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CResourceCompiler compiler;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!compiler.CompileText(text, "fuzz.rc", ZKRC_FUZZ_FOLDER)) {
        const std::string& e = compiler.Error();
        Check(compiler.Block().empty());
        // The first colon ends the file name, so it may not stand at position 0.
        size_t colon = e.find(':');
        Check(colon != std::string::npos && colon > 0);
        Check(e.size() > colon + 1 && e[colon + 1] >= '1' && e[colon + 1] <= '9');
        return 0;
    }
    const std::vector<uint8_t>& b = compiler.Block();
    Check(b.size() >= 16 && memcmp(b.data(), "ZKRS", 4) == 0);
    uint32_t count = D(b, 8);
    // The 64-bit product cannot wrap, and passing keeps the entry reads below in range.
    Check(16 + 32ull * count <= b.size());
    for (uint32_t i = 0; i < count; ++i) {
        size_t e = 16 + 32 * static_cast<size_t>(i);
        for (int name = 0; name < 2; ++name) {
            uint32_t id = D(b, e + 8 * static_cast<size_t>(name)), offset = D(b, e + 8 * static_cast<size_t>(name) + 4);
            // Without an id there must be a name: a nonzero offset, with a NUL before the block
            // ends.
            Check(id != 0 || (offset != 0 && offset < b.size() && memchr(&b[offset], 0, b.size() - offset)));
        }
        uint32_t offset = D(b, e + 20), length = D(b, e + 24);
        // Length is compared with the space left, since offset + length could wrap in 32 bits.
        Check(offset % 8 == 0 && offset <= b.size() && length <= b.size() - offset);
    }
    return 0;
}
