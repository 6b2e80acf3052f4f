// A temporary folder for one test, removed with everything in it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <ftw.h>
#include <unistd.h>

// Gives a test its own directory under /tmp: the constructor makes it with mkdtemp, operator/
// builds paths inside it, Write and Read move whole files as raw bytes, and the destructor deletes
// the tree. Copying is disabled because two owners would delete the same directory.
class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/zksystemXXXXXX";
        if (mkdtemp(pattern) != nullptr)
            mPath = pattern;
    }
    ~TempFolder()
    {
        // An empty path means mkdtemp failed, so there is nothing to remove. FTW_DEPTH hands
        // Remove a directory's contents before the directory itself, which remove() needs to find
        // empty.
        if (!mPath.empty())
            nftw(mPath.c_str(), Remove, 16, FTW_DEPTH | FTW_PHYS);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return mPath; }
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }

    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(*this / name, std::ios::binary);
        out << bytes;
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(*this / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    static int Remove(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

    std::string mPath;
};
