/*
 * Wraps native menu handles in CMenu objects and keeps two maps per thread that lead from a handle
 * back to its object. Attach enters an object in the permanent map and Detach takes it out; the
 * create and load methods go through Attach, while DestroyMenu and the destructor go through
 * Detach. FromHandle answers from these maps and makes a temporary object when neither knows the
 * handle. The remaining methods pass the held handle to the matching system call.
 */
#include "plat/afx/Menu.h"

#include "plat/afx/WinApp.h"
#include "plat/afx/Wnd.h"

#include <new>
#include <unordered_map>

IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace {

// Kept outside MenuMaps so that it can still be read after the maps have been destroyed.
thread_local bool tMapsGone = false;

// The calling thread's menu objects: attached ones and temporaries.
struct MenuMaps {
    std::unordered_map<HMENU, CMenu*> permanent;
    std::unordered_map<HMENU, CMenu*> temp;
    ~MenuMaps()
    {
        FreeTemps();
        tMapsGone = true;
    }
    void FreeTemps()
    {
        // Moving the entries to a local map leaves the member empty before the first delete runs.
        // The clear is needed because a moved-from map has no guaranteed content.
        auto temps = std::move(temp);
        temp.clear();
        // With a null handle the destructor's DestroyMenu returns at once, so the native menu
        // survives its temporary wrapper.
        for (auto& entry : temps) {
            entry.second->m_hMenu = nullptr; // a temporary never owns its menu
            delete entry.second;
        }
    }
};

// Null once the thread's maps are gone (objects destroyed after them, such
// as static ones at exit).
MenuMaps* Maps()
{
    if (tMapsGone)
        return nullptr;
    // Built on a thread's first call and destroyed when that thread ends.
    thread_local MenuMaps maps;
    return &maps;
}

} // namespace

CMenu::CMenu() : m_hMenu(nullptr) {}

CMenu::~CMenu()
{
    // Destroys the native menu if one is still attached; call Detach first to keep it.
    DestroyMenu();
}

// Returns an object the caller must not delete. If it is a temporary, the pointer dies at the next
// DeleteTempMap on this thread, so look it up again instead of storing it.
CMenu* CMenu::FromHandle(HMENU hMenu)
{
    if (!hMenu)
        return nullptr;
    MenuMaps* maps = Maps();
    if (!maps)
        return nullptr;
    auto it = maps->permanent.find(hMenu);
    if (it != maps->permanent.end())
        return it->second;
    auto t = maps->temp.find(hMenu);
    if (t != maps->temp.end())
        return t->second;
    CMenu* made = new (std::nothrow) CMenu;
    if (!made)
        return nullptr;
    // Set directly, because Attach would register the temporary as permanent.
    made->m_hMenu = hMenu;
    maps->temp[hMenu] = made;
    return made;
}

void CMenu::DeleteTempMap()
{
    if (MenuMaps* maps = Maps())
        maps->FreeTemps();
}

BOOL CMenu::Attach(HMENU hMenuNew)
{
    // Refusing null lets the create and load methods return FALSE when the system call fails. An
    // object holds one handle at a time, so an occupied one is refused too.
    if (!hMenuNew || m_hMenu)
        return FALSE;
    m_hMenu = hMenuNew;
    if (MenuMaps* maps = Maps())
        maps->permanent[hMenuNew] = this;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    MenuMaps* maps = Maps();
    if (h && maps) {
        auto it = maps->permanent.find(h);
        // If a second object attached the same handle later, the entry is now that object's and
        // must stay.
        if (it != maps->permanent.end() && it->second == this)
            maps->permanent.erase(it);
    }
    // From here on the caller is responsible for the returned handle, which is null if nothing was
    // attached.
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }

BOOL CMenu::LoadMenu(LPCTSTR lpszResourceName)
{
    HINSTANCE h = AfxFindResourceHandle(lpszResourceName, RT_MENU);
    return Attach(::LoadMenuA(h, lpszResourceName));
}

// The number travels inside the pointer value, so the name must not be read as a string on this
// path.
BOOL CMenu::LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCEA(nIDResource)); }

BOOL CMenu::LoadMenuIndirect(const void* lpMenuTemplate) { return Attach(::LoadMenuIndirectA(lpMenuTemplate)); }

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    // Detach runs first, so the permanent entry is gone before the handle becomes invalid.
    return ::DestroyMenu(Detach());
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    return ::InsertMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    return ::ModifyMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }
BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPosition, nFlags); }

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
    return static_cast<UINT>(::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck));
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    return static_cast<UINT>(::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable));
}

BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags)
{
    return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags);
}

BOOL CMenu::SetDefaultItem(UINT uItem, BOOL fByPos) { return ::SetMenuDefaultItem(m_hMenu, uItem, fByPos); }
UINT CMenu::GetDefaultItem(UINT gmdiFlags, BOOL fByPos)
{
    // The system call takes fByPos before the flags, the reverse of this method's order.
    return ::GetMenuDefaultItem(m_hMenu, fByPos, gmdiFlags);
}

UINT CMenu::GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
UINT CMenu::GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }

int CMenu::GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const
{
    return ::GetMenuStringA(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    // The first call only measures. For "Open" it gives 4, so the second call gets room for 5
    // characters, including the terminator.
    int length = ::GetMenuStringA(m_hMenu, nIDItem, nullptr, 0, nFlags);
    if (length <= 0) {
        rString.Empty();
        return 0;
    }
    char* buffer = rString.GetBuffer(length + 1);
    if (!buffer)
        return 0;
    int n = ::GetMenuStringA(m_hMenu, nIDItem, buffer, length + 1, nFlags);
    rString.ReleaseBuffer(n);
    return n;
}

BOOL CMenu::GetMenuItemInfo(UINT nIDItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos)
{
    return ::GetMenuItemInfoA(m_hMenu, nIDItem, fByPos, lpMenuItemInfo);
}

BOOL CMenu::SetMenuItemInfo(UINT nIDItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos)
{
    return ::SetMenuItemInfoA(m_hMenu, nIDItem, fByPos, lpMenuItemInfo);
}

// A position without a submenu gives null; otherwise the result may be a temporary, with the short
// life FromHandle gives it.
CMenu* CMenu::GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect)
{
    // With TPM_RETURNCMD the result is the chosen command's identifier, not a success flag.
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, CWnd::SafeHwnd(pWnd), lpRect);
}

BOOL CMenu::TrackPopupMenuEx(UINT fuFlags, int x, int y, CWnd* pWnd, LPTPMPARAMS lptpm)
{
    return ::TrackPopupMenuEx(m_hMenu, fuFlags, x, y, CWnd::SafeHwnd(pWnd), lptpm);
}
