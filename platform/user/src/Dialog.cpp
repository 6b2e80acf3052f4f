// The dialog manager: dialogs from templates, modal loops, DefDlgProc and
// the keyboard interface of IsDialogMessage.
#include "plat/user/dialog.h"

#include "UserInternal.h"

#include "plat/gdi/dc.h"
#include "plat/gdi/objects.h"
#include "plat/gdi/system.h"
#include "plat/gdi/text.h"
#include "plat/kernel/codepage.h"
#include "plat/user/input.h"
#include "plat/user/keyboard.h"
#include "plat/user/resource.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platuser {

// Trades the thin border of a template control for the sunken client edge, changing both styles in
// place. MakeDialog applies it to each item before the control is created.
void DialogControlBorder(DWORD& style, DWORD& exStyle)
{
    if (style & WS_BORDER) {
        style &= ~static_cast<DWORD>(WS_BORDER);
        exStyle |= WS_EX_CLIENTEDGE;
    }
}

} // namespace platuser

namespace {

const char kDialogClass[] = "#32770";

// Shared by the table and, for a modal dialog, by RunModal, so `ended` and `result` can still be
// read after the window is destroyed. Both are atomic because EndDialog may run on another thread
// than the loop.
struct DialogInfo {
    HFONT font = nullptr;
    bool ownFont = false;
    // Pixel size of the dialog's font units: 4 horizontal dialog units make baseX pixels and 8
    // vertical ones make baseY.
    int baseX = 0;
    int baseY = 0;
    WORD defId = 0;
    bool modal = false;
    std::atomic<bool> ended{false};
    std::atomic<INT_PTR> result{-1};
    HWND focus = nullptr;  // the control that had the focus when the dialog lost it
};

// Guards the map of Table(). It is held for single lookups and changes and not while messages are
// sent, since a handler may need the table too.
std::mutex& TableLock()
{
    static std::mutex m;
    return m;
}
std::map<HWND, std::shared_ptr<DialogInfo>>& Table()
{
    static std::map<HWND, std::shared_ptr<DialogInfo>> t;
    return t;
}

// Hands out a share, so the info stays valid after the lock is released even if the dialog goes
// meanwhile. Null for a window that is not in the table.
std::shared_ptr<DialogInfo> Info(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(TableLock());
    auto it = Table().find(hwnd);
    return it == Table().end() ? nullptr : it->second;
}

// What a dialog being made needs before its first message.
struct Pending {
    DLGPROC proc = nullptr;
    std::shared_ptr<DialogInfo> info;
};
// Carries procedure and info from MakeDialog to DefDlgProcA. CreateWindowExA sends WM_NCCREATE on
// the same thread before it returns, so a thread-local pointer to a stack object is enough.
thread_local Pending* tPending = nullptr;

// Called by RunModal once the dialog is made and before its loop, unless the dialog has already
// ended.
std::atomic<PLATDIALOGHOOK> gDialogHook{nullptr};

// A parsed template item.
struct Item {
    DWORD style = 0;
    DWORD exStyle = 0;
    // In dialog units; MakeDialog scales them to pixels.
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    std::string cls;
    std::string title;
};

struct Template {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    bool hasMenu = false;
    std::string cls;
    std::string title;
    WORD pointSize = 0;
    // The values from here to the charset stay as they are for a plain template, which carries
    // just a point size and a face.
    WORD weight = FW_NORMAL;
    BYTE italic = 0;
    BYTE charset = DEFAULT_CHARSET;
    std::string face;
    std::vector<Item> items;
};

// Reads a template within `size` bytes (SIZE_MAX when unknown).
class Reader {
public:
    Reader(const BYTE* p, size_t size) : base_(p), size_(size) {}
    bool ok() const { return ok_; }
    // Failure sticks: after one short read the later ones fail too and give zeros, so
    // ParseTemplate can read on and test ok() at the end. pos_ is compared with size_ first so
    // that the subtraction cannot wrap. With size 10 and position 9, Need(2) finds 1 byte left and
    // fails.
    bool Need(size_t n)
    {
        if (!ok_ || pos_ > size_ || size_ - pos_ < n)
            ok_ = false;
        return ok_;
    }
    WORD Word()
    {
        if (!Need(2))
            return 0;
        WORD v;
        // Copied bytewise, as the position need not suit a WORD's alignment.
        std::memcpy(&v, base_ + pos_, 2);
        pos_ += 2;
        return v;
    }
    // The low word comes first: 0x5678 then 0x1234 gives 0x12345678.
    DWORD Dword()
    {
        DWORD lo = Word();
        DWORD hi = Word();
        return lo | (hi << 16);
    }
    short Short() { return static_cast<short>(Word()); }
    BYTE Byte()
    {
        if (!Need(1))
            return 0;
        return base_[pos_++];
    }
    // Reads UTF-16 up to a zero word and returns UTF-8. A failed read ends the loop as well, so a
    // missing terminator cannot run past a known size.
    std::string Text()
    {
        std::u16string s;
        for (;;) {
            WORD c = Word();
            if (!ok_ || c == 0)
                break;
            s.push_back(static_cast<char16_t>(c));
        }
        if (s.empty())
            return {};
        // The first call asks for the length and the second fills a string of just that size. If
        // the conversion fails the result is empty.
        int n = WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<LPCWSTR>(s.data()), static_cast<int>(s.size()),
                                    nullptr, 0, nullptr, nullptr);
        std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
        if (n > 0)
            WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<LPCWSTR>(s.data()), static_cast<int>(s.size()),
                                out.data(), n, nullptr, nullptr);
        return out;
    }
    // A string or an ordinal; *ordinal is set for 0xFFFF forms.
    std::string TextOrOrdinal(WORD* ordinal, bool* present)
    {
        *ordinal = 0;
        *present = false;
        if (!Need(2))
            return {};
        WORD first;
        // Looks at the first word without moving on, because in the plain string case it is the
        // first character and Text() has to read it again.
        std::memcpy(&first, base_ + pos_, 2);
        if (first == 0) {
            pos_ += 2;
            return {};
        }
        *present = true;
        // The words 0xFFFF, 0x0080 give ordinal 0x80, which PredefinedClass turns into "Button".
        if (first == 0xFFFF) {
            pos_ += 2;
            *ordinal = Word();
            return {};
        }
        return Text();
    }
    // Counts from the start of the template, not from the memory address: position 18 moves to 20,
    // and 20 stays.
    void Align4()
    {
        size_t a = (pos_ + 3) & ~size_t(3);
        if (a > pos_ && !Need(a - pos_))
            return;
        pos_ = a;
    }
    void Skip(size_t n)
    {
        if (Need(n))
            pos_ += n;
    }

private:
    const BYTE* base_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// An ordinal outside this list gives null, and ParseTemplate then refuses the whole template.
const char* PredefinedClass(WORD ordinal)
{
    switch (ordinal) {
    case 0x80: return "Button";
    case 0x81: return "Edit";
    case 0x82: return "Static";
    case 0x83: return "ListBox";
    case 0x84: return "ScrollBar";
    case 0x85: return "ComboBox";
    default: return nullptr;
    }
}

// Reads the header, the optional font and then the items, in the plain or the extended layout.
// False leaves *t partly filled, so the caller must not use it.
bool ParseTemplate(const BYTE* data, size_t size, Template* t)
{
    Reader r(data, size);
    // Makes the direct look at the first four bytes valid. It does not move the reader, so both
    // layouts are then read from the start.
    if (!r.Need(4))
        return false;
    WORD ver, sig;
    std::memcpy(&ver, data, 2);
    std::memcpy(&sig, data + 2, 2);
    // A plain template begins with its style, so these two words are the low and high half of a
    // style there. The pair 1 and 0xFFFF marks the extended layout, which puts exStyle before
    // style and has a help id.
    bool ex = ver == 1 && sig == 0xFFFF;
    WORD count;
    if (ex) {
        r.Word();
        r.Word();
        r.Dword();  // help id
        t->exStyle = r.Dword();
        t->style = r.Dword();
    } else {
        t->style = r.Dword();
        t->exStyle = r.Dword();
    }
    count = r.Word();
    t->x = r.Short();
    t->y = r.Short();
    t->cx = r.Short();
    t->cy = r.Short();
    WORD ord;
    bool present;
    r.TextOrOrdinal(&ord, &present);
    t->hasMenu = present;
    t->cls = r.TextOrOrdinal(&ord, &present);
    if (present && ord) {
        const char* p = PredefinedClass(ord);
        if (!p)
            return false;
        t->cls = p;
    }
    t->title = r.Text();
    // The font fields are in the data only with this style bit. Reading them without it would take
    // the first items for a font.
    if (t->style & DS_SETFONT) {
        t->pointSize = r.Word();
        if (ex) {
            t->weight = r.Word();
            t->italic = r.Byte();
            t->charset = r.Byte();
        }
        t->face = r.Text();
    }
    // `count` comes from the data, so the loop also ends as soon as the reader fails.
    for (WORD i = 0; i < count && r.ok(); ++i) {
        // Items start on 4-byte boundaries, while the texts before them can end on any even
        // position.
        r.Align4();
        Item it;
        if (ex) {
            r.Dword();  // help id
            it.exStyle = r.Dword();
            it.style = r.Dword();
        } else {
            it.style = r.Dword();
            it.exStyle = r.Dword();
        }
        it.x = r.Short();
        it.y = r.Short();
        it.cx = r.Short();
        it.cy = r.Short();
        // The id is 32 bits wide in the extended layout and 16 in the plain one; the wrong width
        // would shift what follows.
        it.id = ex ? r.Dword() : r.Word();
        it.cls = r.TextOrOrdinal(&ord, &present);
        // A control cannot be created without a class, so an empty one fails the template.
        if (!present)
            return false;
        if (ord) {
            const char* p = PredefinedClass(ord);
            if (!p)
                return false;
            it.cls = p;
        }
        it.title = r.TextOrOrdinal(&ord, &present);  // an ordinal title (an icon's id) leaves no text
        WORD extra = r.Word();
        r.Skip(extra);
        t->items.push_back(std::move(it));
    }
    // False if any read above came up short, which is why the single reads are not tested.
    return r.ok();
}

// The average width of "A".."Z" "a".."z" and the height of `font`.
void MeasureFont(HFONT font, int* baseX, int* baseY)
{
    *baseX = 8;
    *baseY = 16;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return;
    // A dialog without its own font is measured with the system font. If measuring fails, the 8 by
    // 16 set above stays.
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    TEXTMETRICA tm{};
    // 52 letters divided by 26 give twice the average width; adding 1 and halving rounds it. A
    // width of 338 gives 13, then (13 + 1) / 2 = 7 for a true average of 6.5.
    if (GetTextExtentPoint32A(dc, kLetters, 52, &size) && GetTextMetricsA(dc, &tm) && size.cx > 0 &&
        tm.tmHeight > 0) {
        *baseX = static_cast<int>((size.cx / 26 + 1) / 2);
        *baseY = static_cast<int>(tm.tmHeight);
    }
    // The old font goes back first, because a font must not stay selected in a DC when its owner
    // deletes it.
    SelectObject(dc, old);
    DeleteDC(dc);
}

// Halves round away from zero for both signs, and the product is formed in 64 bits so that it
// cannot overflow. Scale(7, 7, 4) is (49 + 2) / 4 = 12, and Scale(-7, 7, 4) is -12. `div` must be
// positive.
int Scale(int v, int base, int div)
{
    long long r = static_cast<long long>(v) * base;
    // Rounded to nearest, as MulDiv does.
    return static_cast<int>(r >= 0 ? (r + div / 2) / div : -((-r + div / 2) / div));
}

// Each MakeDialog calls this; call_once lets one thread register while others wait for it.
void RegisterDialogClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS | CS_SAVEBITS;
        wc.lpfnWndProc = DefDlgProcA;
        // Room in the window for the DWLP_ values, among them the dialog procedure and the message
        // result that DefDlgProcA uses.
        wc.cbWndExtra = 32;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        wc.lpszClassName = kDialogClass;
        RegisterClassExA(&wc);
    });
}

// Tests the control's own style bits, not whether its parents are visible. MakeDialog relies on
// this when it looks for the first tab stop while the dialog is still hidden.
bool IsTabStop(HWND h)
{
    LONG style = GetWindowLongA(h, GWL_STYLE);
    return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The arrow-key counterpart of IsTabStop: members of a group need no WS_TABSTOP of their own.
bool IsUsable(HWND h)
{
    LONG style = GetWindowLongA(h, GWL_STYLE);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// A snapshot of the direct children in window order. Callers send messages while they walk it, and
// a handler that reorders windows does not disturb the walk.
std::vector<HWND> Children(HWND dialog)
{
    std::vector<HWND> out;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        out.push_back(c);
    return out;
}

// The direct child of `dialog` that holds `h`, or null.
HWND ChildOf(HWND dialog, HWND h)
{
    // The climb is needed when the focus is in a window inside a control, such as the edit field
    // of a combo box; the control itself is what takes part in the tab order.
    while (h && GetParent(h) != dialog)
        h = GetParent(h);
    return h;
}

// With a message, the control can decide for that very key; with null it just tells its kind.
LRESULT DlgCode(HWND h, const MSG* msg)
{
    return SendMessageA(h, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

bool IsPushButton(HWND h)
{
    return h && (DlgCode(h, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
}

// Takes the default style from the old button before defId is overwritten, as the old id is needed
// to find it. Buttons that do not report a push button code keep their style, and id 0 leaves the
// dialog without a default.
void SetDefault(HWND dialog, DialogInfo* info, WORD id)
{
    HWND oldBtn = info->defId ? GetDlgItem(dialog, info->defId) : nullptr;
    if (oldBtn && (DlgCode(oldBtn, nullptr) & DLGC_DEFPUSHBUTTON))
        SendMessageA(oldBtn, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    info->defId = id;
    HWND newBtn = id ? GetDlgItem(dialog, id) : nullptr;
    if (newBtn && (DlgCode(newBtn, nullptr) & DLGC_UNDEFPUSHBUTTON))
        SendMessageA(newBtn, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

// A push button that takes the focus from the dialog manager shows the
// default frame (Enter presses it); when the focus goes to anything else
// the frame goes back to the dialog's default button.
void ShowDefaultFrame(HWND dialog, HWND focus)
{
    std::shared_ptr<DialogInfo> info = Info(dialog);
    if (!info)
        return;
    // The focused push button wins, then the dialog's default button. If there is neither,
    // `framed` is null and the loop takes the frame off whichever button shows it.
    HWND framed = IsPushButton(focus) ? focus : info->defId ? GetDlgItem(dialog, info->defId) : nullptr;
    for (HWND c : Children(dialog)) {
        LRESULT code = DlgCode(c, nullptr);
        // Only a button whose state has to change gets BM_SETSTYLE, which spares the others a
        // redraw.
        if (c == framed && (code & DLGC_UNDEFPUSHBUTTON))
            SendMessageA(c, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        else if (c != framed && (code & DLGC_DEFPUSHBUTTON))
            SendMessageA(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
}

void FocusControl(HWND dialog, HWND control)
{
    if (!control)
        return;
    // An edit control that takes the focus this way selects all its text.
    SetFocus(control);
    if (DlgCode(control, nullptr) & DLGC_HASSETSEL)
        SendMessageA(control, EM_SETSEL, 0, -1);
    // A focus handler may have moved the focus on; the frame follows only if the control still has
    // it.
    if (GetFocus() == control)
        ShowDefaultFrame(dialog, control);
}

// For these messages the dialog procedure's own return value is the answer. For the others a
// nonzero return means handled, and the answer is in DWLP_MSGRESULT.
bool ReturnsDirectly(UINT msg)
{
    switch (msg) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case 0x002E:  // WM_VKEYTOITEM
    case 0x002F:  // WM_CHARTOITEM
    case 0x0037:  // WM_QUERYDRAGICON
    case 0x0039:  // WM_COMPAREITEM
        return true;
    default:
        return false;
    }
}

// Makes the window hidden, then its controls, then sends WM_INITDIALOG, and shows the dialog and
// sets the focus last. Messages sent on the way can destroy the dialog, so IsWindow is tested
// after the steps that run foreign code. Null means that no dialog is left.
HWND MakeDialog(HINSTANCE instance, const BYTE* data, size_t size, HWND owner, DLGPROC proc, LPARAM param,
                bool modal, std::shared_ptr<DialogInfo>* infoOut)
{
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Template t;
    if (!ParseTemplate(data, size, &t)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    RegisterDialogClass();

    auto info = std::make_shared<DialogInfo>();
    info->modal = modal;
    if (t.style & DS_SETFONT) {
        // Points at 96 dots per inch.
        int height = -Scale(t.pointSize, 96, 72);
        // The negative height asks for a character height rather than a cell height. 8 points give
        // (768 + 36) / 72 = 11 pixels.
        info->font = CreateFontA(height, 0, 0, 0, t.weight, t.italic, 0, 0, t.charset, 0, 0, 0, 0,
                                 t.face.c_str());
        info->ownFont = info->font != nullptr;
    }
    MeasureFont(info->font, &info->baseX, &info->baseY);

    // Kept hidden until the controls exist and WM_INITDIALOG has run; the template's own bit is
    // looked at again below.
    DWORD style = t.style & ~static_cast<DWORD>(WS_VISIBLE);
    // The template gives the client size, which AdjustWindowRectEx grows by the frame. With base
    // units 8 and 16, 200 by 100 units are 400 by 200 pixels.
    RECT rc{0, 0, Scale(t.cx, info->baseX, 4), Scale(t.cy, info->baseY, 8)};
    // The low 16 style bits mean something different for each window class, here the DS_ flags, so
    // they are kept out of the frame calculation.
    AdjustWindowRectEx(&rc, style & ~static_cast<DWORD>(0xFFFF), FALSE, t.exStyle);
    int w = rc.right - rc.left;
    int h = rc.bottom - rc.top;
    POINT pos{Scale(t.x, info->baseX, 4), Scale(t.y, info->baseY, 8)};
    bool child = (style & WS_CHILD) != 0;
    if (!child) {
        if (t.style & (DS_CENTER | DS_CENTERMOUSE)) {
            RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
            if (owner && !(t.style & DS_CENTERMOUSE))
                GetWindowRect(owner, &area);
            // A dialog 400 wide in an area from 0 to 1920 lands at (1920 - 400) / 2 = 760.
            pos.x = area.left + ((area.right - area.left) - w) / 2;
            pos.y = area.top + ((area.bottom - area.top) - h) / 2;
        } else if (owner && !(t.style & DS_ABSALIGN)) {
            // Without DS_ABSALIGN the position counts from the owner's client area, while a
            // top-level window is placed in screen coordinates.
            ClientToScreen(owner, &pos);
        }
    }

    Pending pending{proc, info};
    // Saved because this dialog may be made while another on this thread is still being created.
    // Putting it back also drops a pointer to this stack frame that no WM_NCCREATE picked up.
    Pending* outer = tPending;
    tPending = &pending;
    HWND dialog = CreateWindowExA(t.exStyle, t.cls.empty() ? kDialogClass : t.cls.c_str(), t.title.c_str(), style,
                                  pos.x, pos.y, w, h, owner, nullptr, instance, nullptr);
    tPending = outer;
    if (!dialog) {
        // If creation got as far as WM_NCDESTROY, the font is already deleted and ownFont cleared
        // on the same info, so it is not deleted twice.
        if (info->ownFont)
            DeleteObject(info->font);
        return nullptr;
    }
    {
        // A class of the program's own may not have passed WM_NCCREATE on.
        std::lock_guard<std::mutex> lock(TableLock());
        Table()[dialog] = info;
    }
    if (GetWindowLongPtrA(dialog, DWLP_DLGPROC) != reinterpret_cast<LONG_PTR>(proc))
        SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (info->font)
        SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(info->font), FALSE);

    for (const Item& it : t.items) {
        DWORD itemStyle = it.style | WS_CHILD, itemEx = it.exStyle;
        platuser::DialogControlBorder(itemStyle, itemEx);
        HWND c = CreateWindowExA(itemEx, it.cls.c_str(), it.title.c_str(), itemStyle,
                                 Scale(it.x, info->baseX, 4), Scale(it.y, info->baseY, 8),
                                 Scale(it.cx, info->baseX, 4), Scale(it.cy, info->baseY, 8), dialog,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(it.id)), instance, nullptr);
        // The dialog's WM_NCDESTROY has released the font by then, so there is nothing left to
        // clean up.
        if (!IsWindow(dialog))
            return nullptr;
        if (!c) {
            if (t.style & DS_NOFAILCREATE)
                continue;
            DestroyWindow(dialog);
            // Set after DestroyWindow so that the messages of the destruction cannot replace it.
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        if (info->font)
            SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(info->font), FALSE);
        // The first control that reports itself as the default push button gives the dialog its
        // default id.
        if (!info->defId && (DlgCode(c, nullptr) & DLGC_DEFPUSHBUTTON))
            info->defId = static_cast<WORD>(it.id);
    }

    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // A nonzero answer asks the dialog manager to focus `first`. Zero means that the procedure has
    // set the focus itself, or wants none.
    LRESULT setFocus = SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (!IsWindow(dialog))
        return nullptr;
    // A modal dialog is shown even without WS_VISIBLE, as its owner is disabled meanwhile. One
    // that called EndDialog in WM_INITDIALOG is not shown at all.
    if ((t.style & WS_VISIBLE) || modal) {
        if (!info->ended)
            ShowWindow(dialog, SW_SHOWNORMAL);
    }
    if (setFocus && first && IsWindow(first) && !info->ended)
        FocusControl(dialog, first);
    if (infoOut)
        *infoOut = info;
    return dialog;
}

// Disables the owner, makes the dialog and runs a message loop until EndDialog is called or the
// window is gone. Returns the EndDialog result, or -1 if the dialog could not be made, was
// destroyed without EndDialog, or the loop ended on WM_QUIT.
INT_PTR RunModal(HINSTANCE instance, const BYTE* data, size_t size, HWND owner, DLGPROC proc, LPARAM param)
{
    if (owner)
        owner = GetAncestor(owner, GA_ROOT);
    // Only an owner that was enabled is enabled again. One that an outer modal dialog had already
    // disabled stays so.
    bool reenable = owner && IsWindowEnabled(owner);
    if (reenable)
        EnableWindow(owner, FALSE);
    std::shared_ptr<DialogInfo> info;
    HWND dialog = MakeDialog(instance, data, size, owner, proc, param, true, &info);
    if (!dialog) {
        if (reenable)
            EnableWindow(owner, TRUE);
        return -1;
    }
    if (PLATDIALOGHOOK hook = gDialogHook.load())
        if (!info->ended)
            hook(dialog);
    bool quit = false;
    WPARAM quitCode = 0;
    // The filter is open to the whole thread, so its other windows go on working. `ended` is
    // tested before each wait, which also covers an EndDialog during WM_INITDIALOG or in the hook.
    while (!info->ended && IsWindow(dialog)) {
        MSG msg;
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        // WM_QUIT is meant for the program's outer loop, so its code is kept and posted again once
        // the dialog is gone.
        if (got == 0) {
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        if (got < 0)
            break;
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // The owner takes the activation back as the dialog goes.
    if (reenable && IsWindow(owner))
        EnableWindow(owner, TRUE);
    // For a modal dialog EndDialog only marks the end; the window itself is destroyed here.
    if (IsWindow(dialog)) {
        ShowWindow(dialog, SW_HIDE);
        DestroyWindow(dialog);
    }
    if (quit)
        PostQuitMessage(static_cast<int>(quitCode));
    return info->ended && !quit ? info->result.load() : -1;
}

// *size bounds the later parsing and is set only when the resource is found.
const BYTE* FindTemplate(HINSTANCE instance, LPCSTR name, size_t* size)
{
    HRSRC res = FindResourceA(instance, name, RT_DIALOG);
    if (!res)
        return nullptr;
    HGLOBAL h = LoadResource(instance, res);
    *size = SizeofResource(instance, res);
    return h ? static_cast<const BYTE*>(LockResource(h)) : nullptr;
}

}  // namespace

extern "C" {

HWND CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND owner, DLGPROC proc, LPARAM param)
{
    // A template in memory comes without a length, so SIZE_MAX leaves the reader without a bound.
    // The caller must pass a complete template.
    return MakeDialog(instance, reinterpret_cast<const BYTE*>(tmpl), SIZE_MAX, owner, proc, param, false, nullptr);
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param)
{
    size_t size = 0;
    const BYTE* data = FindTemplate(instance, name, &size);
    if (!data)
        return nullptr;
    return MakeDialog(instance, data, size, owner, proc, param, false, nullptr);
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND owner, DLGPROC proc, LPARAM param)
{
    return RunModal(instance, reinterpret_cast<const BYTE*>(tmpl), SIZE_MAX, owner, proc, param);
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param)
{
    size_t size = 0;
    const BYTE* data = FindTemplate(instance, name, &size);
    if (!data)
        return -1;
    return RunModal(instance, data, size, owner, proc, param);
}

// Only records the end, so the dialog procedure can call it in the middle of a message. A modeless
// dialog is hidden but not destroyed; that stays with the program.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    std::shared_ptr<DialogInfo> info = Info(dialog);
    if (!info) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The result is stored before the flag, so a loop that sees `ended` also finds the result.
    info->result = result;
    info->ended = true;
    if (info->modal)
        PostMessageA(dialog, WM_NULL, 0, 0);  // wakes the loop
    else
        ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

// The dialog procedure sees a message first, and what it leaves unhandled gets the dialog
// behaviour below or goes on to DefWindowProcA.
LRESULT DefDlgProcA(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The link between window and info is made at WM_NCCREATE, so the procedure already sees this
    // message. Clearing tPending keeps windows created from within it from taking the same info.
    if (msg == WM_NCCREATE && tPending) {
        SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(tPending->proc));
        std::lock_guard<std::mutex> lock(TableLock());
        Table()[dialog] = tPending->info;
        tPending = nullptr;
    }
    DLGPROC proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(dialog, DWLP_DLGPROC));
    if (proc) {
        // Cleared so that a procedure that handles the message without setting a result returns 0
        // and not an earlier message's value.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
        INT_PTR r = proc(dialog, msg, wParam, lParam);
        if (r) {
            if (ReturnsDirectly(msg))
                return r;
            // The procedure may have destroyed its dialog, and then there is no window left to
            // read the result from.
            return IsWindow(dialog) ? GetWindowLongPtrA(dialog, DWLP_MSGRESULT) : 0;
        }
        if (!IsWindow(dialog))
            return 0;
    }
    std::shared_ptr<DialogInfo> info = Info(dialog);
    switch (msg) {
    case WM_INITDIALOG:
        return 0;
    // Closing is turned into the Cancel command. A disabled Cancel button blocks it; without such
    // a button the command is still sent, with a null control.
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel))
            return 0;
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_GETFONT:
        return info ? reinterpret_cast<LRESULT>(info->font) : 0;
    case DM_GETDEFID:
        // The high word DC_HASDEFID tells a real id from "no default", and the Enter handling in
        // DialogMessage tests for it.
        return info && info->defId ? MAKELRESULT(info->defId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
        if (info)
            SetDefault(dialog, info.get(), static_cast<WORD>(wParam));
        return TRUE;
    case WM_NEXTDLGCTL: {
        HWND target;
        // With a nonzero low word wParam is the control itself; otherwise it is the direction,
        // nonzero for backwards.
        if (LOWORD(lParam))
            target = reinterpret_cast<HWND>(wParam);
        else
            target = GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
        if (target && IsChild(dialog, target))
            FocusControl(dialog, target);
        return 0;
    }
    case WM_ACTIVATE:
        // Remembers the control for the WM_SETFOCUS that comes with the next activation. The
        // message still goes on to DefWindowProcA.
        if (info && LOWORD(wParam) == WA_INACTIVE) {
            HWND f = GetFocus();
            if (f && IsChild(dialog, f))
                info->focus = f;
        }
        break;
    case WM_SETFOCUS: {
        // The remembered control may have been destroyed or moved elsewhere since, so it is
        // checked and the first tab stop stands in for it.
        HWND target = info && info->focus && IsWindow(info->focus) && IsChild(dialog, info->focus)
                          ? info->focus
                          : GetNextDlgTabItem(dialog, nullptr, FALSE);
        if (target) {
            // Not done through FocusControl, which would select the whole text of an edit control
            // each time the dialog is activated again.
            SetFocus(target);
            if (GetFocus() == target)
                ShowDefaultFrame(dialog, target);
        }
        return 0;
    }
    case WM_NCDESTROY: {
        std::shared_ptr<DialogInfo> gone;
        {
            std::lock_guard<std::mutex> lock(TableLock());
            auto it = Table().find(dialog);
            if (it != Table().end()) {
                gone = it->second;
                Table().erase(it);
            }
        }
        // RunModal may still hold this info, so the font is cleared as well as deleted.
        if (gone && gone->ownFont) {
            DeleteObject(gone->font);
            gone->font = nullptr;
            gone->ownFont = false;
        }
        break;
    }
    default:
        break;
    }
    return DefWindowProcA(dialog, msg, wParam, lParam);
}

// Walks the children in a circle from the neighbour of `control`, or from the first or last child
// when there is none. With four children and `control` at index 3, forward tries 0, 1, 2; backward
// from index 0 tries 3, 2, 1.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> kids = Children(dialog);
    if (kids.empty())
        return nullptr;
    size_t n = kids.size();
    size_t start = previous ? n - 1 : 0;
    HWND from = control ? ChildOf(dialog, control) : nullptr;
    bool found = false;
    if (from)
        for (size_t i = 0; i < n; ++i)
            if (kids[i] == from) {
                start = previous ? (i + n - 1) % n : (i + 1) % n;
                found = true;
            }
    // One step less when the control was found, so it is not tried itself; it is returned at the
    // end if no other tab stop exists. Without a start control the answer is then null.
    size_t steps = found ? n - 1 : n;
    for (size_t k = 0; k < steps; ++k) {
        size_t i = previous ? (start + n - k) % n : (start + k) % n;
        if (IsTabStop(kids[i]))
            return kids[i];
    }
    return found ? from : nullptr;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> kids = Children(dialog);
    if (kids.empty())
        return nullptr;
    // A null control stands for the first child. One from outside the dialog leaves `at` at the
    // list's size, and the answer is null.
    HWND from = control ? ChildOf(dialog, control) : kids[0];
    size_t at = kids.size();
    for (size_t i = 0; i < kids.size(); ++i)
        if (kids[i] == from)
            at = i;
    if (at == kids.size())
        return nullptr;
    // The group runs from a WS_GROUP control (or the first) to before the next.
    size_t first = at;
    while (first > 0 && !(GetWindowLongA(kids[first], GWL_STYLE) & WS_GROUP))
        --first;
    size_t last = at;
    while (last + 1 < kids.size() && !(GetWindowLongA(kids[last + 1], GWL_STYLE) & WS_GROUP))
        ++last;
    size_t n = last - first + 1;
    size_t pos = at - first;
    // Goes round within the group: with members at 2 to 4, next from 4 has pos 2 and (2 + 1) % 3 =
    // 0, so index 2. Previous from 2 gives (0 + 3 - 1) % 3 = 2, so index 4.
    for (size_t k = 1; k < n; ++k) {
        size_t i = first + (previous ? (pos + n - k) % n : (pos + k) % n);
        if (IsUsable(kids[i]))
            return kids[i];
    }
    // No other usable member, so the starting control is returned.
    return from;
}

static BOOL DialogMessage(HWND dialog, LPMSG msg);

BOOL IsDialogMessageA(HWND dialog, LPMSG msg)
{
    if (!msg || !dialog || !IsWindow(dialog))
        return FALSE;
    // The keys held as the message was queued, as its handler will see them.
    platuser::KeySnapshot keys = platuser::QueuedKeysOf(msg);
    // The snapshot in use before is put back afterwards, as a handler can run a modal loop that
    // comes through here again.
    const BYTE* outer = keys ? platuser::UseKeySnapshot(keys->data()) : nullptr;
    BOOL handled = DialogMessage(dialog, msg);
    if (keys)
        platuser::UseKeySnapshot(outer);
    return handled;
}

static BOOL DialogMessage(HWND dialog, LPMSG msg)
{
    // FALSE leaves messages for other windows to the caller's own dispatch.
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))
        return FALSE;
    if (msg->message == WM_KEYDOWN) {
        LRESULT code = DlgCode(msg->hwnd, msg);
        // A control that wants this message gets it through the normal dispatch below, as does a
        // key whose case leaves the switch with break.
        if (!(code & DLGC_WANTMESSAGE)) {
            switch (msg->wParam) {
            case VK_TAB:
                if (code & DLGC_WANTTAB)
                    break;
                SendMessageA(dialog, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0, 0);
                return TRUE;
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN: {
                if (code & DLGC_WANTARROWS)
                    break;
                bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
                HWND focus = GetFocus();
                // The focus may be in a window outside this dialog, and then no control is looked
                // for.
                HWND next = focus && IsChild(dialog, focus) ? GetNextDlgGroupItem(dialog, focus, back) : nullptr;
                if (next && next != focus) {
                    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
                    // Moving onto a radio button also clicks it, so arrow keys change the
                    // selection and not just the focus.
                    if (DlgCode(next, nullptr) & DLGC_RADIOBUTTON)
                        SendMessageA(next, BM_CLICK, 0, 0);
                }
                // The key is used up even if nothing moved, so it does not reach a control that
                // did not ask for arrows.
                return TRUE;
            }
            // Enter presses the focused push button, else the default button, else IDOK. The
            // default is asked for with a message, so a dialog procedure can answer in its own
            // way.
            case VK_RETURN: {
                HWND focus = GetFocus();
                WORD id = IDOK;
                if (focus && IsChild(dialog, focus) && IsPushButton(focus)) {
                    id = static_cast<WORD>(GetDlgCtrlID(focus));
                } else {
                    LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
                    if (HIWORD(def) == DC_HASDEFID)
                        id = LOWORD(def);
                }
                HWND button = GetDlgItem(dialog, id);
                // A disabled button beeps and the key ends here, so Enter cannot trigger a command
                // that the mouse could not.
                if (button && !IsWindowEnabled(button)) {
                    MessageBeep(0);
                    return TRUE;
                }
                SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
                return TRUE;
            }
            case VK_ESCAPE: {
                HWND button = GetDlgItem(dialog, IDCANCEL);
                if (button && !IsWindowEnabled(button)) {
                    MessageBeep(0);
                    return TRUE;
                }
                SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                             reinterpret_cast<LPARAM>(button));
                return TRUE;
            }
            default:
                break;
            }
        }
    }
    // The message is dispatched here, so after TRUE the caller must not dispatch it again.
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}

// Converts in place with the base units of this dialog's own font. With 8 and 16, the units (4, 8,
// 54, 22) become the pixels (8, 16, 108, 44).
BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    std::shared_ptr<DialogInfo> info = Info(dialog);
    if (!info || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    rect->left = Scale(rect->left, info->baseX, 4);
    rect->right = Scale(rect->right, info->baseX, 4);
    rect->top = Scale(rect->top, info->baseY, 8);
    rect->bottom = Scale(rect->bottom, info->baseY, 8);
    return TRUE;
}

// The units of the system font, measured once: width in the low word, height in the high word. A
// dialog with its own font can have others, which MapDialogRect uses.
LONG GetDialogBaseUnits()
{
    static int x = 0, y = 0;
    static std::once_flag once;
    std::call_once(once, [] { MeasureFont(nullptr, &x, &y); });
    return MAKELONG(x, y);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    // 0xFFFFFFFF becomes "-1" when signed and "4294967295" when not.
    std::string text = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    return SetDlgItemTextA(dialog, id, text.c_str());
}

// Returns 0 for text that is no number as well as for a real 0; only *translated tells them apart.
// It starts as FALSE and turns TRUE after the last check.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    if (translated)
        *translated = FALSE;
    char buf[64];
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return 0;
    int len = GetWindowTextA(item, buf, sizeof(buf));
    // Text that fills the buffer may have been cut off, and its digits would give a wrong number,
    // so it is refused.
    if (len >= static_cast<int>(sizeof(buf)) - 1)
        return 0;
    const char* p = buf;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    // A sign is accepted only for signed reading; otherwise "-5" fails at the digit test below.
    if (isSigned && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    if (*p < '0' || *p > '9')
        return 0;
    unsigned long long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + static_cast<unsigned>(*p - '0');
        // Tested after each digit, so v stays within 32 bits and the next multiplication cannot
        // overflow 64.
        if (v > 0xFFFFFFFFull)
            return 0;
        ++p;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p)
        return 0;
    // The negative side reaches one further: -2147483648 is accepted and 2147483648 is not.
    if (isSigned && (negative ? v > 0x80000000ull : v > 0x7FFFFFFFull))
        return 0;
    if (translated)
        *translated = TRUE;
    // Negated in 64 bits, so that even the smallest value is representable: "-5" returns
    // 0xFFFFFFFB.
    return negative ? static_cast<UINT>(-static_cast<long long>(v)) : static_cast<UINT>(v);
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(dialog, id);
    // A missing control gives 0, the same as a control that answers 0.
    return item ? SendMessageA(item, msg, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return FALSE;
    SendMessageA(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    return static_cast<UINT>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}

// Both ends of the id range are included, and ids without a control are passed over. A checkId
// outside the range clears the whole group.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId)
{
    for (int id = firstId; id <= lastId; ++id)
        SendDlgItemMessageA(dialog, id, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

// Returns the hook that was set before, so a caller can put it back; null turns the hook off.
PLATDIALOGHOOK PlatSetDialogHook(PLATDIALOGHOOK hook)
{
    return gDialogHook.exchange(hook);
}

}  // extern "C"
