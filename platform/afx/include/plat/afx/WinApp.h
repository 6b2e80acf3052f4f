// CWinThread and CWinApp: the message loop and the application object.
//
// Construct one CWinApp-derived object (usually a global); the program's
// main then calls AfxWinMain (or AfxMain with argc/argv), which runs
// InitApplication and InitInstance, then Run, and answers the exit code.
// When InitInstance fails, the main window (if any) is destroyed and
// ExitInstance still runs.
#pragma once

#include "plat/afx/Wnd.h"

class PLATAFX_API CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    ~CWinThread() override;

    CWnd* m_pMainWnd;   // quit is posted when it is destroyed
    CWnd* m_pActiveWnd;
    BOOL m_bAutoDelete;
    HANDLE m_hThread;
    DWORD m_nThreadID;
    MSG m_msgCur;

    virtual BOOL InitInstance();
    virtual int ExitInstance(); // answers the WM_QUIT exit code
    // The loop: idle processing while the queue is empty, then messages
    // until WM_QUIT; answers ExitInstance().
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL PumpMessage();
    // lCount 0 updates the main window's commands (WM_IDLEUPDATECMDUI);
    // 1 frees the thread's temporary objects. TRUE asks for more idle time.
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL IsIdleMessage(MSG* pMsg);
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }

private:
    POINT m_ptCursorLast;
    UINT m_nMsgLast;
};

class PLATAFX_API CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    LPCTSTR m_pszAppName;      // the given name, else the executable's name
    LPCTSTR m_pszExeName;      // the executable's name without its folder
    LPCTSTR m_pszRegistryKey;  // from SetRegistryKey
    LPCTSTR m_pszProfileName;  // the application name once a registry key is set
    LPCTSTR m_pszHelpFilePath;
    HINSTANCE m_hInstance;
    HINSTANCE m_hPrevInstance;
    LPTSTR m_lpCmdLine;
    int m_nCmdShow;

    virtual BOOL InitApplication();
    BOOL InitInstance() override; // TRUE
    int ExitInstance() override;
    // With no main window left after InitInstance, posts the quit first.
    int Run() override;

    // Keeps settings under HKEY_CURRENT_USER\Software\<key>\<application>.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);

    HCURSOR LoadCursor(LPCTSTR lpszResourceName) const;
    HCURSOR LoadCursor(UINT nIDResource) const { return LoadCursor(MAKEINTRESOURCEA(nIDResource)); }
    HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const;
    HICON LoadIcon(LPCTSTR lpszResourceName) const;
    HICON LoadIcon(UINT nIDResource) const { return LoadIcon(MAKEINTRESOURCEA(nIDResource)); }
    HICON LoadStandardIcon(LPCTSTR lpszIconName) const;

    // Controls are drawn in this platform's own 3D look always: nothing to
    // turn on, and TRUE.
    BOOL Enable3dControls() { return TRUE; }
    BOOL Enable3dControlsStatic() { return TRUE; }

    // ID_APP_EXIT (in this class's message map): closes the main window as
    // its close box does (WM_CLOSE); with no main window, ends the loop.
    void OnAppExit();
    // ID_HELP, for a program's own map (ON_COMMAND(ID_HELP, CWinApp::OnHelp)):
    // WM_COMMANDHELP goes to the focus window and its parents up to the main
    // window until one answers non-zero; when none does, the main window
    // gets the command ID_DEFAULT_HELP. There is no help viewer here.
    void OnHelp();

    DECLARE_MESSAGE_MAP()

private:
    CString m_strAppName, m_strExeName, m_strRegistryKey, m_strProfileName, m_strCmdLine;
    friend PLATAFX_API BOOL AfxWinInit(HINSTANCE, HINSTANCE, LPTSTR, int);
};

// The class library's message asking a window for its help (lParam 0):
// non-zero when it handled it.
#ifndef WM_COMMANDHELP
#define WM_COMMANDHELP 0x0365
#endif

// There are no ActiveX controls to host: nothing to enable.
inline void AfxEnableControlContainer() {}

PLATAFX_API CWinApp* AfxGetApp();
PLATAFX_API CWinThread* AfxGetThread();
PLATAFX_API CWnd* AfxGetMainWnd();
PLATAFX_API HINSTANCE AfxGetInstanceHandle();
PLATAFX_API HINSTANCE AfxGetResourceHandle();
PLATAFX_API void AfxSetResourceHandle(HINSTANCE hInstResource);
// The module holding the resource: the resource module when it has it,
// then the application's, then the first library of the process that has
// it; the resource module when none has it.
PLATAFX_API HINSTANCE AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType);
// Registers (once) a class with AfxWndProc and answers its name; the name
// stays valid for the life of the program.
PLATAFX_API LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                                         HICON hIcon = nullptr);
PLATAFX_API void AfxPostQuitMessage(int nExitCode);
PLATAFX_API void AfxLockTempMaps();
// Frees the thread's temporary window, DC and graphics objects when the
// last lock goes; answers whether they were freed.
PLATAFX_API BOOL AfxUnlockTempMaps();

PLATAFX_API BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
PLATAFX_API int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
// AfxWinMain for main(): the command line is the arguments after the
// program's name joined by spaces (arguments holding spaces are quoted).
PLATAFX_API int AfxMain(int argc, char** argv);
