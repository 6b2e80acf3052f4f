// CAboutDialog: the about box, with the program's version and the list of
// the modules of the program directory with their versions.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "plat/afx.h"

class ZKWINUI_API CAboutDialog : public CDialog {
public:
    explicit CAboutDialog(CWnd* parent = nullptr);
    ~CAboutDialog() override;

    // "About <product>", the product's name and the running program's version.
    static void About(const char* product);

    void SetTitle(const char* title) { mTitle = title; }
    void SetProduct(const char* product) { mProduct = product; }
    void SetVersion(const char* version) { mVersion = version; }

    // "a.b.c.d" of the running program's file.
    static CString ReadSelfVersion();
    // Two columns, "Component" and "Version", and one row per module file
    // (".so") of the program directory, in listing order.
    void ReadComponentsVersions();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Opens the product's web page; only an http or https address is opened.
    void OnButtonMore();

    DECLARE_MESSAGE_MAP()

private:
    void ShowBanner();
    void CenterOver(HWND picture);

    CString mTitle;
    CListCtrl mComponents;
    CString mProduct;
    CString mVersion;
    CBitmap mBanner; // the picture static's bitmap, freed with the dialog
};
