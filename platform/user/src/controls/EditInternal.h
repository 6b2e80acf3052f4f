// What the two halves of the "Edit" class share: the state of one control
// and the text helpers. Edit.cpp has the window procedure and the
// single-line control, EditMultiLine.cpp the lines of a multi-line one.
#pragma once

#include "ControlsInternal.h"
#include "plat/user/edit.h"

#include <string>
#include <vector>

namespace platctl::edit {

constexpr size_t kDefaultLimit = 30000;
constexpr int kMargin = 2;

// One line as shown: [start, end) of the text, without its line break.
struct Line {
    size_t start = 0;
    size_t end = 0;
};

struct EditState {
    std::string text;
    size_t anchor = 0; // the fixed end of the selection
    size_t caret = 0;  // the moving end, where the caret is
    size_t limit = kDefaultLimit;
    size_t scroll = 0; // single-line: first byte shown
    HFONT font = nullptr;
    bool modified = false;
    bool tracking = false;
    std::string pending; // bytes of a character still arriving
    size_t pendingNeed = 0;

    // Multi-line: the lines as laid out, the first one shown, the
    // horizontal scroll in pixels, and the x that Up and Down keep.
    std::vector<Line> lines;
    int firstLine = 0;
    int xOffset = 0;
    int goalX = -1;
    int lineHeight = 1;

    // One level of undo: the text and selection before the last change;
    // typing in a row makes one change.
    bool canUndo = false;
    std::string undoText;
    size_t undoAnchor = 0;
    size_t undoCaret = 0;
    bool typing = false;
    size_t typingEnd = 0;
};

// How a change came: typing and the user's other edits may be refused when
// the lines would not fit, and only some can be undone.
enum class Change { kTyped, kUser, kProgram, kNoUndo };

bool IsMultiLine(HWND hwnd);
size_t SelStart(const EditState& s);
size_t SelEnd(const EditState& s);

// Character steps; a multi-line control steps over "\r\n" as one.
size_t Next(const std::string& t, size_t pos);
size_t Prev(const std::string& t, size_t pos);
size_t NextPos(HWND hwnd, const std::string& t, size_t pos);
size_t PrevPos(HWND hwnd, const std::string& t, size_t pos);
bool IsContinuation(unsigned char c);

void SetSelection(HWND hwnd, EditState& s, size_t anchor, size_t caret);

// Multi-line (EditMultiLine.cpp).
void LayOut(HWND hwnd, EditState& s);
std::vector<Line> LinesOf(HWND hwnd, const EditState& s, const std::string& text);
int VisibleLines(HWND hwnd, const EditState& s);
size_t LineOf(const EditState& s, size_t pos);
void KeepCaretVisibleMulti(HWND hwnd, EditState& s);
void UpdateScrollBars(HWND hwnd, EditState& s);
bool OnKeyMulti(HWND hwnd, EditState& s, UINT vk, bool shift, bool ctrl); // false: not a multi-line key
size_t PositionAtPoint(HWND hwnd, EditState& s, int x, int y);
void PaintMulti(HWND hwnd, HDC hdc, EditState& s);
LRESULT DlgCodeMulti(HWND hwnd, const MSG* msg);
// The multi-line messages (line queries, scrolling); false when `msg` is
// not one of them.
bool MultiLineMessage(HWND hwnd, EditState& s, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

} // namespace platctl::edit
