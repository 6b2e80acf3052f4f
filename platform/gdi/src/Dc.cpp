// Device contexts: memory, screen and window DCs; their state; blits and
// transfers between DIBs and bitmaps.
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>

#include "DibFormat.h"
#include "GdiInternal.h"
#include "ScreenGrab.h"

namespace platgdi {

namespace {

// Guards both the hooks and the screen record. Being a local static, it is constructed on first
// use, so it also works when called during static initialisation elsewhere.
std::mutex& HookLock() {
  static std::mutex m;
  return m;
}
PlatWindowDCHooks& Hooks() {
  static PlatWindowDCHooks h{};
  return h;
}

// `owned` is set only while the fallback framebuffer is in use. A surface installed by
// PlatSetScreenSurface stays the property of its installer and is not freed here.
struct Screen {
  PlatSurface surface{};
  BYTE* owned = nullptr;
};
Screen& TheScreen() {
  static Screen s;
  return s;
}

PlatSurface ScreenSurface() {
  std::lock_guard<std::mutex> lock(HookLock());
  Screen& s = TheScreen();
  // With no surface installed, the first request creates a zero-filled 1024 x 768 framebuffer of
  // 32-bit pixels, and later requests share it. The check and the allocation happen under one
  // lock, so two threads cannot both create it.
  if (!s.surface.bits) {
    s.owned = static_cast<BYTE*>(std::calloc(size_t(1024) * 768, 4));
    s.surface = PlatSurface{s.owned, 1024, 768, 1024 * 4};
  }
  return s.surface;
}

// Copies the description, not the pixels: the DC draws straight into the memory of `p` and keeps
// this description for its lifetime, even if another screen surface is installed later.
void SetSurface(Surface& s, const PlatSurface& p) {
  s.bits = p.bits;
  s.width = p.width;
  s.height = p.height;
  s.stride = p.stride;
  s.bpp = 32;
  s.topDown = true;
}

// A DcState holds one use of each object it points to. Whoever copies a state must call this on
// the copy or take over the uses of the original; ReleaseState gives them back.
void UseState(DcState& st) {
  Use(st.pen);
  Use(st.brush);
  Use(st.font);
  Use(st.bitmap);
}

void ReleaseState(DcState& st) {
  Release(st.pen);
  Release(st.brush);
  Release(st.font);
  Release(st.bitmap);
}

// The DC is not registered yet, so it has no valid handle until the caller passes it to Register.
// Only a memory DC gets a bitmap; the other kinds draw on windowSurface.
Dc* NewDc(DcKind kind) {
  Dc* dc = new (std::nothrow) Dc();
  if (!dc) return nullptr;
  dc->kind = kind;
  dc->st.pen = StockPen(BLACK_PEN);
  dc->st.brush = StockBrush(WHITE_BRUSH);
  dc->st.font = StockFont(SYSTEM_FONT);
  if (kind == DcKind::Memory) dc->st.bitmap = DefaultBitmap();
  UseState(dc->st);
  return dc;
}

}  // namespace

Dc::~Dc() {
  // The back link is cleared while the bitmap's use is still held; after ReleaseState the pointer
  // can no longer be relied on.
  if (st.bitmap && st.bitmap->selectedIn == this) st.bitmap->selectedIn = nullptr;
  ReleaseState(st);
  for (DcState& s : saved) ReleaseState(s);
}

// Yields the drawable area in surface coordinates: the target's bounds, cut by the visible region,
// then by the selected clip region. The result is cached, so code that changes any of these after
// the first call must call Invalidate, or drawing goes on with the old area.
const RegionData& Dc::Clip() {
  if (!clipValid) {
    Surface* s = Target();
    clipCache = RegionData(s ? s->Bounds() : RECT{0, 0, 0, 0});
    if (hasVisible) clipCache = RegionData::Combine(clipCache, visible, RGN_AND);
    if (st.hasClip) {
      // A copy is shifted, because st.clip itself has to stay in DC coordinates. With an origin of
      // (100, 50), a clip of (0, 0)-(10, 10) covers (100, 50)-(110, 60) of the surface.
      RegionData c = st.clip;
      c.Offset(origin.x, origin.y);
      clipCache = RegionData::Combine(clipCache, c, RGN_AND);
    }
    clipValid = true;
  }
  return clipCache;
}

}  // namespace platgdi

using namespace platgdi;

namespace {

// Builds the DC behind GetDC, GetWindowDC and GetDCEx. A null window means the screen; for any
// other, the `describe` hook supplies the surface, origin and visible region, and without that
// hook the call fails.
HDC MakeWindowDc(HWND hwnd, HRGN clip, DWORD flags, PlatWindowDCInfo* infoOut) {
  PlatWindowDCInfo info{};
  if (!hwnd) {
    info.surface = ScreenSurface();
  } else {
    BOOL (*describe)(HWND, DWORD, PlatWindowDCInfo*);
    {
      // The pointer is copied under the lock and called after it is released. The mutex is not
      // recursive, so a hook that asked for the screen size or another DC would otherwise
      // deadlock.
      std::lock_guard<std::mutex> lock(HookLock());
      describe = Hooks().describe;
    }
    if (!describe || !describe(hwnd, flags, &info) || !info.surface.bits) return nullptr;
  }
  Dc* dc = NewDc(hwnd ? DcKind::Window : DcKind::Screen);
  if (!dc) return nullptr;
  dc->hwnd = hwnd;
  dc->flags = flags;
  SetSurface(dc->windowSurface, info.surface);
  dc->origin = info.origin;
  if (Region* v = LookupAs<Region>(info.visible, OBJ_REGION)) {
    dc->hasVisible = true;
    dc->visible = v->data;
  }
  if (Region* c = LookupAs<Region>(clip, OBJ_REGION)) {
    // The extra region is in the DC's coordinates.
    RegionData r = c->data;
    r.Offset(dc->origin.x, dc->origin.y);
    // The combination below needs a region to start from; without a visible one, that is the whole
    // surface. If neither flag is given, the extra region cuts nothing away.
    if (!dc->hasVisible) {
      dc->hasVisible = true;
      dc->visible = RegionData(dc->windowSurface.Bounds());
    }
    if (flags & DCX_EXCLUDERGN) dc->visible = RegionData::Combine(dc->visible, r, RGN_DIFF);
    if (flags & DCX_INTERSECTRGN) dc->visible = RegionData::Combine(dc->visible, r, RGN_AND);
  }
  if (infoOut) *infoOut = info;
  return Register(dc);
}

Dc* DcOf(HDC hdc) { return LookupDc(hdc); }

}  // namespace

extern "C" {

void PlatSetWindowDCHooks(const PlatWindowDCHooks* hooks) {
  std::lock_guard<std::mutex> lock(HookLock());
  Hooks() = hooks ? *hooks : PlatWindowDCHooks{};
}

// Null goes back to the fallback framebuffer, which ScreenSurface creates anew, cleared, on the
// next request.
void PlatSetScreenSurface(const PlatSurface* surface) {
  std::lock_guard<std::mutex> lock(HookLock());
  Screen& s = TheScreen();
  std::free(s.owned);
  s.owned = nullptr;
  s.surface = surface ? *surface : PlatSurface{};
}

BOOL PlatGetScreenSize(LONG* width, LONG* height) {
  PlatSurface s = ScreenSurface();
  if (width) *width = s.width;
  if (height) *height = s.height;
  return TRUE;
}

// The given DC is only checked for validity; nothing is copied from it. The new DC starts with the
// default bitmap, so a caller normally selects its own before drawing.
HDC CreateCompatibleDC(HDC hdc) {
  if (hdc && !DcOf(hdc)) return nullptr;
  return Register(NewDc(DcKind::Memory));
}

BOOL DeleteDC(HDC hdc) {
  Dc* dc = DcOf(hdc);
  if (!dc) return FALSE;
  // The handle is withdrawn first, so that no lookup can find the DC while it is being destroyed.
  Unregister(dc);
  delete dc;
  return TRUE;
}

HDC GetDC(HWND hwnd) { return MakeWindowDc(hwnd, nullptr, DCX_CACHE | DCX_USESTYLE, nullptr); }
HDC GetWindowDC(HWND hwnd) {
  return MakeWindowDc(hwnd, nullptr, DCX_CACHE | DCX_WINDOW | DCX_USESTYLE, nullptr);
}
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags) { return MakeWindowDc(hwnd, clip, flags, nullptr); }

// The owner comes from the DC, not from the `hwnd` argument, and is read before the delete. The
// `released` hook runs last, when the DC is already gone, and is skipped for the screen DC, which
// has no owner. Memory DCs are refused and belong to DeleteDC.
int ReleaseDC(HWND hwnd, HDC hdc) {
  Dc* dc = DcOf(hdc);
  if (!dc || dc->kind == DcKind::Memory) return 0;
  HWND owner = dc->hwnd;
  Unregister(dc);
  delete dc;
  void (*released)(HWND);
  {
    std::lock_guard<std::mutex> lock(HookLock());
    released = Hooks().released;
  }
  if (owner && released) released(owner);
  return 1;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  if (!paint) return nullptr;
  PlatWindowDCInfo info{};
  BOOL (*begin)(HWND, PlatWindowDCInfo*, RECT*, BOOL*);
  BOOL (*describe)(HWND, DWORD, PlatWindowDCInfo*);
  BOOL (*eraseBackground)(HWND, HDC);
  {
    std::lock_guard<std::mutex> lock(HookLock());
    begin = Hooks().beginPaint;
    describe = Hooks().describe;
    eraseBackground = Hooks().eraseBackground;
  }
  if (!hwnd || !describe || !describe(hwnd, DCX_CACHE | DCX_USESTYLE, &info) || !info.surface.bits) return nullptr;
  // The default paint rectangle, in DC coordinates, runs from the origin to the far corner of the
  // surface: 800 x 600 with an origin of (4, 23) gives 796 x 577. The beginPaint hook may replace
  // it.
  RECT rc{0, 0, info.surface.width - info.origin.x, info.surface.height - info.origin.y};
  BOOL erase = FALSE;
  // Called after `describe`, so the hook finds `info` filled in and can adjust it, and before the
  // DC exists, so a refusal leaves nothing to undo.
  if (begin && !begin(hwnd, &info, &rc, &erase)) return nullptr;
  Dc* dc = NewDc(DcKind::Window);
  if (!dc) return nullptr;
  dc->hwnd = hwnd;
  dc->flags = DCX_CACHE | DCX_USESTYLE;
  SetSurface(dc->windowSurface, info.surface);
  dc->origin = info.origin;
  if (Region* v = LookupAs<Region>(info.visible, OBJ_REGION)) {
    dc->hasVisible = true;
    dc->visible = v->data;
  }
  // Painting stays inside the paint rectangle.
  RegionData paintArea(RECT{rc.left + info.origin.x, rc.top + info.origin.y, rc.right + info.origin.x,
                            rc.bottom + info.origin.y});
  // rcPaint is in DC coordinates while the visible region is in surface coordinates, hence the
  // origin added to paintArea above. The area goes into `visible`, not st.clip, so selecting
  // another clip region cannot widen it.
  dc->visible = dc->hasVisible ? RegionData::Combine(dc->visible, paintArea, RGN_AND) : paintArea;
  dc->hasVisible = true;
  *paint = PAINTSTRUCT{};
  paint->hdc = Register(dc);
  // The hook draws through the DC, so this has to wait until the handle is registered. Its nonzero
  // answer means the background was erased, and fErase becomes FALSE. Without a hook the request
  // is passed on to the caller.
  paint->rcPaint = rc;
  // fErase tells the caller that the background is still to be erased.
  if (erase && eraseBackground && paint->hdc) erase = !eraseBackground(hwnd, paint->hdc);
  paint->fErase = erase;
  return paint->hdc;
}

// The DC is destroyed before the endPaint hook runs, and the hook is called even if the handle in
// `paint` no longer names a window DC.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  void (*end)(HWND);
  {
    std::lock_guard<std::mutex> lock(HookLock());
    end = Hooks().endPaint;
  }
  // The paint DC goes without the `released` call: `endPaint` stands for it.
  if (Dc* dc = DcOf(paint->hdc); dc && dc->kind == DcKind::Window) {
    Unregister(dc);
    delete dc;
  }
  if (end) end(hwnd);
  return TRUE;
}

HWND WindowFromDC(HDC hdc) {
  Dc* dc = DcOf(hdc);
  return dc ? dc->hwnd : nullptr;
}

// The copy takes its own uses, so objects in a saved state survive being deselected from the live
// one. The answer is the new level, counted from 1; 0 means failure.
int SaveDC(HDC hdc) {
  Dc* dc = DcOf(hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->st);
  UseState(dc->saved.back());
  return int(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved) {
  Dc* dc = DcOf(hdc);
  if (!dc) return FALSE;
  int n = int(dc->saved.size());
  // A negative number counts back from the latest level: with three saved, -1 becomes 3 and -3
  // becomes 1. Zero and levels that do not exist are refused below.
  if (saved < 0) saved = n + 1 + saved;
  if (saved <= 0 || saved > n) return FALSE;
  Bitmap* before = dc->st.bitmap;
  ReleaseState(dc->st);
  dc->st = dc->saved[size_t(saved - 1)];
  // Levels above the restored one are discarded and give up their uses. Restoring level 1 of 3
  // releases indices 2 and 1; index 0 is skipped because its uses now belong to dc->st.
  for (int i = n - 1; i > saved - 1; --i) ReleaseState(dc->saved[size_t(i)]);
  // The restored state keeps the uses its saved copy held.
  dc->saved.resize(size_t(saved - 1));
  // selectedIn has to follow the live bitmap, or SelectObject would refuse the old one elsewhere
  // and let the new one into a second DC. Stock bitmaps carry no link.
  if (before != dc->st.bitmap) {
    if (before && before->selectedIn == dc) before->selectedIn = nullptr;
    if (dc->st.bitmap && !dc->st.bitmap->stock) dc->st.bitmap->selectedIn = dc;
  }
  dc->Invalidate();
  return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  Dc* dc = DcOf(hdc);
  Object* o = Lookup(object);
  if (!dc || !o) return nullptr;
  // The new object is used before the old one is released, so selecting the object that is already
  // selected cannot drop its last use in between.
  auto swap = [&](auto*& slot, auto* next) -> HGDIOBJ {
    auto* old = slot;
    Use(next);
    slot = next;
    HGDIOBJ h = old;
    Release(old);
    return h;
  };
  switch (o->type) {
    case OBJ_PEN: return swap(dc->st.pen, static_cast<Pen*>(o));
    case OBJ_BRUSH: return swap(dc->st.brush, static_cast<Brush*>(o));
    case OBJ_FONT: return swap(dc->st.font, static_cast<Font*>(o));
    case OBJ_BITMAP: {
      Bitmap* b = static_cast<Bitmap*>(o);
      if (dc->kind != DcKind::Memory) return nullptr;
      // An ordinary bitmap can be selected into one memory DC at a time; selecting it again into
      // the same DC is allowed. Stock bitmaps are shared between DCs and are exempt.
      if (!b->stock && b->selectedIn && b->selectedIn != dc) return nullptr;
      Bitmap* old = dc->st.bitmap;
      if (old && old->selectedIn == dc) old->selectedIn = nullptr;
      if (!b->stock) b->selectedIn = dc;
      // The clip cache starts from the bounds of the target, which change with the bitmap.
      dc->Invalidate();
      return swap(dc->st.bitmap, b);
    }
    case OBJ_REGION:
      // For a region the answer is the complexity code of SelectClipRgn turned into a handle type,
      // not a previous object to select back later.
      return reinterpret_cast<HGDIOBJ>(intptr_t(SelectClipRgn(hdc, object)));
    default:
      return nullptr;
  }
}

// The handle is borrowed: no use is added, so it is good only as long as the object itself lives.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  Dc* dc = DcOf(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->st.pen;
    case OBJ_BRUSH: return dc->st.brush;
    case OBJ_FONT: return dc->st.font;
    case OBJ_BITMAP: return dc->st.bitmap;
    case OBJ_PAL: return GetStockObject(DEFAULT_PALETTE);
    default: return nullptr;
  }
}

int GetDeviceCaps(HDC hdc, int index) {
  Dc* dc = DcOf(hdc);
  if (!dc) return 0;
  LONG w = 0, h = 0;
  PlatGetScreenSize(&w, &h);
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Millimetres at 96 pixels an inch (25.4 / 96, scaled by ten to stay in integers): 1024 pixels
    // give 270. The figures describe the screen even when the DC is a memory DC.
    case HORZSIZE: return int(w * 254 / 960);
    case VERTSIZE: return int(h * 254 / 960);
    case HORZRES:
    case DESKTOPHORZRES: return w;
    case VERTRES:
    case DESKTOPVERTRES: return h;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case ASPECTX:
    case ASPECTY: return 36;
    // The diagonal of the two aspects above: the square root of 36² + 36² is about 50.9.
    case ASPECTXY: return 51;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case VREFRESH: return 60;
    default: return 0;
  }
}

}  // extern "C"

namespace {

// The attribute setters answer the old value, or `invalid` for a bad DC or value.
template <typename T>
T SetField(HDC hdc, T DcState::*field, T value, bool valid, T invalid) {
  Dc* dc = DcOf(hdc);
  if (!dc || !valid) return invalid;
  // Fields set this way are part of DcState, so RestoreDC brings them back. The clip cache does
  // not depend on those set through here, so no Invalidate is needed.
  T old = dc->st.*field;
  dc->st.*field = value;
  return old;
}

template <typename T>
T GetField(HDC hdc, T DcState::*field, T invalid) {
  Dc* dc = DcOf(hdc);
  return dc ? dc->st.*field : invalid;
}

}  // namespace

extern "C" {

COLORREF SetTextColor(HDC hdc, COLORREF c) { return SetField(hdc, &DcState::textColor, c, true, CLR_INVALID); }
COLORREF GetTextColor(HDC hdc) { return GetField(hdc, &DcState::textColor, CLR_INVALID); }
COLORREF SetBkColor(HDC hdc, COLORREF c) { return SetField(hdc, &DcState::bkColor, c, true, CLR_INVALID); }
COLORREF GetBkColor(HDC hdc) { return GetField(hdc, &DcState::bkColor, CLR_INVALID); }
UINT SetTextAlign(HDC hdc, UINT a) { return SetField(hdc, &DcState::textAlign, a, true, 0xFFFFFFFFu); }
UINT GetTextAlign(HDC hdc) { return GetField(hdc, &DcState::textAlign, 0xFFFFFFFFu); }
int SetTextCharacterExtra(HDC hdc, int e) { return SetField(hdc, &DcState::charExtra, e, true, int(0x80000000)); }
int GetTextCharacterExtra(HDC hdc) { return GetField(hdc, &DcState::charExtra, int(0x80000000)); }
// 0 can signal failure here because neither mode has that value; SetField checks the DC and the
// validity flag before it writes.
int SetBkMode(HDC hdc, int m) { return SetField(hdc, &DcState::bkMode, m, m == TRANSPARENT || m == OPAQUE, 0); }
int GetBkMode(HDC hdc) { return GetField(hdc, &DcState::bkMode, 0); }
int SetROP2(HDC hdc, int r) { return SetField(hdc, &DcState::rop2, r, r >= R2_BLACK && r <= R2_WHITE, 0); }
int GetROP2(HDC hdc) { return GetField(hdc, &DcState::rop2, 0); }
int SetStretchBltMode(HDC hdc, int m) {
  return SetField(hdc, &DcState::stretchMode, m, m >= BLACKONWHITE && m <= HALFTONE, 0);
}
int GetStretchBltMode(HDC hdc) { return GetField(hdc, &DcState::stretchMode, 0); }
int SetPolyFillMode(HDC hdc, int m) { return SetField(hdc, &DcState::polyFill, m, m == ALTERNATE || m == WINDING, 0); }
int GetPolyFillMode(HDC hdc) { return GetField(hdc, &DcState::polyFill, 0); }
int SetMapMode(HDC hdc, int mode) {
  // Only MM_TEXT is drawn.
  return SetField(hdc, &DcState::mapMode, mode, mode == MM_TEXT, 0);
}
int GetMapMode(HDC hdc) { return GetField(hdc, &DcState::mapMode, 0); }
COLORREF SetDCBrushColor(HDC hdc, COLORREF c) { return SetField(hdc, &DcState::dcBrushColor, c, true, CLR_INVALID); }
COLORREF SetDCPenColor(HDC hdc, COLORREF c) { return SetField(hdc, &DcState::dcPenColor, c, true, CLR_INVALID); }

namespace {

// Shared by the viewport, window and brush origins. The old point is stored before the change, and
// with `offset` set x and y are added to it instead of replacing it.
BOOL SetPoint(HDC hdc, POINT DcState::*field, int x, int y, LPPOINT old, bool offset) {
  Dc* dc = DcOf(hdc);
  if (!dc) return FALSE;
  POINT& p = dc->st.*field;
  if (old) *old = p;
  if (offset) {
    p.x += x;
    p.y += y;
  } else {
    p = POINT{x, y};
  }
  return TRUE;
}

BOOL GetPoint(HDC hdc, POINT DcState::*field, LPPOINT out) {
  Dc* dc = DcOf(hdc);
  if (!dc || !out) return FALSE;
  *out = dc->st.*field;
  return TRUE;
}

}  // namespace

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) { return SetPoint(hdc, &DcState::viewportOrg, x, y, old, false); }
BOOL GetViewportOrgEx(HDC hdc, LPPOINT org) { return GetPoint(hdc, &DcState::viewportOrg, org); }
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old) { return SetPoint(hdc, &DcState::viewportOrg, dx, dy, old, true); }
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) { return SetPoint(hdc, &DcState::windowOrg, x, y, old, false); }
BOOL GetWindowOrgEx(HDC hdc, LPPOINT org) { return GetPoint(hdc, &DcState::windowOrg, org); }
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old) { return SetPoint(hdc, &DcState::windowOrg, dx, dy, old, true); }
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old) { return SetPoint(hdc, &DcState::brushOrg, x, y, old, false); }
BOOL GetBrushOrgEx(HDC hdc, LPPOINT org) { return GetPoint(hdc, &DcState::brushOrg, org); }

BOOL LPtoDP(HDC hdc, LPPOINT points, int count) {
  Dc* dc = DcOf(hdc);
  if (!dc || (!points && count)) return FALSE;
  for (int i = 0; i < count; ++i) points[i] = dc->ToDevice(points[i].x, points[i].y);
  return TRUE;
}

// MM_TEXT has no scaling, so the conversion is a shift. With a window origin of 10 and a viewport
// origin of 100, device x 105 becomes 105 + 10 - 100 = 15. The position of the DC on its surface
// is not part of it.
BOOL DPtoLP(HDC hdc, LPPOINT points, int count) {
  Dc* dc = DcOf(hdc);
  if (!dc || (!points && count)) return FALSE;
  for (int i = 0; i < count; ++i) {
    points[i].x += dc->st.windowOrg.x - dc->st.viewportOrg.x;
    points[i].y += dc->st.windowOrg.y - dc->st.viewportOrg.y;
  }
  return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
  return StretchBlt(dest, x, y, width, height, src, srcX, srcY, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) {
  Dc* d = DcOf(dest);
  if (!d) return FALSE;
  POINT p = d->ToSurface(x, y);
  // Bits 16 to 23 hold the ternary raster operation: SRCCOPY, 0x00CC0020, gives 0xCC. If that
  // operation ignores the source, `src` is not looked at and may be null.
  BYTE code = BYTE(rop >> 16);
  if (!RopUsesSource(code)) return Blit(d, p.x, p.y, width, height, nullptr, rop) ? TRUE : FALSE;
  Dc* s = DcOf(src);
  if (!s || !s->Target()) return FALSE;
  POINT sp = s->ToSurface(srcX, srcY);
  BlitSource bs{s->Target(), s->st.bkColor, sp.x, sp.y, srcWidth, srcHeight};
  // Declared outside the `if` so that it lives until Blit has finished with `bs`.
  ScreenGrab grab;
  if (s->kind == DcKind::Screen) grab.Take(bs);
  return Blit(d, p.x, p.y, width, height, &bs, rop) ? TRUE : FALSE;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  Dc* d = DcOf(hdc);
  if (!d) return FALSE;
  BYTE code = BYTE(rop >> 16);
  // There is no source DC here, so an operation that reads one is refused.
  if (RopUsesSource(code)) return FALSE;
  POINT p = d->ToSurface(x, y);
  return Blit(d, p.x, p.y, width, height, nullptr, rop) ? TRUE : FALSE;
}

BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                    int srcHeight, UINT transparent) {
  Dc* d = DcOf(dest);
  Dc* s = DcOf(src);
  // Unlike StretchBlt, which passes negative sizes on to Blit, this call refuses them.
  if (!d || !s || !s->Target() || width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0) return FALSE;
  POINT p = d->ToSurface(x, y);
  POINT sp = s->ToSurface(srcX, srcY);
  BlitSource bs{s->Target(), s->st.bkColor, sp.x, sp.y, srcWidth, srcHeight};
  return Blit(d, p.x, p.y, width, height, &bs, SRCCOPY, &transparent) ? TRUE : FALSE;
}

int StretchDIBits(HDC hdc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop) {
  Dc* d = DcOf(hdc);
  DibFormat f;
  if (!d || !bits || !ReadDibFormat(bmi, &f, usage)) return 0;
  // The surface lies over the caller's bits, and Blit counts its rows from the top. For a
  // bottom-up DIB of height 100, srcY 10 and srcHeight 20 give a top row of 100 - 10 - 20 = 70.
  Surface s = WrapDib(f, bits);
  // Source rows count from the bottom of a bottom-up DIB.
  LONG top = f.topDown ? srcY : Dc::Saturate(int64_t(f.height) - srcY - srcHeight);
  POINT p = d->ToSurface(x, y);
  BlitSource bs{&s, d->st.bkColor, srcX, top, srcWidth, srcHeight};
  if (!Blit(d, p.x, p.y, width, height, &bs, rop)) return 0;
  // The answer is the count of source rows, positive even for a mirrored copy with a negative
  // height.
  return srcHeight < 0 ? -srcHeight : srcHeight;
}

int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage) {
  Dc* d = DcOf(hdc);
  DibFormat f;
  // Sizes arrive unsigned but are passed on as LONG, so values above INT32_MAX would turn
  // negative.
  if (!d || !bits || !ReadDibFormat(bmi, &f, usage) || lines == 0 || width > INT32_MAX || height > INT32_MAX) return 0;
  if (lines > UINT(f.height)) lines = UINT(f.height);
  // `bits` holds just the rows from startScan on, so they are wrapped as a DIB that is `lines`
  // high. For a bottom-up image of height 100 drawn whole, with startScan 40 and 20 lines, `top`
  // is 40 + 20 - 0 - 100 = -40, which lines up the band's first row with destination row 40.
  DibFormat part = f;
  part.height = LONG(lines);
  Surface s = WrapDib(part, bits);
  LONG top = Dc::Saturate(f.topDown ? int64_t(srcY) - int64_t(startScan)
                                     : int64_t(startScan) + int64_t(lines) - srcY - int64_t(height));
  POINT p = d->ToSurface(x, y);
  BlitSource bs{&s, d->st.bkColor, srcX, top, LONG(width), LONG(height)};
  if (!Blit(d, p.x, p.y, LONG(width), LONG(height), &bs, SRCCOPY)) return 0;
  return int(lines);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  Dc* d = DcOf(hdc);
  if (!d || !d->Target()) return CLR_INVALID;
  POINT p = d->ToSurface(x, y);
  // Clip lies within the target's bounds, so this test also keeps the access below inside the
  // surface. A pixel that is clipped away answers CLR_INVALID, not its colour.
  if (!d->Clip().Contains(p.x, p.y)) return CLR_INVALID;
  Surface* s = d->Target();
  uint32_t v = s->Get(p.x, p.y);
  return ToColorRef(v & 0xFFFFFF);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  Dc* d = DcOf(hdc);
  if (!d || !d->Target()) return CLR_INVALID;
  POINT p = d->ToSurface(x, y);
  if (!d->Clip().Contains(p.x, p.y)) return CLR_INVALID;
  Surface* s = d->Target();
  s->Put(p.x, p.y, FromColorRef(color));
  // Read back instead of returning `color`, because a surface of lower depth may store a different
  // colour. Masking off the top byte keeps the result apart from CLR_INVALID.
  return ToColorRef(s->Get(p.x, p.y) & 0xFFFFFF);
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) { return SetPixel(hdc, x, y, color) != CLR_INVALID; }

BOOL GdiFlush() { return TRUE; }

// --- DIB transfers --------------------------------------------------------------

int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO bmi, UINT usage) {
  Bitmap* b = LookupAs<Bitmap>(bitmap, OBJ_BITMAP);
  if (!b || !bmi || bmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  BITMAPINFOHEADER& h = bmi->bmiHeader;
  if (h.biBitCount == 0) {
    // Describe the bitmap only.
    if (bits) return 0;
    h.biWidth = b->s.width;
    // A DIB section reports the signed height it was created with, so the caller can see its row
    // order; other bitmaps report a positive height.
    h.biHeight = b->dib ? b->header.biHeight : b->s.height;
    h.biPlanes = 1;
    h.biBitCount = WORD(b->s.bpp);
    h.biCompression = b->dib ? b->header.biCompression : BI_RGB;
    // Rows are padded to 32 bits: 10 pixels of 24 bits are 240 bits, rounded up to 8 words or 32
    // bytes, and then multiplied by the height.
    h.biSizeImage = DWORD(((int64_t(b->s.width) * b->s.bpp + 31) / 32) * 4 * b->s.height);
    h.biClrUsed = 0;
    h.biClrImportant = 0;
    if (b->s.bpp == 16 && b->s.is565) {
      // The masks go right behind the header, so for a 5-6-5 bitmap the caller's structure needs
      // room for three DWORDs even in this query.
      DWORD* m = reinterpret_cast<DWORD*>(bmi->bmiColors);
      m[0] = 0xF800;
      m[1] = 0x07E0;
      m[2] = 0x001F;
    }
    return b->s.height;
  }
  // A table of palette indices cannot describe our colours.
  if (usage == DIB_PAL_COLORS && h.biBitCount <= 8) return 0;
  if (h.biCompression == BI_RGB && h.biWidth > 0 && h.biHeight != 0 && h.biBitCount <= 8) {
    // Fill the colour table first so the format can be read.
    std::vector<RGBQUAD> pal = (b->s.bpp == h.biBitCount) ? b->s.palette : DefaultPalette(h.biBitCount);
    if (pal.empty()) pal = DefaultPalette(h.biBitCount);
    // The whole table is written, whatever biClrUsed said, so the caller must leave room for it.
    // biClrUsed is then set to 0, which stands for a full table.
    std::memcpy(bmi->bmiColors, pal.data(), pal.size() * sizeof(RGBQUAD));
    h.biClrUsed = 0;
  }
  DibFormat f;
  if (!ReadDibFormat(bmi, &f)) return 0;
  h.biSizeImage = DWORD(f.stride * f.height);
  if (!bits) return f.height;
  // A one-row window that the loop moves over the caller's buffer; marked top-down so that its row
  // 0 is exactly where line.bits points.
  Surface line = WrapDib(f, bits);
  line.height = 1;
  line.topDown = true;
  std::vector<uint32_t> row(size_t(std::max(f.width, b->s.width)), 0u);
  LONG n = std::min(f.width, b->s.width);
  int copied = 0;
  // `i` counts rows in the DIB's own order, and `y` is the same row from the top: in a bottom-up
  // DIB of height 100, row 0 is y 99. Rows below the bitmap's bottom edge are neither written nor
  // counted.
  for (UINT i = start; i < start + lines && LONG(i) < f.height; ++i) {
    LONG y = f.topDown ? LONG(i) : f.height - 1 - LONG(i);
    if (y >= b->s.height) continue;
    b->s.ReadRow(0, y, n, row.data());
    // The buffer begins with row `start`, not row 0, hence the difference.
    line.bits = static_cast<BYTE*>(bits) + size_t(i - start) * size_t(f.stride);
    line.WriteRow(0, 0, n, row.data());
    ++copied;
  }
  return copied;
}

int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage) {
  Bitmap* b = LookupAs<Bitmap>(bitmap, OBJ_BITMAP);
  DibFormat f;
  if (!b || !bits || !ReadDibFormat(bmi, &f, usage)) return 0;
  Surface line = WrapDib(f, bits);
  line.height = 1;
  line.topDown = true;
  // Only the columns both images have are transferred; those of a wider bitmap keep their pixels.
  LONG n = std::min(f.width, b->s.width);
  std::vector<uint32_t> row(size_t(f.width));
  int copied = 0;
  for (UINT i = start; i < start + lines && LONG(i) < f.height; ++i) {
    LONG y = f.topDown ? LONG(i) : f.height - 1 - LONG(i);
    if (y >= b->s.height) continue;
    // The cast is needed because Surface holds a writable pointer; through this one the rows are
    // only read.
    line.bits = static_cast<BYTE*>(const_cast<void*>(bits)) + size_t(i - start) * size_t(f.stride);
    line.ReadRow(0, 0, n, row.data());
    b->s.WriteRow(0, y, n, row.data());
    ++copied;
  }
  return copied;
}

UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors) {
  Dc* d = DcOf(hdc);
  if (!d || !d->st.bitmap || !d->st.bitmap->dib || !colors) return 0;
  const auto& pal = d->st.bitmap->s.palette;
  UINT n = 0;
  // Stops at the end of the palette or after `count` entries, whichever comes first; a start past
  // the end answers 0.
  for (UINT i = start; i < pal.size() && n < count; ++i) colors[n++] = pal[i];
  return n;
}

UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors) {
  Dc* d = DcOf(hdc);
  if (!d || !d->st.bitmap || !d->st.bitmap->dib || !colors) return 0;
  auto& pal = d->st.bitmap->s.palette;
  UINT n = 0;
  // The pixels hold indices into this table, so changing an entry recolours what is already drawn
  // without touching the bits.
  for (UINT i = start; i < pal.size() && n < count; ++i) pal[i] = colors[n++];
  return n;
}
}
