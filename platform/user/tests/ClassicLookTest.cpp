// The classic look, checked on the pixels of the windows saved as PNG files
// (set ZK_KEEP_PNG to a folder to keep them).
#include "plat/gdi.h"
#include "plat/user.h"

#include "DialogTemplate.h"
#include "TempFolder.h"
#include "UserTestSupport.h"
#include "WindowShot.h"

#include <gtest/gtest.h>

#ifdef PLATUSER_HAVE_PNG
#include <png.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// One window picture in memory: rows from the top down, four bytes a pixel (red, green, blue,
// alpha), with no padding between rows. Width and height stay 0 when the PNG could not be read,
// and then every lookup falls outside the picture.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<BYTE> rgba;

    COLORREF At(int x, int y) const
    {
        // CLR_INVALID has bits set above the three colour bytes, so it equals no pixel colour. A
        // check outside the picture therefore fails its comparison instead of reading past the
        // vector.
        if (x < 0 || y < 0 || x >= width || y >= height)
            return CLR_INVALID;
        // In a picture 10 wide, the pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92. Alpha, the
        // fourth byte, is ignored.
        const BYTE* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
        return RGB(p[0], p[1], p[2]);
    }
    // The colours inside a rectangle.
    std::set<COLORREF> Colours(const RECT& r) const
    {
        // Right and bottom are exclusive. A rectangle reaching past the picture adds CLR_INVALID
        // to the set, so comparing it with an exact set of colours fails.
        std::set<COLORREF> out;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                out.insert(At(x, y));
        return out;
    }
    // The points of one colour inside a rectangle, relative to its corner.
    std::vector<POINT> Points(const RECT& r, COLORREF c) const
    {
        // Points are gathered row by row, left to right, so the last one is the right end of the
        // lowest row holding the colour. The scroll bar test relies on this order.
        std::vector<POINT> out;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                if (At(x, y) == c)
                    out.push_back(POINT{x - r.left, y - r.top});
        return out;
    }
    // How many pixels of each row of a rectangle have the colour, for the
    // rows that have any.
    std::vector<int> Rows(const RECT& r, COLORREF c) const
    {
        std::vector<int> out;
        for (LONG y = r.top; y < r.bottom; ++y) {
            // Pixels are counted wherever they stand in the row, without asking that they touch.
            // Rows with none are dropped, so a glyph gives the same list wherever it sits in the
            // rectangle.
            int n = 0;
            for (LONG x = r.left; x < r.right; ++x)
                n += At(x, y) == c;
            if (n)
                out.push_back(n);
        }
        return out;
    }
};

// Whether the points are symmetric left to right about the middle of their own extent, so the
// glyph need not be centred in its button. With x running from 3 to 9, a point at 4 needs a
// partner at 3 + 9 - 4 = 8 in the same row.
bool Mirrored(const std::vector<POINT>& points)
{
    // A glyph that was not drawn must not pass as symmetric; this also protects points[0] below.
    if (points.empty())
        return false;
    LONG lo = points[0].x, hi = points[0].x;
    std::set<std::pair<LONG, LONG>> all;
    for (POINT p : points) {
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
        all.insert({p.x, p.y});
    }
    for (POINT p : points)
        if (!all.count({lo + hi - p.x, p.y}))
            return false;
    return true;
}

// A window's rectangle in the window coordinates of `top`.
RECT Within(HWND top, HWND hwnd)
{
    // Both rectangles come in screen coordinates. Taking off the outer window's corner gives
    // positions that index straight into a Shot of that window, frame included.
    RECT outer, r;
    GetWindowRect(top, &outer);
    GetWindowRect(hwnd, &r);
    OffsetRect(&r, -outer.left, -outer.top);
    return r;
}

// Shared steps of the tests: build a dialog, photograph a window into a Shot, and find a caption
// button by hit testing. Dialogs made through Dialog() are destroyed here after the test.
class ClassicLookTest : public UserTest {
protected:
    void TearDown() override
    {
        // A failed creation leaves a null handle in the list, and a test may have closed its
        // dialog already, so each handle is checked first. This runs before the base class tears
        // down.
        for (HWND d : dialogs_)
            if (IsWindow(d))
                DestroyWindow(d);
        UserTest::TearDown();
    }

    HWND Dialog(const DialogTemplate& t)
    {
        // There is no dialog procedure, so the focus and default button behaviour seen in the
        // tests is the dialog manager's own.
        HWND d = CreateDialogIndirectParamA(nullptr, t.get(), nullptr, nullptr, 0);
        EXPECT_NE(d, nullptr);
        dialogs_.push_back(d);
        // Messages queued during creation are handled before the test looks at focus, styles or
        // pixels.
        PlatPumpMessages();
        return d;
    }

    // The window as the PNG file shows it.
    Shot Take(HWND hwnd, const char* name)
    {
        // Frame and children are invalidated along with the client area and painted at once, so
        // the picture shows changes made just before, such as a disabled scroll bar.
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PlatPumpMessages();
        Shot shot;
        std::string path = temp_.File(name);
        EXPECT_TRUE(PlatSaveWindowPng(hwnd, path.c_str()));
        KeepWindowShot(hwnd, name);
        png_image image{};
        // libpng's simplified reader wants the structure zeroed and the version set before the
        // first call.
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) {
            ADD_FAILURE() << "cannot read " << path;
            return shot;
        }
        // The format has to be chosen before PNG_IMAGE_SIZE, which computes the buffer size from
        // it; four channels is what At() expects.
        image.format = PNG_FORMAT_RGBA;
        shot.rgba.resize(PNG_IMAGE_SIZE(image));
        // A row stride of 0 means tightly packed rows, matching the index in At(). The size is
        // stored only after a successful read, so a failed one leaves a 0 by 0 picture and the
        // colour checks fail.
        if (png_image_finish_read(&image, nullptr, shot.rgba.data(), 0, nullptr)) {
            shot.width = static_cast<int>(image.width);
            shot.height = static_cast<int>(image.height);
        }
        return shot;
    }

    // The rectangle (window coordinates) of the non-client part `hit`.
    static RECT HitRect(HWND hwnd, LRESULT hit)
    {
        RECT w;
        GetWindowRect(hwnd, &w);
        // The rectangle starts inside out. If no point answers with `hit`, left stays greater than
        // right, and loops over it in Shot visit nothing.
        RECT out{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        // Every pixel of the window is asked in screen coordinates, as WM_NCHITTEST expects, and
        // the answers are gathered in window coordinates. The 1 added below makes right and bottom
        // exclusive: hits from x 200 to 215 give left 200 and right 216.
        for (LONG y = w.top; y < w.bottom; ++y)
            for (LONG x = w.left; x < w.right; ++x)
                if (DefWindowProcA(hwnd, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == hit) {
                    out.left = std::min(out.left, x - w.left);
                    out.top = std::min(out.top, y - w.top);
                    out.right = std::max(out.right, x - w.left + 1);
                    out.bottom = std::max(out.bottom, y - w.top + 1);
                }
        return out;
    }

    TempFolder temp_{"zkclassic"};
    // Filled by Dialog() alone; windows made with Top() are not listed here.
    std::vector<HWND> dialogs_;
};

// These colours are read once at start-up, so the tests expect the system colours to stay the same
// while they run.
const COLORREF kFace = GetSysColor(COLOR_BTNFACE);
const COLORREF kShadow = GetSysColor(COLOR_BTNSHADOW);
const COLORREF kDark = GetSysColor(COLOR_3DDKSHADOW);
const COLORREF kLight = GetSysColor(COLOR_3DLIGHT);
const COLORREF kHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
const COLORREF kText = GetSysColor(COLOR_BTNTEXT);

TEST_F(ClassicLookTest, BorderedControlsInADialogHaveTheSunkenClientEdge)
{
    DialogTemplate t(200, 120, "Edges");
    t.Item(WC_EDITA, "text", 10, ES_AUTOHSCROLL | WS_BORDER, 10, 10, 80, 12)
        .Item(WC_LISTBOXA, "", 11, LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER, 10, 30, 80, 40)
        .Item(PROGRESS_CLASSA, "", 12, WS_BORDER, 10, 80, 80, 8)
        .Item(WC_EDITA, "flat", 13, ES_AUTOHSCROLL, 100, 10, 80, 12);
    HWND d = Dialog(t);
    Shot shot = Take(d, "edges.png");
    // The three bordered controls must have traded WS_BORDER for WS_EX_CLIENTEDGE. The edge is two
    // pixels deep: shadow then dark at the upper left, highlight then light at the lower right,
    // counted from the outside in.
    for (int id : {10, 11, 12}) {
        HWND c = GetDlgItem(d, id);
        EXPECT_FALSE(GetWindowLongA(c, GWL_STYLE) & WS_BORDER) << id;
        EXPECT_TRUE(GetWindowLongA(c, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) << id;
        RECT r = Within(d, c);
        EXPECT_EQ(shot.At(r.left, r.top), kShadow) << id;
        EXPECT_EQ(shot.At(r.left + 1, r.top + 1), kDark) << id;
        EXPECT_EQ(shot.At(r.right - 1, r.bottom - 1), kHighlight) << id;
        EXPECT_EQ(shot.At(r.right - 2, r.bottom - 2), kLight) << id;
    }
    // The edit without WS_BORDER is the counter-example: the edge comes from the border style, not
    // from being an edit in a dialog.
    EXPECT_FALSE(GetWindowLongA(GetDlgItem(d, 13), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);

    // Controls made in code for a dialog get it too.
    HWND code = PlatCreateDialogControl(d, WC_EDITA, "", WS_BORDER, 14, 100, 30, 80, 12);
    ASSERT_NE(code, nullptr);
    EXPECT_FALSE(GetWindowLongA(code, GWL_STYLE) & WS_BORDER);
    EXPECT_TRUE(GetWindowLongA(code, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
}

// The check box of a button control: 13 pixels, centred on its height.
RECT CheckBox(HWND d, HWND c)
{
    // For a control 20 pixels high the box starts (20 - 13) / 2 = 3 rows down. The radio button
    // test uses the same square for its ring.
    RECT r = Within(d, c);
    LONG top = r.top + (r.bottom - r.top - 13) / 2;
    return RECT{r.left, top, r.left + 13, top + 13};
}

TEST_F(ClassicLookTest, AnIndeterminateCheckIsAGreyMarkOnTheFace)
{
    DialogTemplate t(120, 50, "Checks");
    t.Item(WC_BUTTONA, "Checked", 10, BS_AUTO3STATE, 10, 10, 80, 10)
        .Item(WC_BUTTONA, "Mixed", 11, BS_AUTO3STATE, 10, 26, 80, 10);
    HWND d = Dialog(t);
    CheckDlgButton(d, 10, BST_CHECKED);
    CheckDlgButton(d, 11, BST_INDETERMINATE);
    Shot shot = Take(d, "checks.png");
    auto well = [&](int id) {
        RECT box = CheckBox(d, GetDlgItem(d, id));
        // Cutting two pixels from each side removes the sunken edge and leaves the 9 by 9 inside,
        // so the edge's colours do not enter the set.
        InflateRect(&box, -2, -2);
        return shot.Colours(box);
    };
    // The sets must match exactly, so a missing mark or one stray blended colour fails. A checked
    // box is a text-coloured mark on the window colour; the mixed one is shadow on face.
    EXPECT_EQ(well(10), (std::set<COLORREF>{GetSysColor(COLOR_WINDOW), kText}));
    EXPECT_EQ(well(11), (std::set<COLORREF>{kFace, kShadow}));
}

TEST_F(ClassicLookTest, ARadioButtonHasTheSunkenRing)
{
    DialogTemplate t(120, 40, "Radios");
    t.Item(WC_BUTTONA, "One", 10, BS_AUTORADIOBUTTON, 10, 10, 80, 10);
    HWND d = Dialog(t);
    Shot shot = Take(d, "radio.png");
    RECT box = CheckBox(d, GetDlgItem(d, 10));
    // Across the middle row and down the middle column: dark rings on the
    // upper-left half, light ones on the lower-right half.
    auto ring = [&](POINT from, POINT step) {
        std::vector<COLORREF> out;
        // The walk skips face pixels outside the circle and keeps the first two others. It ends
        // even if it leaves the picture, since CLR_INVALID is not the face colour, so both entries
        // exist for the callers.
        for (POINT p = from; out.size() < 2; p.x += step.x, p.y += step.y)
            if (shot.At(p.x, p.y) != kFace)
                out.push_back(shot.At(p.x, p.y));
        return out;
    };
    // The middle of 13 pixels numbered 0 to 12.
    const LONG mid = 6;
    EXPECT_EQ(ring({box.left, box.top + mid}, {1, 0}), (std::vector<COLORREF>{kShadow, kDark}));
    EXPECT_EQ(ring({box.left + mid, box.top}, {0, 1}), (std::vector<COLORREF>{kShadow, kDark}));
    EXPECT_EQ(ring({box.right - 1, box.top + mid}, {-1, 0})[0], kHighlight);
    EXPECT_EQ(ring({box.left + mid, box.bottom - 1}, {0, -1})[0], kHighlight);
}

TEST_F(ClassicLookTest, ScrollBarsHaveACheckerTrackAndArrowsWithAnApex)
{
    HWND top = Top(0, 0, 60, 140);
    HWND bar = CreateWindowExA(0, WC_SCROLLBARA, "", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 17, 120, top, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    // With position 0 the thumb sits at the top end, which leaves the track lower down free for
    // the pixel checks.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 20, 0, 0};
    SetScrollInfo(bar, SB_CTL, &si, TRUE);
    Shot shot = Take(top, "scrollbar.png");
    // The track below the thumb: face and highlight alternate both ways.
    const int y = 90;
    // The set accepts either phase of the pattern. The next two checks make it a checker: the
    // pixel below differs and the diagonal one is equal, which neither plain stripes nor a flat
    // fill would satisfy.
    EXPECT_EQ((std::set<COLORREF>{shot.At(8, y), shot.At(9, y)}), (std::set<COLORREF>{kFace, kHighlight}));
    EXPECT_NE(shot.At(8, y), shot.At(8, y + 1));
    EXPECT_EQ(shot.At(8, y), shot.At(9, y + 1));
    // The up arrow: rows of 1, 3, 5 and 7 pixels.
    RECT up{2, 2, 15, 15};
    // The rectangle leaves out two pixels on each side of the 17-pixel button. Without that margin
    // the button's own edge could be counted, above all when shadow pixels are counted below.
    EXPECT_EQ(shot.Rows(up, kText), (std::vector<int>{1, 3, 5, 7}));

    // Disabled: grey arrows embossed in white.
    EnableScrollBar(bar, SB_CTL, ESB_DISABLE_BOTH);
    Shot off = Take(top, "scrollbar-off.png");
    EXPECT_TRUE(off.Points(up, kText).empty());
    EXPECT_EQ(off.Rows(up, kShadow), (std::vector<int>{1, 3, 5, 7}));
    std::vector<POINT> shade = off.Points(up, kShadow);
    POINT last = shade.back(); // the right end of the widest row
    // Points are relative to the rectangle, so its corner is added back. A last point of (9, 7) is
    // checked at (2 + 9 + 1, 2 + 7 + 1) = (12, 10), one pixel down and right, where the white copy
    // shows from under the grey one.
    EXPECT_EQ(off.At(up.left + last.x + 1, up.top + last.y + 1), kHighlight);
}

TEST_F(ClassicLookTest, UpDownArrowsHaveAnApex)
{
    HWND top = Top(0, 0, 60, 60);
    HWND spin = CreateWindowExA(0, UPDOWN_CLASSA, "", WS_CHILD | WS_VISIBLE, 0, 0, 16, 24, top, nullptr, nullptr,
                                nullptr);
    ASSERT_NE(spin, nullptr);
    SendMessageA(spin, UDM_SETRANGE32, 0, 10);
    SendMessageA(spin, UDM_SETPOS32, 0, 5);
    Shot shot = Take(top, "updown.png");
    // Each button takes 12 of the 24 rows. Rows are listed from the top, so the order of the
    // counts tells an upward arrow from a downward one.
    EXPECT_EQ(shot.Rows(RECT{0, 0, 16, 12}, kText), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(shot.Rows(RECT{0, 12, 16, 24}, kText), (std::vector<int>{5, 3, 1}));
}

TEST_F(ClassicLookTest, CaptionGlyphsAndTheMaximisedFrame)
{
    HWND w = Top(10, 10, 220, 120, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    RECT close = HitRect(w, HTCLOSE), max = HitRect(w, HTMAXBUTTON);
    // Stops here if the window has no close box, since the rectangle would be inside out.
    ASSERT_LT(close.left, close.right);
    Shot normal = Take(w, "caption.png");
    // The close box's X: two strokes, mirror images of each other.
    std::vector<POINT> x = normal.Points(close, kText);
    // Symmetry alone would accept a single pixel, so a minimum size is asked for as well.
    EXPECT_GE(x.size(), 20u);
    EXPECT_TRUE(Mirrored(x));
    // Taken before maximising, because the size of this glyph is compared with the restore glyph's
    // later.
    std::vector<POINT> maxGlyph = normal.Points(max, kText);

    // Maximised: the frame goes off the screen, the restore glyph shows.
    ShowWindow(w, SW_MAXIMIZE);
    PlatPumpMessages();
    RECT r;
    GetWindowRect(w, &r);
    LONG width, height;
    PlatGetDisplaySize(&width, &height);
    // The window overhangs the display by its 4-pixel frame on every side. The client area then
    // starts at x = -4 + 4 = 0, with just the caption above it.
    EXPECT_EQ(r.left, -4);
    EXPECT_EQ(r.top, -4);
    EXPECT_EQ(r.right, width + 4);
    EXPECT_EQ(r.bottom, height + 4);
    POINT corner{0, 0};
    ClientToScreen(w, &corner);
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, GetSystemMetrics(SM_CYCAPTION));
    Shot maximised = Take(w, "caption-max.png");
    // The button has moved with the wider window, so its rectangle is looked up again.
    RECT restore = HitRect(w, HTMAXBUTTON);
    std::vector<POINT> restoreGlyph = maximised.Points(restore, kText);
    EXPECT_FALSE(restoreGlyph.empty());
    EXPECT_NE(restoreGlyph.size(), maxGlyph.size()) << "restore is not the maximize glyph";
    ShowWindow(w, SW_RESTORE);
    GetWindowRect(w, &r);
    // Restoring brings back the rectangle from creation: left 10, and right 10 + 220 = 230.
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 230);

    // The small caption's close box too.
    HWND tool = Top(10, 200, 120, 60, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, kTestClass,
                    WS_EX_TOOLWINDOW);
    // If no close box is found, the list of points stays empty and both checks below fail.
    RECT small = HitRect(tool, HTCLOSE);
    Shot toolShot = Take(tool, "toolcaption.png");
    std::vector<POINT> smallX = toolShot.Points(small, kText);
    EXPECT_GE(smallX.size(), 12u);
    EXPECT_TRUE(Mirrored(smallX));
}

TEST_F(ClassicLookTest, AListBoxShowsWholeRowsUnlessToldOtherwise)
{
    DialogTemplate t(200, 120, "Rows");
    t.Item(WC_LISTBOXA, "", 10, WS_VSCROLL | WS_BORDER, 10, 10, 80, 53)
        .Item(WC_LISTBOXA, "", 11, LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER, 100, 10, 80, 53);
    HWND d = Dialog(t);
    HWND whole = GetDlgItem(d, 10), partial = GetDlgItem(d, 11);
    int row = static_cast<int>(SendMessageA(whole, LB_GETITEMHEIGHT, 0, 0));
    // The row height divides below, so zero has to stop the test.
    ASSERT_GT(row, 0);
    RECT a, b;
    GetClientRect(whole, &a);
    GetClientRect(partial, &b);
    EXPECT_EQ(a.bottom % row, 0) << a.bottom;
    // Both lists have the same template height, so fitting may cost less than one row. If the
    // partial list is 80 high with rows of 13, the whole one is 78, above 80 - 13 = 67.
    EXPECT_GT(a.bottom, b.bottom - row);
    // If the height happened to be a multiple of the row, the checks on the first list would prove
    // nothing about fitting.
    EXPECT_NE(b.bottom % row, 0) << "the template's height was chosen so";
    // A later size is fitted too.
    SetWindowPos(whole, nullptr, 0, 0, 100, 5 * row + 4 + row / 2, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(whole, &a);
    // The 4 in the new height is the client edge, two pixels at top and bottom; the extra half row
    // must be trimmed. With rows of 13 the height asked for is 65 + 4 + 6 = 75, and the client
    // area ends at 65.
    EXPECT_EQ(a.bottom, 5 * row);
}

TEST_F(ClassicLookTest, APushButtonGivenTheFocusAsTheDialogOpensShowsTheDefaultFrame)
{
    DialogTemplate t(200, 60, "Question");
    t.Item(WC_BUTTONA, "Yes", IDYES, BS_PUSHBUTTON | WS_TABSTOP, 10, 30, 50, 14)
        .Item(WC_BUTTONA, "No", IDNO, BS_PUSHBUTTON | WS_TABSTOP, 70, 30, 50, 14)
        .Item(WC_EDITA, "", 10, WS_BORDER | WS_TABSTOP, 10, 10, 100, 12);
    HWND d = Dialog(t);
    HWND yes = GetDlgItem(d, IDYES), no = GetDlgItem(d, IDNO);
    // Yes is the first tab stop in the template, so it receives the focus as the dialog opens. The
    // template made it a plain push button; the default type read next was put there by the focus.
    ASSERT_EQ(GetFocus(), yes);
    EXPECT_EQ(GetWindowLongA(yes, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    Shot shot = Take(d, "default.png");
    RECT r = Within(d, yes);
    EXPECT_EQ(shot.At(r.left, r.top), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(shot.At(r.right - 1, r.bottom - 1), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(shot.At(r.left + 2, r.top + 2), kHighlight) << "the raised face inside the frame";

    // Tab moves the frame with the focus, and off push buttons it goes.
    SendMessageA(d, WM_NEXTDLGCTL, 0, 0);
    EXPECT_EQ(GetFocus(), no);
    EXPECT_EQ(GetWindowLongA(no, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLongA(yes, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    // The template names no default button, so when the focus reaches the edit neither button
    // keeps the frame.
    SendMessageA(d, WM_NEXTDLGCTL, 0, 0);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 10));
    EXPECT_EQ(GetWindowLongA(no, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
}

TEST_F(ClassicLookTest, TheDefaultButtonTakesTheFrameBackWhenTheFocusLeavesAPushButton)
{
    DialogTemplate t(200, 60, "Prompt");
    t.Item(WC_BUTTONA, "More", 20, BS_PUSHBUTTON | WS_TABSTOP, 10, 30, 50, 14)
        .Item(WC_EDITA, "", 10, WS_BORDER | WS_TABSTOP, 10, 10, 100, 12)
        .Item(WC_BUTTONA, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 70, 30, 50, 14);
    HWND d = Dialog(t);
    HWND more = GetDlgItem(d, 20), ok = GetDlgItem(d, IDOK);
    // OK is the default in the template, but More comes first and takes the focus, and the frame
    // with it.
    EXPECT_EQ(GetWindowLongA(more, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLongA(ok, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    // The dialog still reports OK as its default: moving the frame changes the button styles, not
    // the stored id. That id tells which button gets the frame back.
    EXPECT_EQ(LOWORD(SendMessageA(d, DM_GETDEFID, 0, 0)), IDOK);
    SendMessageA(d, WM_NEXTDLGCTL, 0, 0); // to the edit
    EXPECT_EQ(GetWindowLongA(more, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    EXPECT_EQ(GetWindowLongA(ok, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
}

TEST_F(ClassicLookTest, WithoutFullRowSelectTheListViewHighlightsTheLabelOnly)
{
    HWND top = Top(0, 0, 260, 100);
    HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0,
                                250, 90, top, nullptr, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 160;
    col.pszText = const_cast<LPSTR>("Name");
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&col));
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<LPSTR>("ab");
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    LVITEMA state{};
    // The mask names the state bits to change; bits outside it keep their value.
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    // A selection in a list without the focus is drawn in another colour, so the focus is set
    // before the picture is taken.
    SetFocus(list);
    // LVM_GETITEMRECT reads the wanted part from `left` and then overwrites the structure with the
    // rectangle.
    RECT label{LVIR_LABEL};
    ASSERT_TRUE(SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&label)));
    Shot shot = Take(top, "listview.png");
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    // Halfway down the row, clear of its top and bottom edges.
    LONG y = (label.top + label.bottom) / 2;
    EXPECT_EQ(shot.At(label.left + 1, y), highlight);
    // "ab" and its margins, not the rest of the column.
    EXPECT_NE(shot.At(label.left + 60, y), highlight);
    // Still inside the 160-pixel column, so a highlight filling the whole cell would be caught
    // here.
    EXPECT_NE(shot.At(150, y), highlight);
}

} // namespace
#endif
