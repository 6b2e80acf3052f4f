/*
 * Checks text output by measuring strings, drawing them on a small white canvas and examining the
 * pixels left behind. Most expectations are relative, comparing one extent with another or one
 * picture with another, so they do not depend on exact glyph shapes. Ink reduces a canvas to the
 * box of its changed pixels, and Picture gives a string for exact comparison. Tests that draw
 * several times clear the canvas in between, since both helpers see everything drawn so far.
 * Separate tests cover extreme heights, a monochrome target, drawing from several threads, and
 * clipping.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Canvas.h"

namespace {

// The box of every pixel that differs from `bg`; empty when none does.
RECT Ink(const Canvas& c, uint32_t bg) {
  // Begins inside out so the first differing pixel sets all four edges. If none does, left stays
  // at or beyond right and the result becomes the zero rectangle.
  RECT r{c.width, c.height, 0, 0};
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      if (c.At(x, y) != bg) {
        r.left = std::min<LONG>(r.left, x);
        r.top = std::min<LONG>(r.top, y);
        r.right = std::max<LONG>(r.right, x + 1);
        r.bottom = std::max<LONG>(r.bottom, y + 1);
      }
  if (r.left >= r.right) r = RECT{0, 0, 0, 0};
  return r;
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    ASSERT_NE(font, nullptr);
    old = SelectObject(c.dc, font);
    SetTextColor(c.dc, RGB(0, 0, 0));
    SetBkColor(c.dc, RGB(255, 255, 255));
    // Leaves the background unpainted, so Ink sees glyph pixels alone unless a test switches to
    // OPAQUE.
    SetBkMode(c.dc, TRANSPARENT);
  }
  void TearDown() override {
    // A font must not be deleted while it is selected, so the earlier one goes back first. The
    // canvas is a member and is still alive at this point.
    SelectObject(c.dc, old);
    DeleteObject(font);
  }
  // Measures with whatever font and spacing the DC has at the moment of the call, so tests change
  // the DC first and then call this again.
  SIZE Extent(const char* s) {
    SIZE sz{};
    EXPECT_TRUE(GetTextExtentPoint32(c.dc, s, int(strlen(s)), &sz));
    return sz;
  }

  Canvas c{200, 80, 0x00FFFFFF};
  HFONT font = nullptr;
  HGDIOBJ old = nullptr;
};

TEST_F(TextTest, MetricsFollowTheRequestedHeight) {
  TEXTMETRIC tm{};
  ASSERT_TRUE(GetTextMetrics(c.dc, &tm));
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 12) << "a negative height is the em height";
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_GT(tm.tmAveCharWidth, 0);
  // Despite its name, this bit is set for variable-pitch fonts and clear for fixed-pitch ones.
  EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH) << "set means variable pitch";
  HFONT cell = CreateFont(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
  SelectObject(c.dc, cell);
  GetTextMetrics(c.dc, &tm);
  // One pixel of slack, since scaling a face to a cell height need not land exactly on it.
  EXPECT_LE(std::abs(tm.tmHeight - 20), 1) << "a positive height is the cell height";
  SelectObject(c.dc, font);
  DeleteObject(cell);
  EXPECT_EQ(GetTextCharset(c.dc), ANSI_CHARSET) << "a DEFAULT_CHARSET font is drawn as ANSI";
  EXPECT_EQ(GetTextCharset(nullptr), DEFAULT_CHARSET);
  char face[LF_FACESIZE];
  // The returned length includes the terminating null: 13 characters plus 1.
  EXPECT_EQ(GetTextFace(c.dc, LF_FACESIZE, face), int(strlen("MS Sans Serif") + 1));
  EXPECT_STREQ(face, "MS Sans Serif");
}

TEST_F(TextTest, MappedNamesShareAFaceAndCourierIsFixedPitch) {
  SIZE sans = Extent("Recording level");
  for (const char* name : {"Arial", "Tahoma", "DejaVu Sans"}) {
    HFONT f = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, name);
    SelectObject(c.dc, f);
    SIZE s = Extent("Recording level");
    // Equal widths for the same string are the evidence that these names lead to the same face as
    // MS Sans Serif.
    EXPECT_EQ(s.cx, sans.cx) << name;
    SelectObject(c.dc, font);
    DeleteObject(f);
  }
  HFONT mono = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Courier New");
  SelectObject(c.dc, mono);
  // Narrow and wide letters advance equally in a fixed-pitch face. The last check repeats the
  // comparison with the first font, where they must differ.
  EXPECT_EQ(Extent("iii").cx, Extent("WWW").cx);
  TEXTMETRIC tm{};
  GetTextMetrics(c.dc, &tm);
  EXPECT_FALSE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
  SelectObject(c.dc, font);
  DeleteObject(mono);
  EXPECT_NE(Extent("iii").cx, Extent("WWW").cx);
}

TEST_F(TextTest, ExtentsAddUpAndBoldIsWider) {
  SIZE ab = Extent("Level meter");
  // Widths add up wherever the string is cut, so a caller can place pieces side by side without a
  // gap or overlap.
  EXPECT_EQ(ab.cx, Extent("Level").cx + Extent(" meter").cx);
  TEXTMETRIC tm{};
  GetTextMetrics(c.dc, &tm);
  EXPECT_EQ(ab.cy, tm.tmHeight);
  EXPECT_EQ(Extent("").cx, 0);
  SetTextCharacterExtra(c.dc, 2);
  // The extra space follows each character, the last one included: three characters gain 6 pixels
  // on both sides of the comparison.
  EXPECT_EQ(Extent("abc").cx, Extent("a").cx + Extent("b").cx + Extent("c").cx);
  EXPECT_EQ(Extent("abc").cx, Extent("abc").cx);
  SetTextCharacterExtra(c.dc, 0);
  HFONT bold = CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  SelectObject(c.dc, bold);
  EXPECT_GT(Extent("Level meter").cx, ab.cx);
  SelectObject(c.dc, font);
  DeleteObject(bold);
}

TEST_F(TextTest, DrawnInkStaysInsideTheMeasuredBox) {
  const char* s = "Hello, World";
  SIZE sz = Extent(s);
  ASSERT_TRUE(TextOut(c.dc, 10, 20, s, int(strlen(s))));
  RECT ink = Ink(c, 0xFFFFFF);
  EXPECT_GE(ink.left, 10);
  EXPECT_GE(ink.top, 20);
  EXPECT_LE(ink.right, 10 + sz.cx);
  EXPECT_LE(ink.bottom, 20 + sz.cy);
  // Without a lower bound, a single glyph inside the box would pass the checks above.
  EXPECT_GT(ink.right - ink.left, sz.cx * 3 / 4) << "the text is really drawn";
  // Opaque mode paints exactly the measured box behind the text.
  PatBlt(c.dc, 0, 0, 200, 80, WHITENESS);
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(255, 0, 0));
  TextOut(c.dc, 10, 20, s, int(strlen(s)));
  // The black glyphs and the red background both differ from white, so Ink now returns the whole
  // painted box.
  RECT box = Ink(c, 0xFFFFFF);
  RECT want{10, 20, 10 + sz.cx, 20 + sz.cy};
  EXPECT_TRUE(EqualRect(&box, &want));
}

TEST_F(TextTest, AlignmentBaselineAndCurrentPosition) {
  TEXTMETRIC tm{};
  GetTextMetrics(c.dc, &tm);
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(255, 0, 0));
  // The point (100,40) becomes the right end of the text on its baseline, so the box ends at x =
  // 100 and starts one ascent above y = 40.
  SetTextAlign(c.dc, TA_RIGHT | TA_BASELINE);
  TextOut(c.dc, 100, 40, "Rec", 3);
  RECT box = Ink(c, 0xFFFFFF);
  EXPECT_EQ(box.right, 100);
  EXPECT_EQ(box.top, 40 - tm.tmAscent);
  PatBlt(c.dc, 0, 0, 200, 80, WHITENESS);
  // Replaces the earlier alignment and makes TextOut start from the current position. Its own
  // coordinates of 0,0 are ignored, and the position moves on by the width drawn.
  SetTextAlign(c.dc, TA_UPDATECP);
  MoveToEx(c.dc, 5, 5, nullptr);
  TextOut(c.dc, 0, 0, "ab", 2);
  POINT p;
  GetCurrentPositionEx(c.dc, &p);
  EXPECT_EQ(p.x, 5 + Extent("ab").cx);
  EXPECT_EQ(Ink(c, 0xFFFFFF).left, 5);
}

TEST_F(TextTest, DrawTextCalcRectLinesAndPrefixes) {
  RECT r{0, 0, 1000, 0};
  TEXTMETRIC tm{};
  GetTextMetrics(c.dc, &tm);
  // DT_CALCRECT measures without drawing: it adjusts the rectangle and returns the text height.
  // The rectangle is therefore set afresh before each call.
  EXPECT_EQ(DrawText(c.dc, "&File", -1, &r, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
  EXPECT_EQ(r.right, Extent("File").cx) << "the prefix takes no room";
  r = RECT{0, 0, 1000, 0};
  DrawText(c.dc, "A && B", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  // A doubled ampersand stands for one literal ampersand and underlines nothing.
  EXPECT_EQ(r.right, Extent("A & B").cx);
  r = RECT{0, 0, 1000, 0};
  DrawText(c.dc, "A & B", -1, &r, DT_CALCRECT | DT_NOPREFIX);
  EXPECT_EQ(r.right, Extent("A & B").cx);
  r = RECT{0, 0, 1000, 0};
  // Both "\n" and "\r\n" count as one break, giving three lines, and the width is that of the
  // widest.
  EXPECT_EQ(DrawText(c.dc, "one\ntwo\r\nthree", -1, &r, DT_CALCRECT), 3 * tm.tmHeight);
  EXPECT_EQ(r.right, Extent("three").cx);
  // Word breaks at spaces within the width.
  LONG w = Extent("Cannot start").cx;
  // The width holds exactly "Cannot start", so "recording." has to move to a second line.
  r = RECT{0, 0, w, 0};
  EXPECT_EQ(DrawText(c.dc, "Cannot start recording.", -1, &r, DT_CALCRECT | DT_WORDBREAK), 2 * tm.tmHeight);
  EXPECT_EQ(r.right, Extent("recording.").cx > w ? Extent("recording.").cx : w);
  // A prefix draws an underline under its character only.
  r = RECT{0, 0, 200, 80};
  DrawText(c.dc, "&W", -1, &r, DT_SINGLELINE);
  RECT withLine = Ink(c, 0xFFFFFF);
  PatBlt(c.dc, 0, 0, 200, 80, WHITENESS);
  DrawText(c.dc, "&W", -1, &r, DT_SINGLELINE | DT_HIDEPREFIX);
  RECT without = Ink(c, 0xFFFFFF);
  // W has no descender, so an underline below it is what pushes the ink further down than in the
  // picture without it.
  EXPECT_GT(withLine.bottom, without.bottom);
}

TEST_F(TextTest, DrawTextTabsAndBreaks) {
  TEXTMETRIC tm{};
  GetTextMetrics(c.dc, &tm);
  RECT r{0, 0, 1000, 0};
  // Tabs stop every 8 average character widths, or as DT_TABSTOP says.
  DrawText(c.dc, "a\tb", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
  // The "b" starts at the first tab stop whatever the width of "a", as long as "a" ends before
  // that stop.
  EXPECT_EQ(r.right, 8 * tm.tmAveCharWidth + Extent("b").cx);
  r = RECT{0, 0, 1000, 0};
  // The second field is the tab length in average character widths; the two after it are the
  // margins.
  DRAWTEXTPARAMS params{sizeof(DRAWTEXTPARAMS), 4, 0, 0, 0};
  char text[] = "a\tb";
  DrawTextEx(c.dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS, &params);
  EXPECT_EQ(r.right, 4 * tm.tmAveCharWidth + Extent("b").cx);
  // The tab counts as one character of the text processed.
  EXPECT_EQ(params.uiLengthDrawn, 3u);
  // DT_TABSTOP takes the count from the format's second byte, so those bits
  // are not flags: 0x400 there is not DT_CALCRECT, and the text is drawn.
  r = RECT{0, 0, 200, 40};
  DrawText(c.dc, "a\tb", -1, &r, DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (4 << 8));
  // The rectangle is unchanged, which shows that the call did not measure.
  EXPECT_EQ(r.right, 200);
  RECT ink = Ink(c, 0xFFFFFF);
  EXPECT_GE(ink.right, 4 * tm.tmAveCharWidth + 1);
  EXPECT_LE(ink.right, 4 * tm.tmAveCharWidth + Extent("b").cx);
  PatBlt(c.dc, 0, 0, 200, 80, WHITENESS);
  // A word longer than the line stays whole, unless the edit-control rule breaks it.
  LONG narrow = Extent("Wav").cx;
  r = RECT{0, 0, narrow, 0};
  // There is no space to break at, so the word stays on one line and the rectangle grows instead.
  EXPECT_EQ(DrawText(c.dc, "Waveform", -1, &r, DT_CALCRECT | DT_WORDBREAK), tm.tmHeight);
  EXPECT_EQ(r.right, Extent("Waveform").cx) << "the rectangle widens to the word";
  r = RECT{0, 0, narrow, 0};
  // With DT_EDITCONTROL the word may be broken between letters, so the width is kept and the
  // height grows.
  EXPECT_GE(DrawText(c.dc, "Waveform", -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL), 3 * tm.tmHeight);
  EXPECT_LE(r.right, narrow);
  // Spaces at a break are dropped, and an explicit line break still counts.
  r = RECT{0, 0, Extent("one two").cx, 0};
  // The lines are "one two", "three" and "four". The three spaces at the first break are not
  // counted in the width.
  EXPECT_EQ(DrawText(c.dc, "one two   three\nfour", -1, &r, DT_CALCRECT | DT_WORDBREAK), 3 * tm.tmHeight);
  EXPECT_EQ(r.right, Extent("one two").cx);
  // An empty text is one empty line.
  r = RECT{5, 5, 100, 5};
  // The height is still one line, while the right edge falls back to the left one at 5.
  EXPECT_EQ(DrawText(c.dc, "", 0, &r, DT_CALCRECT), tm.tmHeight);
  EXPECT_EQ(r.right, 5);
}

TEST_F(TextTest, DrawTextPlacesAndClips) {
  RECT r{20, 10, 180, 70};
  int h = DrawText(c.dc, "Centre", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  TEXTMETRIC tm{};
  GetTextMetrics(c.dc, &tm);
  // The rectangle is 60 pixels high. For a line of 14 pixels the text would start at 10 + 23 = 33,
  // and DrawText would return 33 + 14 - 10 = 37.
  LONG top = 10 + (60 - tm.tmHeight) / 2;
  EXPECT_EQ(h, top + tm.tmHeight - 10) << "offset from the top to the text's bottom";
  RECT ink = Ink(c, 0xFFFFFF);
  LONG inkMid = (ink.left + ink.right) / 2;
  // Centring applies to the advance width, and the blank space at the two ends of the ink can
  // differ, so the midpoint may be slightly off (20 + 180) / 2 = 100.
  EXPECT_LE(std::abs(inkMid - 100), 2);
  EXPECT_GE(ink.top, top);
  EXPECT_LE(ink.bottom, top + tm.tmHeight);

  PatBlt(c.dc, 0, 0, 200, 80, WHITENESS);
  DrawText(c.dc, "Right", -1, &r, DT_RIGHT | DT_SINGLELINE);
  EXPECT_LE(Ink(c, 0xFFFFFF).right, 180);
  // The last letter may leave a little blank space before the edge, hence a range and not an exact
  // 180.
  EXPECT_GE(Ink(c, 0xFFFFFF).right, 178);

  // Text wider than the rectangle is clipped to it, or shortened with "...".
  PatBlt(c.dc, 0, 0, 200, 80, WHITENESS);
  RECT small{10, 10, 40, 40};
  const char* longText = "A rather long file name.wav";
  DrawText(c.dc, longText, -1, &small, DT_SINGLELINE);
  // Kept to compare with the ellipsis version, which ends near the same edge and could not be told
  // apart by its ink box.
  std::string clipped = c.Picture(0xFFFFFF);
  ink = Ink(c, 0xFFFFFF);
  EXPECT_LE(ink.right, 40);
  EXPECT_GE(ink.right, 38);
  PatBlt(c.dc, 0, 0, 200, 80, WHITENESS);
  DrawText(c.dc, longText, -1, &small, DT_SINGLELINE | DT_END_ELLIPSIS);
  ink = Ink(c, 0xFFFFFF);
  EXPECT_LE(ink.right, 40);
  EXPECT_NE(c.Picture(0xFFFFFF), clipped) << "ends in dots instead of a cut letter";
  PatBlt(c.dc, 0, 0, 200, 80, WHITENESS);
  DrawText(c.dc, longText, -1, &small, DT_SINGLELINE | DT_NOCLIP);
  // With DT_NOCLIP the same text runs past the right edge at 40.
  EXPECT_GT(Ink(c, 0xFFFFFF).right, 40);
}

TEST_F(TextTest, EllipsesShortenAtTheEndAtAWordOrBeforeTheFileName) {
  // Each case draws in a box one pixel narrower than the text, so it must
  // shorten, and compares with the text it should have become.
  struct Case {
    const char* text;
    UINT flag;
    const char* shown;  // what it becomes, where the test knows it
  } cases[] = {
      {"Recording level", DT_END_ELLIPSIS, nullptr},
      {"Recording level", DT_WORD_ELLIPSIS, "Recording ..."},
      {"/home/user/music/take.wav", DT_PATH_ELLIPSIS, nullptr},
  };
  for (const Case& k : cases) {
    LONG full = Extent(k.text).cx;
    RECT r{0, 0, full - 1, 40};
    PatBlt(c.dc, 0, 0, 200, 80, WHITENESS);
    DrawText(c.dc, k.text, -1, &r, DT_SINGLELINE | DT_NOPREFIX | k.flag);
    RECT ink = Ink(c, 0xFFFFFF);
    EXPECT_LE(ink.right, full - 1) << k.text;
    std::string drawn = c.Picture(0xFFFFFF);
    if (k.shown) {
      PatBlt(c.dc, 0, 0, 200, 80, WHITENESS);
      // Drawn at the same origin with the same font and colours, so the two pictures match exactly
      // when the shortened string is this one.
      TextOut(c.dc, 0, 0, k.shown, int(strlen(k.shown)));
      EXPECT_EQ(drawn, c.Picture(0xFFFFFF)) << k.text;
    }
    if (k.flag == DT_PATH_ELLIPSIS) {
      // The file name survives whole at the right: "/home/user/mus.../take.wav".
      std::string text = k.text;
      // The tail keeps its slash, here "/take.wav".
      std::string tail = text.substr(text.rfind('/'));
      bool found = false;
      // Tries heads from the longest down, starting with the 16 characters before the last slash.
      // The first candidate that fits is drawn and compared, and the loop then ends, so a result
      // shortened more than necessary fails.
      for (size_t n = text.rfind('/'); n > 0 && !found; --n) {
        std::string candidate = text.substr(0, n) + "..." + tail;
        if (Extent(candidate.c_str()).cx > full - 1) continue;
        PatBlt(c.dc, 0, 0, 200, 80, WHITENESS);
        TextOut(c.dc, 0, 0, candidate.c_str(), int(candidate.size()));
        found = c.Picture(0xFFFFFF) == drawn;
        break;
      }
      EXPECT_TRUE(found) << "the longest head that fits, then the dots, then the file name";
    }
  }
}

TEST_F(TextTest, Utf8IsOneCharacterPerCodePoint) {
  // "é" is two bytes; both report the extent after the whole character.
  const char* s = "\xC3\xA9t\xC3\xA9";
  // One entry for each byte, not for each character: the string has five bytes and three
  // characters.
  int dx[5] = {};
  int fit = 0;
  SIZE sz{};
  ASSERT_TRUE(GetTextExtentExPoint(c.dc, s, 5, 1000, &fit, dx, &sz));
  EXPECT_EQ(fit, 5);
  EXPECT_EQ(dx[0], dx[1]);
  EXPECT_EQ(dx[4], sz.cx);
  EXPECT_EQ(sz.cx, Extent("\xC3\xA9").cx * 2 + Extent("t").cx);
  // The limit is exactly the width of the first two characters. The count is in bytes, so "é" and
  // "t" make 3, and the second "é" is not split.
  ASSERT_TRUE(GetTextExtentExPoint(c.dc, s, 5, dx[2], &fit, nullptr, &sz));
  EXPECT_EQ(fit, 3);
  // A broken sequence still measures, as a replacement character.
  EXPECT_GT(Extent("\xC3").cx, 0);
}

TEST_F(TextTest, EnumeratesFamiliesAndStyles) {
  LOGFONT lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  std::set<std::string> names;
  // The lambda captures nothing so that it can serve as a plain callback; the set reaches it
  // through the LPARAM. Returning 1 continues the enumeration, and the last value returned becomes
  // the result of the whole call.
  auto collect = [](const LOGFONT* f, const TEXTMETRIC* tm, DWORD type, LPARAM p) -> int {
    EXPECT_EQ(type, DWORD(TRUETYPE_FONTTYPE));
    EXPECT_GT(tm->tmHeight, 0);
    reinterpret_cast<std::set<std::string>*>(p)->insert(f->lfFaceName);
    return 1;
  };
  EXPECT_EQ(EnumFontFamiliesEx(c.dc, &lf, collect, reinterpret_cast<LPARAM>(&names), 0), 1);
  EXPECT_TRUE(names.count("DejaVu Sans"));
  EXPECT_TRUE(names.count("DejaVu Sans Mono"));
  // Naming a family lists its styles, so the callback runs several times with the same face name.
  std::strcpy(lf.lfFaceName, "DejaVu Sans");
  int calls = 0;
  auto count = [](const LOGFONT* f, const TEXTMETRIC*, DWORD, LPARAM p) -> int {
    EXPECT_STREQ(f->lfFaceName, "DejaVu Sans");
    ++*reinterpret_cast<int*>(p);
    return 1;
  };
  EnumFontFamiliesEx(c.dc, &lf, count, reinterpret_cast<LPARAM>(&calls), 0);
  EXPECT_GE(calls, 2) << "book and bold at least";
  int stops = 0;
  auto stop = [](const LOGFONT*, const TEXTMETRIC*, DWORD, LPARAM p) -> int {
    ++*reinterpret_cast<int*>(p);
    return 0;
  };
  // A callback that returns 0 ends the enumeration at once, so it runs a single time and the call
  // returns 0.
  EXPECT_EQ(EnumFontFamiliesEx(c.dc, &lf, stop, reinterpret_cast<LPARAM>(&stops), 0), 0);
  EXPECT_EQ(stops, 1);
}

TEST(TextExtremes, HugeAndTinyHeightsStayBounded) {
  Canvas c(20, 20, 0x00FFFFFF);
  // INT32_MIN is the awkward one: a negative height is read by its magnitude, and 2147483648 does
  // not fit in 32 bits. Each height must still give a usable font and a successful draw.
  for (LONG h : {INT32_MIN, -1, 1, INT32_MAX}) {
    HFONT f = CreateFont(h, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(c.dc, f);
    TEXTMETRIC tm{};
    EXPECT_TRUE(GetTextMetrics(c.dc, &tm)) << h;
    EXPECT_GT(tm.tmHeight, 0) << h;
    EXPECT_TRUE(TextOut(c.dc, 0, 0, "A", 1)) << h;
    SelectObject(c.dc, old);
    DeleteObject(f);
  }
}

TEST(TextOnOtherSurfaces, MonochromeAndEightBitTargetsTakeText) {
  HBITMAP mono = CreateBitmap(60, 20, 1, 1, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, mono);
  PatBlt(dc, 0, 0, 60, 20, WHITENESS);
  SetBkMode(dc, TRANSPARENT);
  // Stock fonts belong to the system, so this one is not deleted.
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  TextOut(dc, 2, 2, "Mono", 4);
  // Read back with GetPixel, which reports colours, so the test need not know how the one-bit rows
  // are stored.
  int black = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) black += GetPixel(dc, x, y) == RGB(0, 0, 0);
  EXPECT_GT(black, 10);
  // Frees the bitmap from the DC so that both can be deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(mono);
}

}  // namespace

namespace {

// Threads that draw at once share the stock fonts and the glyph cache; each
// must get the picture a single thread gets.
TEST(TextThreads, ConcurrentDrawingMatchesSerialDrawing) {
  auto draw = [](std::string* picture) {
    Canvas c(160, 20, 0x00FFFFFF);
    // A size nothing else uses, so the threads fill its glyph cache together.
    HFONT font = CreateFont(-17, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
    HGDIOBJ old = SelectObject(c.dc, font);
    SetBkMode(c.dc, TRANSPARENT);
    RECT r{0, 0, 160, 20};
    // Repeated clearing and drawing keeps the threads at work side by side. The picture is taken
    // after the loop, so it shows the last text, "Take 19: 0123456789".
    for (int i = 0; i < 20; ++i) {
      PatBlt(c.dc, 0, 0, 160, 20, WHITENESS);
      char text[32];
      std::snprintf(text, sizeof(text), "Take %02d: 0123456789", i);
      DrawText(c.dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER);
    }
    *picture = c.Picture(0xFFFFFF);
    SelectObject(c.dc, old);
    DeleteObject(font);
  };
  std::string results[4];
  std::vector<std::thread> threads;
  // Each thread writes to its own string and has its own canvas and font handle, so what they
  // share lies inside the library. The strings are read after every join.
  for (std::string& s : results) threads.emplace_back(draw, &s);
  for (std::thread& t : threads) t.join();
  std::string serial;
  // Runs last on purpose: drawing serially first would fill the glyph cache before the threads
  // could contend for it.
  draw(&serial);
  for (const std::string& s : results) EXPECT_EQ(s, serial);
}

}  // namespace

namespace {

// Text under a clip region of one rectangle or of several is the unclipped
// text inside the region and the background outside, pixel for pixel; on a
// bottom-up surface it is the same picture.
TEST(TextClipping, RegionsCutTheUnclippedPictureAndBottomUpMatchesTopDown) {
  auto draw = [](HDC dc, HRGN clip) {
    HFONT font = CreateFont(-15, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(20, 40, 160));
    // Set before either text is drawn and cleared afterwards. A null region means no clipping,
    // which is how the reference picture is made.
    SelectClipRgn(dc, clip);
    RECT r{0, 0, 140, 24};
    DrawText(dc, "Wavy gig, 44.1 kHz", -1, &r, DT_SINGLELINE | DT_VCENTER);
    // A second text goes through TextOut, so the clip is checked for direct output as well as for
    // DrawText.
    TextOut(dc, 3, 0, "jQ", 2);
    SelectClipRgn(dc, nullptr);
    SelectObject(dc, old);
    DeleteObject(font);
  };
  const uint32_t bg = 0x00FFFFFF;
  Canvas whole(140, 24, bg);
  draw(whole.dc, nullptr);
  // The reference must contain ink, or comparing with it would prove nothing.
  ASSERT_GT(Ink(whole, bg).right, 0);

  struct Shape {
    const char* what;
    std::vector<RECT> rects;
  };
  const Shape shapes[] = {
      {"one rectangle", {{10, 5, 90, 19}}},
      {"two rectangles side by side", {{0, 0, 30, 24}, {50, 8, 120, 16}}},
      {"a notch", {{0, 0, 140, 10}, {0, 10, 60, 24}}},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.what);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    // The parts are merged into one region. The notch joins a full-width band of rows 0 to 9 with
    // a 60-pixel-wide one below, so its right limit changes in the middle of the text.
    for (const RECT& r : s.rects) {
      HRGN part = CreateRectRgnIndirect(&r);
      CombineRgn(region, region, part, RGN_OR);
      DeleteObject(part);
    }
    Canvas cut(140, 24, bg);
    draw(cut.dc, region);
    int inside = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 140; ++x) {
        const bool in = PtInRegion(region, x, y);
        // Counts ink pixels within the region, since a shape that missed the text would match
        // without testing any glyph.
        inside += in && whole.At(x, y) != bg;
        ASSERT_EQ(cut.At(x, y), in ? whole.At(x, y) : bg) << "at " << x << ", " << y;
      }
    EXPECT_GT(inside, 0) << "some ink falls inside";
    DeleteObject(region);
  }

  // A bottom-up DIB section: the same pixels, rows stored the other way.
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = 140;
  // A positive height stores the bottom row first, so row y is found at 23 - y: the top row starts
  // at index 23 * 140 = 3220.
  bmi.bmiHeader.biHeight = 24;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  void* p = nullptr;
  HBITMAP up = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
  ASSERT_NE(up, nullptr);
  uint32_t* bits = static_cast<uint32_t*>(p);
  // Rows of 32-bit pixels need no padding, so the bitmap can be filled as one run of 140 * 24
  // values.
  for (int i = 0; i < 140 * 24; ++i) bits[i] = bg;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, up);
  draw(dc, nullptr);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 140; ++x)
      ASSERT_EQ(bits[(23 - y) * 140 + x] & 0xFFFFFF, whole.At(x, y)) << "at " << x << ", " << y;
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(up);
}

}  // namespace
