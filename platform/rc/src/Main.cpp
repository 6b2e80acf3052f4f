// zkrc: compiles a module's resource script into a C++ source that embeds
// the module's resource block.
//
//   zkrc [-d <depfile>] -o <output.cpp> <script.rc>
//
// Errors go to standard error as "<file>:<line>: <message>"; the exit code
// is then 1 and no output is written.
#include "ResourceCompiler.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

int Usage()
{
    fprintf(stderr, "usage: zkrc [-d depfile] -o output.cpp script.rc\n");
    return 2;
}

bool WriteFile(const std::string& path, const std::string& text)
{
    std::string temp = path + ".tmp";
    FILE* f = fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = fflush(f) == 0 && fsync(fileno(f)) == 0 && ok; // on the disk before the rename
    ok = fclose(f) == 0 && ok;
    if (ok)
        ok = rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        remove(temp.c_str());
    return ok;
}

std::string DepEscape(const std::string& path)
{
    std::string s;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\')
            s += '\\';
        if (c == '$')
            s += '$';
        s += c;
    }
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    std::string output, depfile, input;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-o") == 0 && i + 1 < argc)
            output = argv[++i];
        else if (strcmp(argv[i], "-d") == 0 && i + 1 < argc)
            depfile = argv[++i];
        else if (argv[i][0] == '-' || !input.empty())
            return Usage();
        else
            input = argv[i];
    }
    if (input.empty() || output.empty())
        return Usage();
    CResourceCompiler compiler;
    if (!compiler.CompileFile(input)) {
        fprintf(stderr, "%s\n", compiler.Error().c_str());
        return 1;
    }
    if (!WriteFile(output, CResourceCompiler::EmbeddingSource(compiler.Block(), input))) {
        fprintf(stderr, "%s: cannot write the output\n", output.c_str());
        return 1;
    }
    if (!depfile.empty()) {
        std::string deps = DepEscape(output) + ":";
        for (const std::string& in : compiler.Inputs())
            deps += " \\\n  " + DepEscape(in);
        deps += "\n";
        if (!WriteFile(depfile, deps)) {
            fprintf(stderr, "%s: cannot write the dependency file\n", depfile.c_str());
            return 1;
        }
    }
    return 0;
}
