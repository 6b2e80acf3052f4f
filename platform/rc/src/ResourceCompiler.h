// The resource compiler: reads a module's resource script (a subset of the
// Windows .rc form) and produces the module's resource block. See
// platform/rc/README.md for the script form and the block's layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CResourceCompiler {
public:
    // Compiles the script at `path`; files it names are taken relative to
    // its folder. On failure `Error()` reads "<file>:<line>: <message>".
    bool CompileFile(const std::string& path);
    // Compiles script text; `folder` is where named files are found.
    bool CompileText(const std::string& text, const std::string& name, const std::string& folder);

    const std::vector<uint8_t>& Block() const { return m_block; }
    const std::string& Error() const { return m_error; }
    // Every file read while compiling (the script, its headers and art).
    const std::vector<std::string>& Inputs() const { return m_inputs; }

    // The C++ source that embeds `block` in a module.
    static std::string EmbeddingSource(const std::vector<uint8_t>& block, const std::string& origin);

private:
    std::vector<uint8_t> m_block;
    std::string m_error;
    std::vector<std::string> m_inputs;
};
