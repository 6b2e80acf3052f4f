#pragma once

#include "plat/shell.h"
#include "zkbase/PointerList.h"
#include "zkwinui/ZkWinuiExport.h"

class CPath;

// The files and folders dropped on a window, in drop order. A folder comes
// as a CDirectoryPath with its whole tree. Paths are owned.
class ZKWINUI_API CDropFileList
{
public:
    explicit CDropFileList(HDROP drop);
    CDropFileList(const CDropFileList&) = delete;
    CDropFileList& operator=(const CDropFileList&) = delete;
    virtual ~CDropFileList();

    int GetPathCount() const;
    CPath* GetPath(int index) const;
    // Removes a path from the list without deleting it: the caller owns it.
    void LetLoose(CPath* path);

private:
    // Each dropped path is read whole, however long; a path that cannot be
    // read is skipped.
    void Populate(HDROP drop);

    CPointerList mPaths;
};
