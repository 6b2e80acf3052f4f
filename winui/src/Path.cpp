/*
 * Builds an in-memory tree of files and folders from the disk. Populate lists the top folder by a
 * pattern, and each subfolder found there is walked at once, depth first, with "*", so an
 * extension filters the top level only. Paths are joined by plain concatenation, so a folder's
 * path must end in a separator. Each folder owns its children until LetLoose hands one out.
 */
#include "zkwinui/Path.h"

#include <sys/stat.h>

#include <new>

#include "plat/kernel.h"

// The chain of folders being listed, from the innermost out, by device and
// inode, so that a folder met again below itself is not entered.
struct CDirectoryPath::SVisited
{
    dev_t device;
    ino_t inode;
    const SVisited* parent;
};

CPath::~CPath() = default;

bool CPath::IsDir(const char* path)
{
    if (!path)
        return false;
    const DWORD attributes = GetFileAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

CDirectoryPath::~CDirectoryPath()
{
    for (int i = 0; i < mChildren.GetItemCount(); ++i)
        delete static_cast<CPath*>(mChildren.GetAt(i));
    mChildren.RemoveAll();
}

void CDirectoryPath::Populate()
{
    PopulateTop("*");
}

void CDirectoryPath::Populate(const char* extension)
{
    PopulateTop(std::string("*.") + (extension ? extension : ""));
}

void CDirectoryPath::PopulateTop(const std::string& pattern)
{
    struct stat info;
    if (stat(GetFilePath(), &info) != 0) {
        // Without the folder's identity the listing still runs; the chain then begins at the first
        // subfolder.
        PopulatePattern(pattern, nullptr);
        return;
    }
    const SVisited self = {info.st_dev, info.st_ino, nullptr};
    PopulatePattern(pattern, &self);
}

void CDirectoryPath::PopulatePattern(const std::string& pattern, const SVisited* visited)
{
    const std::string path(GetFilePath());
    WIN32_FIND_DATA found;
    HANDLE search = FindFirstFile((path + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        const std::string full = path + name;
        CPath* child = nullptr;
        if (CPath::IsDir(full.c_str())) {
            CDirectoryPath* directory = new (std::nothrow) CDirectoryPath;
            if (directory) {
                directory->SetFilePath((full + "/").c_str());
                struct stat info;
                if (stat(full.c_str(), &info) == 0) {
                    bool seen = false;
                    for (const SVisited* node = visited; node; node = node->parent) {
                        if (node->device == info.st_dev && node->inode == info.st_ino)
                            seen = true;
                    }
                    if (!seen) {
                        // The node lives in this stack frame and points to the callers' nodes, so
                        // the chain is valid only during the recursion. If folder A holds a link B
                        // back to A, B has A's device and inode: it becomes a child but stays
                        // empty.
                        const SVisited inner = {info.st_dev, info.st_ino, visited};
                        directory->PopulatePattern("*", &inner);
                    }
                }
            }
            child = directory;
        } else {
            CFilePath* file = new (std::nothrow) CFilePath;
            if (file)
                file->SetFilePath(full.c_str());
            child = file;
        }
        // A negative result means the list did not take the child, so nothing else would delete
        // it.
        if (child && mChildren.Add(child) < 0)
            delete child;
    } while (FindNextFile(search, &found));
    FindClose(search);
}

int CDirectoryPath::GetPathCount() const
{
    return mChildren.GetItemCount();
}

CPath* CDirectoryPath::GetPath(int index) const
{
    if (index < 0 || index >= mChildren.GetItemCount())
        return nullptr;
    return static_cast<CPath*>(mChildren.GetAt(index));
}

// Removes the child without deleting it, so ownership passes to the caller.
void CDirectoryPath::LetLoose(CPath* path)
{
    mChildren.Remove(path);
}
