/*
 * Rectangle arithmetic on half-open RECTs, plus name comparison that ignores case. Areas are held
 * as plain lists of rectangles: AddRect cuts what the list already covers out of a new rectangle
 * through SubtractRect, which itself rests on Intersect, while IntersectRects clips a whole list.
 * RegionRects fills such a list from a region through the GDI hooks.
 */
#include "UserInternal.h"

#include <algorithm>

namespace platuser {

bool RectEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

bool Intersect(RECT& out, const RECT& a, const RECT& b)
{
    // Each side of out depends only on the same side of a and b, so out may be the same object as
    // either input.
    out.left = std::max(a.left, b.left);
    out.top = std::max(a.top, b.top);
    out.right = std::min(a.right, b.right);
    out.bottom = std::min(a.bottom, b.bottom);
    if (RectEmpty(out)) {
        out = RECT{};
        return false;
    }
    return true;
}

RECT Offset(RECT r, LONG dx, LONG dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

bool Contains(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

RECT Bounds(const std::vector<RECT>& rects)
{
    RECT b{};
    bool first = true;
    for (const RECT& r : rects) {
        // An empty rectangle must not count, or a zeroed one would stretch the bounds to the
        // origin.
        if (RectEmpty(r))
            continue;
        if (first) {
            b = r;
            first = false;
            continue;
        }
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

void SubtractRect(std::vector<RECT>& rects, const RECT& cut)
{
    std::vector<RECT> out;
    out.reserve(rects.size() + 4);
    for (const RECT& r : rects) {
        RECT common;
        if (!Intersect(common, r, cut)) {
            out.push_back(r);
            continue;
        }
        // What remains of r is up to four pieces that don't overlap: full-width bands above and
        // below, then left and right pieces only as tall as the common part. Cutting {3,3,6,6}
        // from {0,0,10,10} gives {0,0,10,3}, {0,6,10,10}, {0,3,3,6} and {6,3,10,6}.
        if (r.top < common.top)
            out.push_back(RECT{r.left, r.top, r.right, common.top});
        if (common.bottom < r.bottom)
            out.push_back(RECT{r.left, common.bottom, r.right, r.bottom});
        if (r.left < common.left)
            out.push_back(RECT{r.left, common.top, common.left, common.bottom});
        if (common.right < r.right)
            out.push_back(RECT{common.right, common.top, r.right, common.bottom});
    }
    rects.swap(out);
}

void IntersectRects(std::vector<RECT>& rects, const RECT& clip)
{
    std::vector<RECT> out;
    for (const RECT& r : rects) {
        RECT common;
        if (Intersect(common, r, clip))
            out.push_back(common);
    }
    rects.swap(out);
}

// Adds the part of `r` not yet covered; a long list collapses to its bounds.
void AddRect(std::vector<RECT>& rects, const RECT& r)
{
    if (RectEmpty(r))
        return;
    std::vector<RECT> pieces{r};
    for (const RECT& have : rects)
        SubtractRect(pieces, have);
    rects.insert(rects.end(), pieces.begin(), pieces.end());
    // The bounds may cover ground that was never added.
    if (rects.size() > 64) {
        RECT b = Bounds(rects);
        rects.assign(1, b);
    }
}

std::vector<RECT> RegionRects(HRGN region)
{
    std::vector<RECT> rects;
    const PlatUserGdiHooks& hooks = GdiHooks();
    if (!region || !hooks.regionRects)
        return rects;
    // The first call, without a buffer, only asks for the count; the second fills the list, which
    // is then resized to what that call reports.
    int count = hooks.regionRects(region, nullptr, 0);
    if (count <= 0)
        return rects;
    rects.resize(static_cast<size_t>(count));
    count = hooks.regionRects(region, rects.data(), count);
    rects.resize(static_cast<size_t>(std::max(count, 0)));
    return rects;
}

std::string Lower(const char* s)
{
    std::string out = s ? s : "";
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool NameEquals(const std::string& a, const char* b)
{
    return Lower(a.c_str()) == Lower(b);
}

} // namespace platuser
