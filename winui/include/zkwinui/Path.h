#pragma once

#include "plat/afx/String.h"

#include <string>

#include "zkbase/PointerList.h"
#include "zkwinui/ZkWinuiExport.h"

// A path of the file system.
class ZKWINUI_API CPath
{
public:
    CPath() = default;
    CPath(const CPath&) = default;
    CPath& operator=(const CPath&) = default;

    virtual bool IsDir() const { return false; }
    virtual ~CPath();

    CString& GetFilePath() { return mPath; }
    void SetFilePath(const char* path) { mPath = path ? path : ""; }

    // Whether the file system says the path is a directory; a path whose
    // attributes cannot be read is not one.
    static bool IsDir(const char* path);

private:
    CString mPath;
};

// A file.
class ZKWINUI_API CFilePath : public CPath
{
};

// A folder, its path ending in '/', with the tree of its content once
// populated. Children are owned.
class ZKWINUI_API CDirectoryPath : public CPath
{
public:
    CDirectoryPath() = default;
    CDirectoryPath(const CDirectoryPath&) = delete;
    CDirectoryPath& operator=(const CDirectoryPath&) = delete;
    ~CDirectoryPath() override;

    bool IsDir() const override { return true; }

    // Appends every entry (sorted by the file system, "." and ".." skipped);
    // sub-folders are populated with everything, at every depth. A folder
    // reached again through a symbolic link below itself is listed but not
    // entered, so a link loop cannot recurse for ever.
    void Populate();
    // The same, the first level limited to the names "*." + extension.
    void Populate(const char* extension);

    int GetPathCount() const;
    CPath* GetPath(int index) const;
    // Removes a child from the list without deleting it: the caller owns it.
    void LetLoose(CPath* path);

private:
    struct SVisited;
    void PopulateTop(const std::string& pattern);
    void PopulatePattern(const std::string& pattern, const SVisited* visited);

    CPointerList mChildren;
};
