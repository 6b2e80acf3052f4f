// What the controls share: their window procedures, the per-window state
// kept in the first extra window word, registration, notices to the parent,
// text comparison and drawing helpers.
#pragma once

#include "plat/gdi.h"
#include "plat/user.h"
#include "plat/user/controls.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace platctl {

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ProgressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Registers the three classes (again, when one was unregistered).
void RegisterControlClasses();

// Registers a global control class unless it exists already.
inline void RegisterControlClass(const char* name, WNDPROC proc, UINT style, LPCSTR cursor = IDC_ARROW)
{
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExA(nullptr, name, &existing))
        return;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorA(nullptr, cursor);
    wc.lpszClassName = name;
    RegisterClassExA(&wc);
}

template <class T>
T* State(HWND hwnd)
{
    return reinterpret_cast<T*>(GetWindowLongPtrA(hwnd, 0));
}

// Makes the state on WM_NCCREATE (FALSE fails the creation) and frees it
// on WM_NCDESTROY.
template <class T>
bool CreateState(HWND hwnd)
{
    T* state = new (std::nothrow) T();
    if (!state)
        return false;
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
    return true;
}

template <class T>
void DestroyState(HWND hwnd)
{
    delete State<T>(hwnd);
    SetWindowLongPtrA(hwnd, 0, 0);
}

inline DWORD WindowStyle(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
}

// Owner-drawn items keep their strings only with the "has strings" style;
// without it the string argument is the item's data.
inline bool KeepsStrings(DWORD style, DWORD ownerDrawStyles, DWORD hasStringsStyle)
{
    return !(style & ownerDrawStyles) || (style & hasStringsStyle);
}

// Tells the parent `code` through WM_COMMAND.
inline void NotifyCommand(HWND hwnd, WORD code)
{
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

// Sends WM_NOTIFY with `hdr` (filled in here) to `to`; answers its result.
inline LRESULT SendNotify(HWND from, HWND to, UINT code, NMHDR* hdr)
{
    hdr->hwndFrom = from;
    hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(from));
    hdr->code = code;
    if (!to)
        return 0;
    return SendMessageA(to, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

inline LRESULT NotifyParent(HWND from, UINT code, NMHDR* hdr)
{
    return SendNotify(from, GetParent(from), code, hdr);
}

// Asks the parent to draw an owner-drawn item (WM_DRAWITEM); nothing
// without a parent.
inline void DrawOwnerItem(HWND hwnd, UINT ctlType, UINT itemID, UINT action, UINT state, HDC hdc, const RECT& rc,
                          ULONG_PTR data = 0)
{
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ctlType;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    dis.itemID = itemID;
    dis.itemAction = action;
    dis.itemState = state;
    dis.hwndItem = hwnd;
    dis.hDC = hdc;
    dis.rcItem = rc;
    dis.itemData = data;
    SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// Asks `parent` for the height of an owner-drawn item (WM_MEASUREITEM);
// *height stays unless the answer is from 1 to 255.
inline void MeasureOwnerItem(HWND hwnd, HWND parent, UINT ctlType, UINT itemID, int* height)
{
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ctlType;
    mis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    mis.itemID = itemID;
    mis.itemHeight = static_cast<UINT>(*height);
    SendMessageA(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    if (mis.itemHeight > 0 && mis.itemHeight < 256)
        *height = static_cast<int>(mis.itemHeight);
}

inline char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII case-insensitive order, bytes compared unsigned.
inline int CompareNoCase(std::string_view a, std::string_view b)
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(AsciiLower(a[i]));
        unsigned char y = static_cast<unsigned char>(AsciiLower(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

inline bool PrefixNoCase(std::string_view text, std::string_view prefix)
{
    return prefix.size() <= text.size() && CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

// The longest prefix of at most n bytes that does not split a UTF-8
// character.
inline size_t Utf8Cut(const std::string& text, size_t n)
{
    if (n >= text.size())
        return text.size();
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// Copies `text` into a buffer of `size` bytes, ending it with a NUL and
// never splitting a UTF-8 character; answers the bytes copied.
inline size_t CopyUtf8(const std::string& text, char* out, size_t size)
{
    if (!out || size == 0)
        return 0;
    size_t n = Utf8Cut(text, size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return n;
}

// The same for a size a record gives as an int: nothing for size <= 0.
inline void CopyUtf8(const std::string& text, char* out, int size)
{
    if (size > 0)
        CopyUtf8(text, out, static_cast<size_t>(size));
}

// The font a control draws with: the one given by WM_SETFONT, else the
// dialog font.
inline HFONT ControlFont(HFONT font)
{
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Asks the parent for the colours (WM_CTLCOLORxxx) and answers its brush;
// without an answer the DC gets the button face and button text colours.
HBRUSH ParentColors(HWND hwnd, HDC hdc, UINT ctlColorMsg);

// Whether a control has a border of its own: WS_BORDER, WS_EX_CLIENTEDGE
// or WS_EX_STATICEDGE.
bool HasControlBorder(HWND hwnd);

// Draws a control's border into its window DC.
void DrawControlBorder(HWND hwnd);

// Text in the disabled look: an embossed highlight under grey text.
void DrawDisabledText(HDC hdc, const char* text, RECT rect, UINT format);

// The window text in a buffer that lives until the object goes.
class WindowText {
public:
    explicit WindowText(HWND hwnd);
    ~WindowText() { delete[] text_; }
    WindowText(const WindowText&) = delete;
    WindowText& operator=(const WindowText&) = delete;
    const char* c_str() const { return text_ ? text_ : ""; }
    bool empty() const { return !text_ || !*text_; }

private:
    char* text_ = nullptr;
};

} // namespace platctl
