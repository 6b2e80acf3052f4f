// CWnd::ExecuteDlgInit: a dialog's initial data, as the resource compiler
// writes it: entries of WORD control id, WORD message, DWORD length and
// that many bytes, ended by a WORD 0.
#include "plat/afx/Wnd.h"

#include "plat/afx/WinApp.h"
#include "plat/user.h"

#include <cstring>
#include <string>

namespace {

// The 16-bit message numbers the data keeps for list and combo strings.
constexpr WORD kWin16ListAddString = 0x0401;
constexpr WORD kWin16ComboAddString = 0x0403;

WORD Word(const BYTE* p)
{
    return static_cast<WORD>(p[0] | p[1] << 8);
}

// Walks the entries; `size` bounds the data (the whole of it is trusted
// when it is 0 and the data comes from memory).
BOOL Execute(HWND dialog, const BYTE* data, size_t size, bool bounded)
{
    BOOL ok = TRUE;
    size_t at = 0;
    for (;;) {
        if (bounded && at + 2 > size)
            break;
        WORD id = Word(data + at);
        if (id == 0)
            break;
        if (bounded && at + 8 > size)
            return FALSE;
        WORD msg = Word(data + at + 2);
        DWORD length = static_cast<DWORD>(Word(data + at + 4)) | static_cast<DWORD>(Word(data + at + 6)) << 16;
        at += 8;
        if (bounded && length > size - at)
            return FALSE;
        UINT message = msg == kWin16ListAddString ? LB_ADDSTRING : msg == kWin16ComboAddString ? CB_ADDSTRING : msg;
        if (message == LB_ADDSTRING || message == CB_ADDSTRING) {
            // The text is sent with its NUL, added when the data lacks it.
            const char* text = reinterpret_cast<const char*>(data + at);
            std::string copy(text, length);
            size_t nul = copy.find('\0');
            if (nul != std::string::npos)
                copy.resize(nul);
            if (::SendDlgItemMessageA(dialog, id, message, 0, reinterpret_cast<LPARAM>(copy.c_str())) < 0)
                ok = FALSE;
        }
        at += length;
    }
    return ok;
}

} // namespace

BOOL CWnd::ExecuteDlgInit(LPCTSTR lpszResourceName)
{
    if (!lpszResourceName)
        return TRUE;
    HINSTANCE module = AfxFindResourceHandle(lpszResourceName, RT_DLGINIT);
    HRSRC found = ::FindResourceA(module, lpszResourceName, RT_DLGINIT);
    if (!found)
        return TRUE;
    HGLOBAL loaded = ::LoadResource(module, found);
    const BYTE* data = loaded ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
    if (!data)
        return TRUE;
    return Execute(m_hWnd, data, ::SizeofResource(module, found), true);
}

BOOL CWnd::ExecuteDlgInit(LPVOID lpResource)
{
    if (!lpResource)
        return TRUE;
    return Execute(m_hWnd, static_cast<const BYTE*>(lpResource), 0, false);
}
