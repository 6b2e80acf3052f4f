// The menu table: menus, their items and states, and menus from templates.
#include "MenuInternal.h"

#include "plat/kernel/error.h"
#include "plat/user/resource.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

// One entry of a menu. The bitmap handles and `data` are only stored and handed back; destroying a
// menu does not free them.
struct Item {
    UINT type = MFT_STRING;
    UINT state = 0;
    UINT id = 0;
    // A handle, not a pointer, so a submenu destroyed elsewhere is simply not found at the next
    // lookup.
    HMENU sub = nullptr;
    std::string text;
    ULONG_PTR data = 0;
    HBITMAP checked = nullptr;
    HBITMAP unchecked = nullptr;
    HBITMAP bitmap = nullptr;
};

struct Menu {
    // Lets code that has reached a menu through a Place name it by handle again, as the submenu
    // checks need.
    HMENU self = nullptr;
    bool popup = false;
    std::vector<Item> items;
};

// Handles count up from above the 16-bit range and are never reused.
constexpr uintptr_t kFirstHandle = 0x00010010;
// Serves both as the position that means the end of the menu and as the answer for no item.
constexpr UINT kNoItem = static_cast<UINT>(-1);
// Limits how deep the recursive walks and the template reader go.
constexpr int kMaxDepth = 64;

// Guards the whole table. It is not recursive: functions named ...Locked expect it to be held, and
// the exported functions take it themselves, so they must not be called under it.
std::mutex& Lock()
{
    static std::mutex m;
    return m;
}

struct Table {
    std::map<uintptr_t, std::unique_ptr<Menu>> menus;
    uintptr_t next = kFirstHandle;
};

Table& Menus()
{
    static Table t;
    return t;
}

// The pointer is good only while the lock is held. Adding or removing other menus does not move a
// Menu, since the map owns each through its own pointer.
Menu* FindLocked(HMENU h)
{
    auto& menus = Menus().menus;
    auto it = menus.find(reinterpret_cast<uintptr_t>(h));
    return it == menus.end() ? nullptr : it->second.get();
}

// For handles that come from a caller: a failed lookup also sets the last error, which FindLocked
// leaves alone.
Menu* FindOrFailLocked(HMENU h)
{
    Menu* m = FindLocked(h);
    if (!m)
        SetLastError(ERROR_INVALID_MENU_HANDLE);
    return m;
}

// Adds an empty menu to the table and answers its handle, or null with the last error set when
// memory runs out.
HMENU NewLocked(bool popup)
{
    auto m = std::unique_ptr<Menu>(new (std::nothrow) Menu());
    if (!m) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    m->popup = popup;
    uintptr_t h = Menus().next++;
    m->self = reinterpret_cast<HMENU>(h);
    Menus().menus[h] = std::move(m);
    return reinterpret_cast<HMENU>(h);
}

// Destroys a menu and the submenus below it. A handle that is not in the table is passed over, so
// an item whose submenu has already gone does no harm.
void DestroyLocked(HMENU h, int depth)
{
    auto& menus = Menus().menus;
    auto it = menus.find(reinterpret_cast<uintptr_t>(h));
    if (it == menus.end())
        return;
    // Taken out of the table before its submenus are visited, so a walk that comes back to this
    // handle finds nothing and stops.
    std::unique_ptr<Menu> m = std::move(it->second);
    menus.erase(it);
    if (depth < kMaxDepth)
        for (const Item& item : m->items)
            if (item.sub)
                DestroyLocked(item.sub, depth + 1);
}

// Where an item is: its menu and index.
struct Place {
    // Valid only under the lock and until the item list changes, since an insertion or removal
    // shifts the indexes.
    Menu* menu = nullptr;
    size_t index = 0;
    Item* item() const { return &menu->items[index]; }
};

// Searches depth first: what a submenu holds is tried before the item that opens it, and before
// later items. If a submenu in the first item holds id 5 and the second item also has id 5, the
// one in the submenu is found. *place is written only on success.
bool FindByCommandLocked(Menu* m, UINT id, int depth, Place* place)
{
    for (size_t i = 0; i < m->items.size(); ++i) {
        Item& item = m->items[i];
        if (item.sub && depth < kMaxDepth)
            if (Menu* sub = FindLocked(item.sub))
                if (FindByCommandLocked(sub, id, depth + 1, place))
                    return true;
        if (item.id == id) {
            *place = Place{m, i};
            return true;
        }
    }
    return false;
}

// A position counts only within `h` itself, while an id is looked for in its submenus too. The
// menu found may therefore differ from `h`, so callers work on place->menu.
bool FindItemLocked(HMENU h, UINT item, bool byPosition, Place* place)
{
    Menu* m = FindOrFailLocked(h);
    if (!m)
        return false;
    if (byPosition) {
        if (item >= m->items.size()) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return false;
        }
        *place = Place{m, item};
        return true;
    }
    if (!FindByCommandLocked(m, item, 0, place)) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return false;
    }
    return true;
}

// Runs `use` on the item under the table's lock; `failed` when there is
// no such item.
template <class R, class F>
R WithItem(HMENU menu, UINT item, bool byPosition, R failed, F use)
{
    // The lock is held while `use` runs, so `use` may call the ...Locked helpers but not the
    // exported functions.
    std::lock_guard<std::mutex> lock(Lock());
    Place place;
    if (!FindItemLocked(menu, item, byPosition, &place))
        return failed;
    return use(place);
}

// Takes the item out of the list and leaves its submenu alive. Destroying that is up to the
// caller.
void EraseLocked(const Place& place)
{
    place.menu->items.erase(place.menu->items.begin() + static_cast<std::ptrdiff_t>(place.index));
}

// Whether `target` is `from` or lies somewhere below it.
bool ReachesLocked(HMENU from, HMENU target, int depth)
{
    if (from == target)
        return true;
    Menu* m = FindLocked(from);
    if (!m || depth >= kMaxDepth)
        return false;
    // Follows submenu handles depth first and stops at the first path that leads to `target`.
    for (const Item& item : m->items)
        if (item.sub && ReachesLocked(item.sub, target, depth + 1))
            return true;
    return false;
}

// A submenu may go into `menu` when it is a menu and does not hold `menu`.
bool SubmenuFitsLocked(HMENU menu, HMENU sub)
{
    if (!FindLocked(sub)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return false;
    }
    // Refuses a submenu that is `menu` itself or has it somewhere below, since linking it would
    // close a loop in the menu tree.
    if (ReachesLocked(sub, menu, 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

// The item the MF_ flags of AppendMenu, InsertMenu and ModifyMenu describe.
bool ItemFromFlagsLocked(HMENU menu, UINT flags, UINT_PTR newItem, LPCSTR text, Item* item)
{
    *item = Item();
    // The MF_ flags mix state and type in one word; they are split here and joined again by
    // FlagsOf.
    item->state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    item->type = flags & (MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY);
    // With MF_POPUP, `newItem` is the submenu's handle, and its low bits also serve as the item's
    // id.
    if (flags & MF_POPUP) {
        HMENU sub = reinterpret_cast<HMENU>(newItem);
        if (!SubmenuFitsLocked(menu, sub))
            return false;
        item->sub = sub;
        item->id = static_cast<UINT>(newItem);
    } else {
        item->id = static_cast<UINT>(newItem);
    }
    // The order of these tests sets which flag wins. A separator comes first and loses its id and
    // submenu even if MF_POPUP was given.
    if (flags & MF_SEPARATOR) {
        item->type |= MFT_SEPARATOR;
        item->id = 0;
        item->sub = nullptr;
    } else if (flags & MF_BITMAP) {
        // Here `text` carries a bitmap handle, and for MF_OWNERDRAW a value of the caller's, so in
        // neither case may it be read as a string.
        item->type |= MFT_BITMAP;
        item->bitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(text));
    } else if (flags & MF_OWNERDRAW) {
        item->type |= MFT_OWNERDRAW;
        item->data = reinterpret_cast<ULONG_PTR>(text);
    } else if (text) {
        item->text = text;
    }
    return true;
}

// Where a new item goes: before the item at `position` (by position, or
// the item with that id, in whatever submenu holds it); at the end of the
// menu for a position past the last or an id not found.
bool InsertionPointLocked(HMENU h, UINT position, bool byPosition, Place* place)
{
    // Starts with the end of the menu as the answer and then narrows it.
    Menu* m = FindOrFailLocked(h);
    if (!m)
        return false;
    *place = Place{m, m->items.size()};
    if (byPosition) {
        if (position < m->items.size())
            place->index = position;
    } else if (position != kNoItem) {
        // The result can be ignored: when the id is not found, *place still points at the end of
        // `h`.
        FindByCommandLocked(m, position, 0, place);
    }
    return true;
}

void InsertAtLocked(const Place& place, Item&& item)
{
    place.menu->items.insert(place.menu->items.begin() + static_cast<std::ptrdiff_t>(place.index), std::move(item));
}

// The place must be found first. By id it may lie in a submenu, and the new item's own submenu has
// to be checked against the menu that will really hold it.
bool InsertLocked(HMENU h, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text)
{
    Place place;
    Item item;
    if (!InsertionPointLocked(h, position, (flags & MF_BYPOSITION) != 0, &place) ||
        !ItemFromFlagsLocked(place.menu->self, flags, newItem, text, &item))
        return false;
    InsertAtLocked(place, std::move(item));
    return true;
}

// UTF-8 safe copy into a buffer of `max` bytes; answers the bytes copied.
int CopyText(const std::string& text, LPSTR out, int max)
{
    // Without a buffer the answer is the length of the whole text, not counting the NUL.
    if (!out)
        return static_cast<int>(text.size());
    if (max <= 0)
        return 0;
    size_t n = text.size();
    // Leaves room for the NUL and then backs up to the start of a character. "aé" is the bytes 61
    // C3 A9: with `max` 3, n starts at 2, byte 2 is a continuation byte, so n drops to 1 and only
    // "a" is copied.
    if (n > static_cast<size_t>(max - 1)) {
        n = static_cast<size_t>(max - 1);
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return static_cast<int>(n);
}

UINT FlagsOf(const Item& item)
{
    UINT flags = item.state | item.type;
    if (item.sub)
        flags |= MF_POPUP;
    return flags;
}

// A record of the full size or of the size before hbmpItem.
bool InfoOk(const MENUITEMINFOA* info)
{
    if (info && (info->cbSize == sizeof(MENUITEMINFOA) || info->cbSize == offsetof(MENUITEMINFOA, hbmpItem)))
        return true;
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

// Applies MENUITEMINFO fields to an item.
bool ApplyInfoLocked(HMENU menu, Item* item, const MENUITEMINFOA& info)
{
    UINT mask = info.fMask;
    // Checked before any field is changed, so a refused submenu leaves the item as it was.
    if (mask & MIIM_SUBMENU) {
        if (info.hSubMenu && !SubmenuFitsLocked(menu, info.hSubMenu))
            return false;
    }
    // MIIM_TYPE sets the type and its content together, and the type decides whether dwTypeData is
    // a bitmap handle or a string. For separators and owner-drawn items the text is left alone.
    if (mask & MIIM_TYPE) {
        item->type = info.fType;
        if (info.fType & MFT_BITMAP)
            item->bitmap = reinterpret_cast<HBITMAP>(info.dwTypeData);
        else if (!(info.fType & (MFT_SEPARATOR | MFT_OWNERDRAW)))
            item->text = info.dwTypeData ? info.dwTypeData : "";
    }
    // Changes the type without its content, so the bitmap bit stays as it was and the one in fType
    // is ignored.
    if (mask & MIIM_FTYPE)
        item->type = (item->type & MFT_BITMAP) | (info.fType & ~static_cast<UINT>(MFT_BITMAP));
    if (mask & MIIM_STRING)
        item->text = info.dwTypeData ? info.dwTypeData : "";
    if (mask & MIIM_BITMAP)
        item->bitmap = info.hbmpItem;
    // Other bits in fState are dropped.
    if (mask & MIIM_STATE)
        item->state = info.fState & (MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT);
    if (mask & MIIM_ID)
        item->id = info.wID;
    if (mask & MIIM_SUBMENU)
        item->sub = info.hSubMenu;
    if (mask & MIIM_DATA)
        item->data = info.dwItemData;
    if (mask & MIIM_CHECKMARKS) {
        item->checked = info.hbmpChecked;
        item->unchecked = info.hbmpUnchecked;
    }
    return true;
}

// Reads a menu template within `size` bytes.
class TemplateReader {
public:
    // Does not copy the bytes, so they must stay valid as long as the reader is used.
    TemplateReader(const BYTE* p, size_t size) : p_(p), size_(size) {}

    bool Word(WORD* w)
    {
        // Compares what is left instead of adding to pos_, which cannot overflow even when the
        // size is SIZE_MAX. A single byte left over at the end is a failure.
        if (pos_ > size_ || size_ - pos_ < 2)
            return false;
        // Copied bytewise because the template need not be aligned for a WORD.
        std::memcpy(w, p_ + pos_, 2);
        pos_ += 2;
        return true;
    }

    // UTF-16 text up to its NUL, as UTF-8.
    bool Text(std::string* out)
    {
        out->clear();
        for (;;) {
            WORD c;
            if (!Word(&c))
                return false;
            if (c == 0)
                return true;
            uint32_t cp = c;
            // A high surrogate joins the low one after it into one character: D83D DE00 gives
            // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            if (c >= 0xD800 && c <= 0xDBFF) {
                WORD lo;
                if (!Word(&lo))
                    return false;
                if (lo >= 0xDC00 && lo <= 0xDFFF)
                    cp = 0x10000 + ((static_cast<uint32_t>(c) - 0xD800) << 10) + (lo - 0xDC00u);
                else
                    cp = 0xFFFD;
                // The unit just read was the text's NUL. Reading on would run into the next item.
                if (lo == 0) {
                    Append(out, 0xFFFD);
                    return true;
                }
            } else if (c >= 0xDC00 && c <= 0xDFFF) {
                // A low surrogate with no high one before it becomes the replacement character.
                cp = 0xFFFD;
            }
            Append(out, cp);
        }
    }

private:
    // Writes a code point as one to four UTF-8 bytes, with six bits in each byte after the first.
    // U+00E9 becomes C3 A9.
    static void Append(std::string* out, uint32_t cp)
    {
        if (cp < 0x80) {
            out->push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }

    const BYTE* p_;
    size_t size_;
    // The offset of the next unread byte. It moves only when a whole word has been read.
    size_t pos_ = 0;
};

// Reads one level's items into `menu` up to the item marked MF_END.
bool ReadLevelLocked(TemplateReader& r, HMENU menu, int depth)
{
    // On failure the items read so far stay in the menu, and LoadTemplate destroys the whole tree.
    if (depth >= kMaxDepth)
        return false;
    Menu* m = FindLocked(menu);
    for (;;) {
        WORD flags;
        if (!r.Word(&flags))
            return false;
        Item item;
        WORD id = 0;
        // Popup items have no id word in the template; their text follows the flags directly.
        if (!(flags & MF_POPUP) && !r.Word(&id))
            return false;
        if (!r.Text(&item.text))
            return false;
        item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        item.type = flags & (MF_MENUBARBREAK | MF_MENUBREAK | MF_HELP | MF_OWNERDRAW | MF_BITMAP);
        if (flags & MF_POPUP) {
            HMENU sub = NewLocked(true);
            if (!sub)
                return false;
            item.sub = sub;
            // The same id that ItemFromFlagsLocked gives a popup item, taken from the handle.
            item.id = static_cast<UINT>(reinterpret_cast<uintptr_t>(sub));
            // The new item goes in first so that a failure below frees it.
            m->items.push_back(std::move(item));
            if (!ReadLevelLocked(r, sub, depth + 1))
                return false;
            m = FindLocked(menu);
        } else {
            item.id = id;
            // An entry with no flags, no id and no text is how the template writes a separator.
            if (flags == 0 && id == 0 && item.text.empty())
                item.type |= MFT_SEPARATOR;
            m->items.push_back(std::move(item));
        }
        // The mark sits on the last item of a level, so that item is added before the loop ends.
        // On a popup it ends this level, after the submenu has been read up to its own mark.
        if (flags & MF_END)
            return true;
    }
}

// Builds a menu tree from a template, or answers null with the last error set and nothing left in
// the table. The header is two words: a version that must be 0 and a count of bytes to skip before
// the first item.
HMENU LoadTemplate(const BYTE* data, size_t size)
{
    TemplateReader r(data, size);
    WORD version, offset;
    if (!data || !r.Word(&version) || !r.Word(&offset) || version != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The offset counts bytes while the reader moves by words, so an offset of 4 skips two words.
    for (WORD skipped = 0; skipped < offset; skipped = static_cast<WORD>(skipped + 2)) {
        WORD w;
        if (!r.Word(&w)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    std::lock_guard<std::mutex> lock(Lock());
    HMENU menu = NewLocked(false);
    if (!menu)
        return nullptr;
    if (!ReadLevelLocked(r, menu, 0)) {
        // Frees the submenus as well, because each was put into its parent before its own items
        // were read.
        DestroyLocked(menu, 0);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return menu;
}

} // namespace

namespace platmenu {

// Copies the items so that the caller can work on them without the lock. An unknown menu answers
// false and leaves *items untouched.
bool Snapshot(HMENU menu, std::vector<ItemView>* items)
{
    std::lock_guard<std::mutex> lock(Lock());
    Menu* m = FindLocked(menu);
    if (!m)
        return false;
    items->clear();
    for (const Item& item : m->items) {
        ItemView v;
        v.type = item.type;
        v.state = item.state;
        v.id = item.id;
        // A submenu that has since been destroyed is shown as none.
        v.sub = item.sub && FindLocked(item.sub) ? item.sub : nullptr;
        v.bitmap = item.bitmap;
        v.text = item.text;
        items->push_back(std::move(v));
    }
    return true;
}

} // namespace platmenu

extern "C" {

HMENU CreateMenu()
{
    std::lock_guard<std::mutex> lock(Lock());
    return NewLocked(false);
}

HMENU CreatePopupMenu()
{
    std::lock_guard<std::mutex> lock(Lock());
    return NewLocked(true);
}

// Also destroys the submenus below it. An item in some other menu may still name one of these
// handles; lookups then find nothing.
BOOL DestroyMenu(HMENU menu)
{
    std::lock_guard<std::mutex> lock(Lock());
    if (!FindOrFailLocked(menu))
        return FALSE;
    DestroyLocked(menu, 0);
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    std::lock_guard<std::mutex> lock(Lock());
    return FindLocked(menu) ? TRUE : FALSE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR newItem, LPCSTR text)
{
    std::lock_guard<std::mutex> lock(Lock());
    // kNoItem taken as a position lies past the last item, so the new item goes to the end.
    return InsertLocked(menu, kNoItem, flags | MF_BYPOSITION, newItem, text) ? TRUE : FALSE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text)
{
    std::lock_guard<std::mutex> lock(Lock());
    return InsertLocked(menu, position, flags, newItem, text) ? TRUE : FALSE;
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text)
{
    return WithItem(menu, position, (flags & MF_BYPOSITION) != 0, FALSE, [&](const Place& place) {
        Item item;
        if (!ItemFromFlagsLocked(place.menu->self, flags, newItem, text, &item))
            return FALSE;
        // Noted before the item is replaced, since the handle is lost with it.
        HMENU old = place.item()->sub;
        item.data = place.item()->data;
        *place.item() = std::move(item);
        // The replaced submenu is destroyed unless the call passed the same one in again;
        // destroying it then would leave the new item with a dead handle.
        if (old && old != place.item()->sub)
            DestroyLocked(old, 0);
        return TRUE;
    });
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    // The submenu stays in the table, so its handle can still be used or put into another menu.
    // DeleteMenu destroys it instead.
    return WithItem(menu, position, (flags & MF_BYPOSITION) != 0, FALSE, [](const Place& place) {
        EraseLocked(place);
        return TRUE;
    });
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    return WithItem(menu, position, (flags & MF_BYPOSITION) != 0, FALSE, [](const Place& place) {
        // Read before the erase, after which `place` no longer refers to this item.
        HMENU sub = place.item()->sub;
        EraseLocked(place);
        if (sub)
            DestroyLocked(sub, 0);
        return TRUE;
    });
}

BOOL InsertMenuItemA(HMENU menu, UINT position, BOOL byPosition, LPCMENUITEMINFOA info)
{
    if (!InfoOk(info))
        return FALSE;
    std::lock_guard<std::mutex> lock(Lock());
    Place place;
    // Starts from the defaults, so fields the mask leaves out stay at them: a string item with no
    // text and id 0.
    Item item;
    if (!InsertionPointLocked(menu, position, byPosition != FALSE, &place) ||
        !ApplyInfoLocked(place.menu->self, &item, *info))
        return FALSE;
    InsertAtLocked(place, std::move(item));
    return TRUE;
}

BOOL GetMenuItemInfoA(HMENU menu, UINT position, BOOL byPosition, LPMENUITEMINFOA info)
{
    if (!InfoOk(info))
        return FALSE;
    return WithItem(menu, position, byPosition != FALSE, FALSE, [info](const Place& place) {
        const Item& item = *place.item();
        // Only the fields named in the mask are written; the rest of the caller's record stays as
        // it was.
        UINT mask = info->fMask;
        if (mask & (MIIM_TYPE | MIIM_FTYPE))
            info->fType = item.type;
        if (mask & MIIM_STATE)
            info->fState = item.state;
        if (mask & MIIM_ID)
            info->wID = item.id;
        if (mask & MIIM_SUBMENU)
            info->hSubMenu = item.sub;
        if (mask & MIIM_DATA)
            info->dwItemData = item.data;
        if (mask & MIIM_CHECKMARKS) {
            info->hbmpChecked = item.checked;
            info->hbmpUnchecked = item.unchecked;
        }
        // The shorter record ends before hbmpItem, so writing it there would go past the caller's
        // memory.
        if ((mask & MIIM_BITMAP) && info->cbSize == sizeof(MENUITEMINFOA))
            info->hbmpItem = item.bitmap;
        // MIIM_TYPE brings text only for string items, as for other types dwTypeData does not hold
        // text. MIIM_STRING always asks for it.
        bool wantsText = (mask & MIIM_STRING) ||
                         ((mask & MIIM_TYPE) && !(item.type & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW)));
        if ((mask & MIIM_TYPE) && (item.type & MFT_BITMAP))
            info->dwTypeData = reinterpret_cast<LPSTR>(item.bitmap);
        if (wantsText) {
            // A first call without a buffer learns the length, not counting the NUL: for "Open" it
            // answers 4, and the next call needs a buffer and cch of 5.
            if (!info->dwTypeData || info->cch == 0)
                info->cch = static_cast<UINT>(item.text.size());
            else
                info->cch = static_cast<UINT>(CopyText(item.text, info->dwTypeData, static_cast<int>(info->cch)));
        }
        return TRUE;
    });
}

BOOL SetMenuItemInfoA(HMENU menu, UINT position, BOOL byPosition, LPCMENUITEMINFOA info)
{
    if (!InfoOk(info))
        return FALSE;
    return WithItem(menu, position, byPosition != FALSE, FALSE, [info](const Place& place) {
        // Works on a copy, so a refused change leaves the item as it was.
        Item changed = *place.item();
        if (!ApplyInfoLocked(place.menu->self, &changed, *info))
            return FALSE;
        *place.item() = std::move(changed);
        return TRUE;
    });
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check)
{
    // Answers the previous check state, 0 or MF_CHECKED, and all bits set when there is no such
    // item. Only the MF_CHECKED bit of `check` goes into the state.
    return WithItem(menu, item, (check & MF_BYPOSITION) != 0, static_cast<DWORD>(-1), [check](const Place& place) {
        UINT& state = place.item()->state;
        DWORD old = state & MF_CHECKED;
        state = (state & ~static_cast<UINT>(MF_CHECKED)) | (check & MF_CHECKED);
        return old;
    });
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable)
{
    constexpr UINT kEnableBits = MF_GRAYED | MF_DISABLED;
    // Answers the previous grayed and disabled bits, or -1 when there is no such item. MF_ENABLED
    // is 0, so passing it clears both bits.
    return WithItem(menu, item, (enable & MF_BYPOSITION) != 0, -1, [enable](const Place& place) {
        UINT& state = place.item()->state;
        UINT old = state & kEnableBits;
        state = (state & ~kEnableBits) | (enable & kEnableBits);
        return static_cast<BOOL>(old);
    });
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags)
{
    std::lock_guard<std::mutex> lock(Lock());
    bool byPosition = (flags & MF_BYPOSITION) != 0;
    Place a, b, c;
    if (!FindItemLocked(menu, first, byPosition, &a) || !FindItemLocked(menu, last, byPosition, &b) ||
        !FindItemLocked(menu, check, byPosition, &c))
        return FALSE;
    // Ids are searched through submenus, so the three may turn up in different menus. The range
    // below makes sense only within one.
    if (a.menu != b.menu || a.menu != c.menu) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The ends may come in either order: first 4 and last 2 cover the items 2 to 4.
    size_t lo = std::min(a.index, b.index), hi = std::max(a.index, b.index);
    if (c.index < lo || c.index > hi) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (size_t i = lo; i <= hi; ++i) {
        Item& item = a.menu->items[i];
        if (i == c.index) {
            item.type |= MFT_RADIOCHECK;
            item.state |= MFS_CHECKED;
        } else {
            // The others lose the check mark but keep their type, including a radio type from an
            // earlier call.
            item.state &= ~static_cast<UINT>(MFS_CHECKED);
        }
    }
    return TRUE;
}

// For an item with a submenu the answer packs two values: the number of items in the submenu in
// the second byte and the flags in the lowest. A grayed popup with three items gives 0x0311. Other
// items answer their full flags, and a missing item answers kNoItem.
UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    return WithItem(menu, item, (flags & MF_BYPOSITION) != 0, kNoItem, [](const Place& place) {
        const Item& it = *place.item();
        UINT state = FlagsOf(it);
        if (!it.sub)
            return state;
        Menu* sub = FindLocked(it.sub);
        UINT count = sub ? static_cast<UINT>(sub->items.size()) : 0;
        return ((count & 0xFF) << 8) | (state & 0xFF);
    });
}

int GetMenuItemCount(HMENU menu)
{
    std::lock_guard<std::mutex> lock(Lock());
    Menu* m = FindOrFailLocked(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    std::lock_guard<std::mutex> lock(Lock());
    Menu* m = FindOrFailLocked(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size())
        return kNoItem;
    const Item& item = m->items[static_cast<size_t>(position)];
    // An item that opens a submenu has no command of its own, so its stored id is not given out.
    return item.sub ? kNoItem : item.id;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR text, int max, UINT flags)
{
    // Emptied before the lookup, so the buffer holds a valid string even when there is no such
    // item.
    if (text && max > 0)
        text[0] = 0;
    return WithItem(menu, item, (flags & MF_BYPOSITION) != 0, 0,
                    [&](const Place& place) { return CopyText(place.item()->text, text, max); });
}

HMENU GetSubMenu(HMENU menu, int position)
{
    std::lock_guard<std::mutex> lock(Lock());
    Menu* m = FindOrFailLocked(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size())
        return nullptr;
    HMENU sub = m->items[static_cast<size_t>(position)].sub;
    // The stored handle may belong to a submenu that has been destroyed, so it is given out only
    // while it is in the table.
    return sub && FindLocked(sub) ? sub : nullptr;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition)
{
    std::lock_guard<std::mutex> lock(Lock());
    Menu* m = FindOrFailLocked(menu);
    if (!m)
        return FALSE;
    // One past the last item means no default. For kNoItem it stays there, and the last loop then
    // clears the mark everywhere.
    size_t index = m->items.size();
    if (item != kNoItem) {
        if (byPosition) {
            if (item >= m->items.size()) {
                SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
                return FALSE;
            }
            index = item;
        } else {
            // Searches this menu alone, not its submenus, and takes the first item with the id.
            for (size_t i = 0; i < m->items.size() && index == m->items.size(); ++i)
                if (m->items[i].id == item)
                    index = i;
            if (index == m->items.size()) {
                SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
                return FALSE;
            }
        }
    }
    // Setting one item and clearing the rest in the same pass leaves at most one default.
    for (size_t i = 0; i < m->items.size(); ++i) {
        UINT& state = m->items[i].state;
        state = i == index ? (state | MFS_DEFAULT) : (state & ~static_cast<UINT>(MFS_DEFAULT));
    }
    return TRUE;
}

UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT /*flags*/)
{
    std::lock_guard<std::mutex> lock(Lock());
    Menu* m = FindOrFailLocked(menu);
    if (!m)
        return kNoItem;
    // Looks only at this menu's own items, as SetMenuDefaultItem does.
    for (size_t i = 0; i < m->items.size(); ++i)
        if (m->items[i].state & MFS_DEFAULT)
            return byPosition ? static_cast<UINT>(i) : m->items[i].id;
    return kNoItem;
}

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name)
{
    HRSRC res = FindResourceA(instance, name, RT_MENU);
    if (!res)
        return nullptr;
    HGLOBAL h = LoadResource(instance, res);
    const BYTE* data = h ? static_cast<const BYTE*>(LockResource(h)) : nullptr;
    if (!data)
        return nullptr;
    // The resource's size bounds the reader, so a template cut short fails instead of being read
    // past its end.
    return LoadTemplate(data, SizeofResource(instance, res));
}

HMENU LoadMenuIndirectA(LPCMENUTEMPLATEA tmpl)
{
    // The caller gives no size, so only the template's own NULs and MF_END marks end the reading.
    // It must be complete.
    return LoadTemplate(static_cast<const BYTE*>(tmpl), SIZE_MAX);
}
}
