/*
 * Starts an application, runs its message loop and finds its resources. AfxMain joins the
 * arguments into a command line, AfxWinMain fills in the application object through AfxWinInit,
 * then calls InitApplication, InitInstance and Run. The CWinApp object must be constructed before
 * that, since its constructor records it in g_pApp and in the thread state that the global
 * accessors read. Run switches between idle work and PumpMessage until WM_QUIT arrives, and
 * ExitInstance supplies the exit code.
 */
#include "plat/afx/WinApp.h"

#include "plat/afx/CommandIds.h"

#include "plat/afx/DC.h"
#include "plat/afx/Menu.h"
#include "WndState.h"

#include <dlfcn.h>
#include <link.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "plat/kernel/module.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace {
// The first CWinApp constructed; its destructor clears the pointer again.
CWinApp* g_pApp = nullptr;
// Null means that resources come from the application's own instance.
HINSTANCE g_hResource = nullptr;
} // namespace

CWinApp* AfxGetApp() { return g_pApp; }
CWinThread* AfxGetThread() { return AfxGetThreadState().pThread; }

CWnd* AfxGetMainWnd()
{
    CWinThread* pThread = AfxGetThread();
    return pThread ? pThread->GetMainWnd() : nullptr;
}

HINSTANCE AfxGetInstanceHandle()
{
    // Until AfxWinInit has set m_hInstance, the handle of the main module is used.
    if (g_pApp && g_pApp->m_hInstance)
        return g_pApp->m_hInstance;
    return ::GetModuleHandleA(nullptr);
}

HINSTANCE AfxGetResourceHandle() { return g_hResource ? g_hResource : AfxGetInstanceHandle(); }
void AfxSetResourceHandle(HINSTANCE hInstResource) { g_hResource = hInstResource; }

namespace {

// The load addresses of every object in the process, in load order. dladdr
// walks the symbol table of the object it finds, which is slow in a process
// holding many large libraries: the list is kept until the loader reports a
// load or an unload.
std::vector<HINSTANCE> LoadedModules()
{
    struct Listing {
        unsigned long long adds = 0, subs = 0;
        bool known = false; // counts not reported: list every time
        std::vector<HINSTANCE> modules;
        void Count(const dl_phdr_info* info, size_t size)
        {
            // The loader passes the size of the structure it filled in; the two counters exist
            // only if that size reaches past dlpi_subs.
            known = size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof(info->dlpi_subs);
            adds = known ? info->dlpi_adds : 0;
            subs = known ? info->dlpi_subs : 0;
        }
    };
    // Both objects are allocated and never deleted, so they remain usable while other statics are
    // being destroyed at exit.
    static std::mutex* lock = new std::mutex;
    static Listing* kept = new Listing;
    Listing now;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t size, void* data) -> int {
            static_cast<Listing*>(data)->Count(info, size);
            // Returning 1 stops the walk: the first entry is enough to read the counters.
            return 1;
        },
        &now);
    std::lock_guard<std::mutex> guard(*lock);
    // Both counters have to match, as an unload changes subs but not adds.
    if (now.known && kept->known && now.adds == kept->adds && now.subs == kept->subs)
        return kept->modules;
    bool first = true;
    struct Walk {
        Listing* listing;
        bool* first;
    } walk{&now, &first};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t size, void* data) -> int {
            auto* w = static_cast<Walk*>(data);
            if (*w->first) {
                // The counters are read again in this walk because a library may have come or gone
                // since the first; the kept list must match its own counters.
                w->listing->Count(info, size); // the state this listing shows
                *w->first = false;
            }
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type != PT_LOAD)
                    continue;
                Dl_info where;
                const void* address = reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
                if (dladdr(address, &where) && where.dli_fbase)
                    w->listing->modules.push_back(static_cast<HINSTANCE>(where.dli_fbase));
                // One loadable segment is enough to find the base address, and stopping here lists
                // a module at most once.
                break;
            }
            return 0;
        },
        &walk);
    *kept = now;
    return now.modules;
}

} // namespace

// Searches the resource handle, then the application, then the other loaded modules, and returns
// the first that has the resource.
HINSTANCE AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType)
{
    HINSTANCE hResource = AfxGetResourceHandle();
    if (::FindResourceA(hResource, lpszName, lpszType))
        return hResource;
    HINSTANCE hApp = AfxGetInstanceHandle();
    if (hApp != hResource && ::FindResourceA(hApp, lpszName, lpszType))
        return hApp;
    // Then the libraries of the process, as extension libraries are searched.
    const DWORD error = ::GetLastError();
    for (HINSTANCE module : LoadedModules()) {
        if (module != hResource && module != hApp && ::FindResourceA(module, lpszName, lpszType))
            return module;
    }
    ::SetLastError(error);
    // Also returned when nothing was found, so the result does not prove that the resource exists.
    // The last error is put back first, as the module search may have changed it.
    return hResource;
}

// Builds the class name from the style and the three handles, so equal arguments share one class;
// style 8 gives a name starting with "Afx:8:". The returned pointer stays valid because names are
// not removed from the set.
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    static std::mutex mutex;
    static std::set<std::string> names; // node-based: c_str() stays put
    char name[128];
    snprintf(name, sizeof name, "Afx:%x:%p:%p:%p", nClassStyle, static_cast<void*>(hCursor),
             static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    // Held over lookup and registration, so two threads asking for the same class cannot both try
    // to register it.
    std::lock_guard<std::mutex> lock(mutex);
    auto found = names.find(name);
    if (found != names.end())
        return found->c_str();
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = nClassStyle;
    wc.lpfnWndProc = &AfxWndProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.hIcon = hIcon;
    wc.lpszClassName = name;
    WNDCLASSEXA existing{};
    // A class that is registered but not yet in the set is accepted. After a failure the name is
    // not stored, so a later call tries again.
    if (!::GetClassInfoExA(wc.hInstance, name, &existing) && !::RegisterClassExA(&wc))
        return nullptr;
    return names.insert(name).first->c_str();
}

void AfxPostQuitMessage(int nExitCode) { ::PostQuitMessage(nExitCode); }

void AfxLockTempMaps() { ++AfxGetThreadState().tempLocks; }

BOOL AfxUnlockTempMaps()
{
    AfxThreadState& st = AfxGetThreadState();
    // With two locks the first unlock leaves 1 and keeps the maps; the second reaches 0 and clears
    // them. A call with no lock held clears them too.
    if (st.tempLocks > 0 && --st.tempLocks > 0)
        return FALSE;
    CWnd::DeleteTempMap();
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    CMenu::DeleteTempMap();
    return TRUE;
}

// The thread.

CWinThread::CWinThread()
    : m_pMainWnd(nullptr), m_pActiveWnd(nullptr), m_bAutoDelete(TRUE), m_hThread(nullptr), m_nThreadID(0),
      m_msgCur{}, m_ptCursorLast{-1, -1}, m_nMsgLast(0)
{
    AfxThreadState& st = AfxGetThreadState();
    // The first thread object made on a thread takes the slot. CWinApp later takes it regardless.
    if (!st.pThread)
        st.pThread = this;
}

CWinThread::~CWinThread()
{
    AfxThreadState& st = AfxGetThreadState();
    if (st.pThread == this)
        st.pThread = nullptr;
}

BOOL CWinThread::InitInstance() { return FALSE; }
// When the loop ends, m_msgCur holds WM_QUIT, whose wParam is the exit code given to
// PostQuitMessage.
int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    // Messages posted to the thread have no window to walk up from, so they go straight on to
    // dispatch.
    if (!pMsg->hwnd)
        return FALSE;
    return CWnd::WalkPreTranslateTree(CWnd::SafeHwnd(GetMainWnd()), pMsg);
}

BOOL CWinThread::PumpMessage()
{
    // GetMessageA returns 0 for WM_QUIT, and FALSE then tells Run to leave the loop.
    if (!::GetMessageA(&m_msgCur, nullptr, 0, 0))
        return FALSE;
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

// Tells whether a message should start a new round of idle work. A second WM_MOUSEMOVE in a row at
// the same point does not, nor do paint and system timer messages, which would otherwise keep idle
// work going.
BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
        bool same = m_nMsgLast == pMsg->message && m_ptCursorLast.x == pMsg->pt.x && m_ptCursorLast.y == pMsg->pt.y;
        m_ptCursorLast = pMsg->pt;
        m_nMsgLast = pMsg->message;
        return !same;
    }
    // Any other message breaks the row, so the next mouse move counts as new even at the same
    // point.
    m_nMsgLast = pMsg->message;
    return pMsg->message != WM_PAINT && pMsg->message != 0x0118 /* WM_SYSTIMER */;
}

// Count 0 refreshes the command UI of a visible main window and returns TRUE to be called again.
// Count 1 drops the temporary objects and returns FALSE, which ends the round.
BOOL CWinThread::OnIdle(LONG lCount)
{
    if (lCount <= 0) {
        CWnd* pMain = GetMainWnd();
        if (pMain && pMain->m_hWnd && pMain->IsWindowVisible()) {
            ::SendMessageA(pMain->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
            pMain->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
        }
        return TRUE;
    }
    if (lCount == 1) {
        // The pair clears the maps only if no one else holds a lock: 0 goes to 1 and back to 0,
        // but 1 goes to 2 and back to 1, and the maps stay.
        AfxLockTempMaps();
        AfxUnlockTempMaps();
    }
    return FALSE;
}

int CWinThread::Run()
{
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    for (;;) {
        MSG peek;
        // Idle work runs only while the queue is empty, and stops once OnIdle returns FALSE.
        while (bIdle && !::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(lIdleCount++))
                bIdle = FALSE;
        }
        // Pumps at least one message. With idle work done and the queue empty, this is where the
        // thread sleeps, inside GetMessageA.
        do {
            if (!PumpMessage())
                return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE));
    }
}

// The application.

CWinApp::CWinApp(LPCTSTR lpszAppName)
    : m_pszAppName(nullptr), m_pszExeName(nullptr), m_pszRegistryKey(nullptr), m_pszProfileName(nullptr),
      m_pszHelpFilePath(nullptr), m_hInstance(nullptr), m_hPrevInstance(nullptr), m_lpCmdLine(nullptr),
      m_nCmdShow(SW_SHOWNORMAL)
{
    if (lpszAppName) {
        m_strAppName = lpszAppName;
        // Set from the member string, not the argument, so the caller's text need not outlive the
        // constructor.
        m_pszAppName = m_strAppName;
    }
    if (!g_pApp)
        g_pApp = this;
    // Overrides what the base constructor left, which fills the slot only when it is free.
    AfxGetThreadState().pThread = this;
}

CWinApp::~CWinApp()
{
    if (g_pApp == this)
        g_pApp = nullptr;
    AfxThreadState& st = AfxGetThreadState();
    if (st.pThread == this)
        st.pThread = nullptr;
}

BOOL CWinApp::InitApplication() { return TRUE; }

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

void CWinApp::OnAppExit()
{
    // With a live main window the exit goes through WM_CLOSE, so the window's own close handling
    // runs. Otherwise the quit is posted directly.
    CWnd* pMain = GetMainWnd();
    if (pMain && pMain->m_hWnd && ::IsWindow(pMain->m_hWnd))
        pMain->SendMessage(WM_CLOSE);
    else
        AfxPostQuitMessage(0);
}

void CWinApp::OnHelp()
{
    CWnd* pMain = GetMainWnd();
    if (!pMain || !pMain->m_hWnd || !::IsWindow(pMain->m_hWnd))
        return;
    const HWND hMain = pMain->m_hWnd;
    HWND hWnd = ::GetFocus();
    // Focus may be nowhere or in a window outside the main one; the search then starts at the main
    // window itself.
    if (!hWnd || (hWnd != hMain && !::IsChild(hMain, hWnd)))
        hWnd = hMain;
    // Offers the help command to each window from the focus upwards, stopping at the first nonzero
    // answer or after the main window. If nobody takes it, the default help command is sent.
    for (; hWnd; hWnd = hWnd == hMain ? nullptr : ::GetParent(hWnd)) {
        if (::SendMessageA(hWnd, WM_COMMANDHELP, 0, 0))
            return;
    }
    ::SendMessageA(hMain, WM_COMMAND, ID_DEFAULT_HELP, 0);
}
// TRUE where CWinThread returns FALSE, so AfxWinMain goes on to Run by default.
BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return CWinThread::ExitInstance(); }

int CWinApp::Run()
{
    // Without a main window there may be nothing to end the loop, so the quit is posted in
    // advance; ExitInstance still runs.
    if (!m_pMainWnd)
        AfxPostQuitMessage(0);
    return CWinThread::Run();
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    m_strRegistryKey = lpszRegistryKey ? lpszRegistryKey : "";
    m_pszRegistryKey = m_strRegistryKey;
    // The profile name is taken from the application name at this moment; a later change of that
    // name does not reach it.
    m_strProfileName = m_pszAppName ? m_pszAppName : "";
    m_pszProfileName = m_strProfileName;
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    // Starts empty, so a string that cannot be loaded leads to an empty key. Longer text is cut to
    // 255 bytes.
    char key[256] = "";
    ::LoadStringA(AfxGetResourceHandle(), nIDRegistryKey, key, sizeof key);
    SetRegistryKey(key);
}

HCURSOR CWinApp::LoadCursor(LPCTSTR lpszResourceName) const
{
    // Finding the module first lets a cursor come from a library other than the application;
    // LoadIcon works the same way.
    return ::LoadCursorA(AfxFindResourceHandle(lpszResourceName, MAKEINTRESOURCEA(12)), lpszResourceName);
}
HCURSOR CWinApp::LoadStandardCursor(LPCTSTR lpszCursorName) const { return ::LoadCursorA(nullptr, lpszCursorName); }
HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const
{
    return ::LoadIconA(AfxFindResourceHandle(lpszResourceName, MAKEINTRESOURCEA(14)), lpszResourceName);
}
HICON CWinApp::LoadStandardIcon(LPCTSTR lpszIconName) const { return ::LoadIconA(nullptr, lpszIconName); }

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow)
{
    CWinApp* pApp = AfxGetApp();
    // There must already be an application object; without one nothing is initialised.
    if (!pApp)
        return FALSE;
    pApp->m_hInstance = hInstance ? hInstance : ::GetModuleHandleA(nullptr);
    pApp->m_hPrevInstance = hPrevInstance;
    pApp->m_strCmdLine = lpCmdLine ? lpCmdLine : "";
    // GetBuffer gives a writable buffer of the member's own, even for an empty command line.
    pApp->m_lpCmdLine = pApp->m_strCmdLine.GetBuffer(0);
    pApp->m_nCmdShow = nCmdShow;
    char path[4096] = "";
    DWORD n = ::GetModuleFileNameA(nullptr, path, sizeof path);
    // Ends up just past the last slash: "/opt/tools/viewer.bin" gives "viewer.bin", and the code
    // below cuts that to "viewer".
    const char* base = path;
    for (DWORD i = 0; i < n; ++i)
        if (path[i] == '/')
            base = path + i + 1;
    CString exe(base);
    int dot = exe.ReverseFind('.');
    // Greater than 0, not 0 or more, so a name such as ".tool" is not cut to nothing.
    if (dot > 0)
        exe = exe.Left(dot);
    pApp->m_strExeName = exe;
    pApp->m_pszExeName = pApp->m_strExeName;
    // A name given to the constructor wins over the one taken from the executable.
    if (!pApp->m_pszAppName) {
        pApp->m_strAppName = exe;
        pApp->m_pszAppName = pApp->m_strAppName;
    }
    return TRUE;
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow)
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp || !AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow))
        return -1;
    if (!pApp->InitApplication())
        return -1;
    // A refusal skips Run: the main window, if there is one, is destroyed, pending quit messages
    // are removed and ExitInstance gives the result.
    if (!pApp->InitInstance()) {
        if (pApp->m_pMainWnd)
            pApp->m_pMainWnd->DestroyWindow();
        // The quit the main window posted is not wanted by a later loop.
        MSG quit;
        while (::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        return pApp->ExitInstance();
    }
    return pApp->Run();
}

int AfxMain(int argc, char** argv)
{
    CString cmdLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            cmdLine += ' ';
        // Empty arguments and those with a space are quoted, so a, b c and an empty one become: a
        // "b c" "".
        bool quote = argv[i][0] == 0 || strchr(argv[i], ' ') != nullptr;
        if (quote)
            cmdLine += '"';
        cmdLine += argv[i];
        if (quote)
            cmdLine += '"';
    }
    // cmdLine lives until AfxWinMain returns, so the pointer holds for the whole run.
    return AfxWinMain(::GetModuleHandleA(nullptr), nullptr, cmdLine.GetBuffer(0), SW_SHOWNORMAL);
}
