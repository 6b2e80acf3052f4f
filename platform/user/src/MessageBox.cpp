// MessageBox: a modal dialog of our own, laid out from its text.
#include "plat/user/dialog.h"

#include "plat/gdi/dc.h"
#include "plat/gdi/icon.h"
#include "plat/gdi/objects.h"
#include "plat/gdi/system.h"
#include "plat/gdi/text.h"
#include "plat/kernel/codepage.h"
#include "plat/user/input.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace {

// Atomic because one thread may change the hook while another opens a box.
std::atomic<PLATMESSAGEBOXHOOK> gHook{nullptr};

struct Button {
    int id;
    const char* text;
};

// The buttons of each MB_ type, left to right.
std::vector<Button> ButtonsOf(UINT type)
{
    // The order matters twice: it is the order on screen, and the MB_DEFBUTTON bits count along
    // it. Unknown types get a lone OK.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    case MB_CANCELTRYCONTINUE: return {{IDCANCEL, "Cancel"}, {IDTRYAGAIN, "&Try Again"}, {IDCONTINUE, "&Continue"}};
    default: return {{IDOK, "OK"}};
    }
}

LPCSTR IconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return nullptr;
    }
}

const int kTextId = 0xFFFF;
const int kMargin = 11;
const int kIconSize = 32;
const int kGap = 6;

// Writes a DLGTEMPLATEEX with UTF-16 text.
class TemplateWriter {
public:
    void Word(WORD w) { data_.push_back(w); }
    void Dword(DWORD d)
    {
        // The low word goes first, as a little-endian DWORD lies in memory.
        Word(static_cast<WORD>(d & 0xFFFF));
        Word(static_cast<WORD>(d >> 16));
    }
    void Text(const char* s)
    {
        if (s && *s) {
            // The length of -1 makes the count include the terminator, so "OK" gives 3. The loop
            // drops zero units and one terminator is written at the end. Null, empty or
            // unconvertible text leaves just that terminator.
            int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
            std::u16string w(n > 0 ? static_cast<size_t>(n) : 0, u'\0');
            if (n > 0)
                MultiByteToWideChar(CP_UTF8, 0, s, -1, reinterpret_cast<LPWSTR>(w.data()), n);
            for (char16_t c : w)
                if (c)
                    Word(c);
        }
        Word(0);
    }
    // Dialog items must start on a DWORD boundary. The data is counted in words, so an even count
    // is enough.
    void Align() { while (data_.size() % 2) Word(0); }
    void Item(DWORD style, int id, WORD cls, const char* text)
    {
        Align();
        // The fields follow DLGITEMTEMPLATEEX in order, and the dialog manager reads them by
        // position. Leaving one out would shift all that follow.
        Dword(0);
        Dword(0);
        Dword(style | WS_CHILD | WS_VISIBLE);
        for (int i = 0; i < 4; ++i)
            Word(0);  // placed in WM_INITDIALOG
        Dword(static_cast<DWORD>(id));
        // 0xFFFF announces that the class is given as a predefined number in the next word and not
        // as a string.
        Word(0xFFFF);
        Word(cls);
        Text(text);
        Word(0);
    }
    std::vector<WORD>& data() { return data_; }

private:
    std::vector<WORD> data_;
};

// Lives on MessageBoxA's stack and borrows the caller's text. That holds because the modal call
// does not return before the dialog has ended.
struct Box {
    UINT type;
    const char* text;
    std::vector<Button> buttons;
    HICON icon;
};

INT_PTR BoxProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null for messages that arrive before WM_INITDIALOG has stored the pointer, which is why the
    // other cases test it.
    Box* box = reinterpret_cast<Box*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        box = reinterpret_cast<Box*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        // Text size with the dialog's font, at most 400 pixels wide.
        RECT text{0, 0, 400, 0};
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
        // DT_CALCRECT draws nothing; it only sets the right and bottom edges to what the wrapped
        // text needs.
        DrawTextA(dc, box->text, -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
        SelectObject(dc, old);
        DeleteDC(dc);
        RECT button{0, 0, 50, 14};
        // The button size is given in dialog units and turned into pixels, so buttons grow with
        // the font.
        MapDialogRect(dialog, &button);
        int bw = button.right, bh = button.bottom;
        int textX = kMargin + (box->icon ? kIconSize + kMargin : 0);
        // Text lower than the icon is centred beside it: a height of 16 gives 11 + (32 - 16) / 2 =
        // 19. Taller text starts at the margin.
        int top = text.bottom < kIconSize && box->icon ? kMargin + (kIconSize - text.bottom) / 2 : kMargin;
        if (HWND t = GetDlgItem(dialog, kTextId))
            MoveWindow(t, textX, top, text.right, text.bottom, FALSE);
        int bodyH = std::max<int>(text.bottom, box->icon ? kIconSize : 0);
        int n = static_cast<int>(box->buttons.size());
        // Three buttons of 75 pixels take 3 * 75 + 2 * 6 = 237. With both margins the client area
        // is then at least 259 wide, even for short text.
        int rowW = n * bw + (n - 1) * kGap;
        int clientW = std::max<int>(textX + text.right + kMargin, rowW + 2 * kMargin);
        int rowY = kMargin + bodyH + kMargin;
        int clientH = rowY + bh + kMargin;
        int x = (clientW - rowW) / 2;
        for (const Button& b : box->buttons) {
            if (HWND h = GetDlgItem(dialog, b.id))
                MoveWindow(h, x, rowY, bw, bh, FALSE);
            x += bw + kGap;
        }
        RECT frame{0, 0, clientW, clientH};
        // Grows the client size by the caption and borders. Only the width and height of the
        // result are used.
        AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongA(dialog, GWL_EXSTYLE)));
        int w = frame.right - frame.left, h = frame.bottom - frame.top;
        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        // The box is centred over its owner, or on the screen if it has none.
        if (HWND owner = GetWindow(dialog, GW_OWNER))
            GetWindowRect(owner, &area);
        SetWindowPos(dialog, nullptr, area.left + ((area.right - area.left) - w) / 2,
                     area.top + ((area.bottom - area.top) - h) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
        // The default button takes the focus.
        size_t def = ((box->type & MB_DEFMASK) >> 8);
        if (def >= box->buttons.size())
            def = 0;
        int defId = box->buttons[def].id;
        SendMessageA(dialog, DM_SETDEFID, static_cast<WPARAM>(defId), 0);
        if (HWND h = GetDlgItem(dialog, defId)) {
            SetFocus(h);
            // FALSE tells the dialog manager that the focus is already set; TRUE would let it
            // choose a control itself.
            return FALSE;
        }
        return TRUE;
    }
    case WM_PAINT:
        // Without an icon nothing is drawn here, and FALSE leaves the painting to the default
        // handling.
        if (box && box->icon) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(dialog, &ps);
            DrawIcon(dc, kMargin, kMargin, box->icon);
            EndPaint(dialog, &ps);
            return TRUE;
        }
        return FALSE;
    case WM_COMMAND: {
        if (!box)
            return FALSE;
        int id = LOWORD(wParam);
        bool known = false;
        bool hasCancel = false;
        for (const Button& b : box->buttons) {
            known = known || b.id == id;
            hasCancel = hasCancel || b.id == IDCANCEL;
        }
        if (id == IDCANCEL && !hasCancel) {
            // Esc and the close box: OK for a lone OK button, nothing otherwise.
            if ((box->type & MB_TYPEMASK) == MB_OK)
                EndDialog(dialog, IDOK);
            return TRUE;
        }
        // The button's id becomes the return value of MessageBoxA. Commands from other controls
        // are swallowed without closing the box.
        if (known)
            EndDialog(dialog, id);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

}  // namespace

extern "C" {

PLATMESSAGEBOXHOOK PlatSetMessageBoxHook(PLATMESSAGEBOXHOOK hook)
{
    // Returns the hook it replaces, so a caller can put it back later. Null turns hooking off.
    return gHook.exchange(hook);
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    if (!text)
        text = "";
    if (!caption)
        caption = "Error";
    // Loaded once, so the pointer tested is the pointer called. A nonzero answer replaces the box
    // entirely, beep included; 0 lets it open as usual.
    if (PLATMESSAGEBOXHOOK hook = gHook.load())
        if (int answer = hook(owner, text, caption, type))
            return answer;
    if (type & MB_ICONMASK)
        MessageBeep(type & MB_ICONMASK);

    Box box{type, text, ButtonsOf(type), nullptr};
    if (LPCSTR icon = IconOf(type))
        box.icon = PlatGetStandardIcon(icon);

    // Controls that cannot be made (no such class) leave the box working
    // from the keyboard.
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_NOFAILCREATE;
    if (type & (MB_SYSTEMMODAL | MB_TOPMOST))
        style |= DS_SYSMODAL;
    TemplateWriter w;
    // From here the words follow the DLGTEMPLATEEX header in order, starting with its version and
    // signature.
    w.Word(1);
    w.Word(0xFFFF);
    w.Dword(0);
    w.Dword((type & (MB_SYSTEMMODAL | MB_TOPMOST)) ? WS_EX_TOPMOST : 0);
    w.Dword(style);
    // Must equal the number of Item calls below: the text and one for each button.
    w.Word(static_cast<WORD>(1 + box.buttons.size()));
    // Position and size stay 0, because BoxProc works them out once the text can be measured.
    for (int i = 0; i < 4; ++i)
        w.Word(0);
    w.Word(0);  // no menu
    w.Word(0);  // the dialog class
    w.Text(caption);
    // The font fields are present because the style has DS_SETFONT; without that flag the reader
    // would take them for the first item.
    w.Word(8);
    w.Word(FW_NORMAL);
    w.Word(0x0100);  // not italic, DEFAULT_CHARSET
    w.Text("MS Shell Dlg");
    w.Item(0x0080 /* SS_NOPREFIX */, kTextId, 0x0082, text);
    bool first = true;
    for (const Button& b : box.buttons) {
        // Only the first button starts a group, so the arrow keys move through the whole row.
        w.Item(WS_TABSTOP | (first ? WS_GROUP : 0), b.id, 0x0080, b.text);
        first = false;
    }
    INT_PTR r = DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(w.data().data()), owner, BoxProc,
                                        reinterpret_cast<LPARAM>(&box));
    // A dialog that could not be created gives a negative result, reported as 0, the failure value
    // of MessageBox.
    return r < 0 ? 0 : static_cast<int>(r);
}

}  // extern "C"
