// CDirectShowWindow: the window a graph shows its video in (the graph's
// video window is its child) and to which the graph posts its event
// notifications. Without video it paints black with a text at the bottom;
// files dropped on it are broadcast one by one (21773488: the full path,
// and a bool* handled flag, false on entry) until a listener takes one.
#pragma once

#include "plat/afx.h"

#include "zkbase/Broadcaster.h"
#include "zkbase/PointerList.h"
#include "zkengine/ZkEngineExport.h"

class CDirectShowGraph;
class CPath;
class CDirectoryPath;
class CFilePath;

class ZKENGINE_API CDirectShowWindow : public CWnd, public CBroadcaster {
public:
    enum { kFileDropped = 21773488 };

    CDirectShowWindow();
    CDirectShowWindow(const CDirectShowWindow&) = delete;
    CDirectShowWindow& operator=(const CDirectShowWindow&) = delete;
    ~CDirectShowWindow() override;

    void SetGraph(CDirectShowGraph* graph);
    CDirectShowGraph* GetGraph() const { return mGraph; }
    void SetDrawText(const char* text);
    const CString& GetDrawText() const { return mDrawText; }

    bool ImportPath(CPath* path, CPointerList* list);
    bool ImportPath(CDirectoryPath* path, CPointerList* list);
    bool ImportPath(CFilePath* path, CPointerList* list);

protected:
    LRESULT OnGraphNotify(WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void OnDropFiles(HDROP drop);
    void OnSize(UINT type, int cx, int cy);
    void OnMove(int x, int y);
    DECLARE_MESSAGE_MAP()

private:
    CString mDrawText;
    CDirectShowGraph* mGraph;
};
