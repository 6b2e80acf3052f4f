/*
 * Turns the files and folders dropped on a window into path objects, with folders populated at
 * once. The list deletes the paths it still holds when it goes. The drop handle is only read and
 * not released here.
 */
#include "zkwinui/DropFileList.h"

#include <new>
#include <string>

#include "zkwinui/Path.h"

CDropFileList::CDropFileList(HDROP drop)
{
    Populate(drop);
}

CDropFileList::~CDropFileList()
{
    for (int i = mPaths.GetItemCount() - 1; i >= 0; --i)
        delete static_cast<CPath*>(mPaths.GetAt(i));
    mPaths.RemoveAll();
}

int CDropFileList::GetPathCount() const
{
    return mPaths.GetItemCount();
}

CPath* CDropFileList::GetPath(int index) const
{
    return static_cast<CPath*>(mPaths.GetAt(index));
}

void CDropFileList::LetLoose(CPath* path)
{
    // Takes the path off the list without deleting it; from then on the caller owns it.
    mPaths.Remove(path);
}

void CDropFileList::Populate(HDROP drop)
{
    // This index asks for the number of items instead of a name.
    UINT count = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        UINT length = DragQueryFile(drop, i, nullptr, 0);
        if (length == 0)
            continue;
        std::string path(length, '\0');
        // The reported length leaves out the terminator, so the buffer size is one more; the
        // string's own final zero takes it.
        if (DragQueryFile(drop, i, path.data(), length + 1) != length)
            continue;
        if (CPath::IsDir(path.c_str())) {
            auto* directory = new (std::nothrow) CDirectoryPath;
            if (!directory)
                continue;
            if (path.back() != '/')
                path += '/';
            directory->SetFilePath(path.c_str());
            directory->Populate();
            mPaths.Add(directory, -1);
        } else {
            auto* file = new (std::nothrow) CFilePath;
            if (!file)
                continue;
            file->SetFilePath(path.c_str());
            mPaths.Add(file, -1);
        }
    }
}
