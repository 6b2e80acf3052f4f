// A panel that opens and saves the persisted object it edits, through the
// standard file commands. A failed read or write is told to the user in a
// message box naming the file.
#pragma once

#include "zkwinui/Panel.h"
#include "zkwinui/ZkWinuiExport.h"

class CPersistObject;

// Broadcast by a top panel when its data was loaded, cleared or saved.
constexpr LONG kTopPanelDataChanged = 1222321;

class ZKWINUI_API CTopPanel : public CPanel {
public:
    CTopPanel(unsigned templateId, CWnd* parent);
    ~CTopPanel() override;

    CString& GetFilePath() { return mFilePath; }

    // The edited object; none here, so a plain top panel keeps no data.
    virtual CPersistObject* GetObjectA();
    virtual void SaveData();
    virtual void LoadData();
    virtual void LoadData(const char* path);

    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();

protected:
    void OnUpdateFileCommand(CCmdUI* cmdUI);
    DECLARE_MESSAGE_MAP()

    CString mFilePath;
    CString mFilterDescription;
    CString mFilterPattern;
};
