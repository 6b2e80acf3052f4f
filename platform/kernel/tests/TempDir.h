// A temporary folder for one test, removed with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempDir {
public:
    // mkdtemp replaces the X characters inside `pattern` itself and returns a pointer into it, so
    // mPath takes a copy. Path() is empty when no folder could be made.
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "platk-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        mPath = made ? made : "";
    }
    ~TempDir()
    {
        // With an error code, remove_all reports a failed removal there and does not throw out of
        // the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    // A copy would remove the folder while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return mPath; }
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }

    static void Write(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    // A file that cannot be opened reads as an empty string.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string mPath;
};
