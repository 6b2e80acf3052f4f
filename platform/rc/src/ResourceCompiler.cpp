/*
 * Turns a resource script into one binary block, and such a block into C++ source. The text is
 * first lexed and preprocessed into a flat token list with macros and includes already resolved.
 * The parser then walks that list once, reads the image and data files it names and collects a
 * byte buffer for each resource. Strings are held back until the last statement, because a block
 * of 16 may draw on several tables. A last pass sorts the buffers and lays out entries, names and
 * data. Preprocessor and parser share one error slot, in which the first message stays.
 */
#include "ResourceCompiler.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <sys/stat.h>

namespace {

// Resource types (the Windows numbers).
constexpr uint16_t kRtCursor = 1;
constexpr uint16_t kRtBitmap = 2;
constexpr uint16_t kRtIcon = 3;
constexpr uint16_t kRtMenu = 4;
constexpr uint16_t kRtDialog = 5;
constexpr uint16_t kRtString = 6;
constexpr uint16_t kRtRcdata = 10;
constexpr uint16_t kRtGroupCursor = 12;
constexpr uint16_t kRtGroupIcon = 14;
constexpr uint16_t kRtDlgInit = 240;

// These repeat values from the symbol table below, because the parser needs them for its own
// defaults. A change here must match the entry there.
constexpr uint32_t WS_POPUP = 0x80000000u, WS_CHILD = 0x40000000u, WS_VISIBLE = 0x10000000u,
                   WS_CAPTION = 0x00C00000u, WS_BORDER = 0x00800000u, WS_VSCROLL = 0x00200000u,
                   WS_SYSMENU = 0x00080000u, WS_GROUP = 0x00020000u, WS_TABSTOP = 0x00010000u, DS_SETFONT = 0x40u;

// A built-in name and its value. Lookup minds the case, unlike that of keywords, so ws_popup is
// not a known symbol.
struct Symbol {
    const char* name;
    uint32_t value;
};

// Names every script may use without defining them.
const Symbol kSymbols[] = {
    {"WS_OVERLAPPED", 0x00000000u}, {"WS_POPUP", 0x80000000u}, {"WS_CHILD", 0x40000000u},
    {"WS_CHILDWINDOW", 0x40000000u}, {"WS_MINIMIZE", 0x20000000u}, {"WS_ICONIC", 0x20000000u},
    {"WS_VISIBLE", 0x10000000u}, {"WS_DISABLED", 0x08000000u}, {"WS_CLIPSIBLINGS", 0x04000000u},
    {"WS_CLIPCHILDREN", 0x02000000u}, {"WS_MAXIMIZE", 0x01000000u}, {"WS_CAPTION", 0x00C00000u},
    {"WS_BORDER", 0x00800000u}, {"WS_DLGFRAME", 0x00400000u}, {"WS_VSCROLL", 0x00200000u},
    {"WS_HSCROLL", 0x00100000u}, {"WS_SYSMENU", 0x00080000u}, {"WS_THICKFRAME", 0x00040000u},
    {"WS_SIZEBOX", 0x00040000u}, {"WS_GROUP", 0x00020000u}, {"WS_TABSTOP", 0x00010000u},
    {"WS_MINIMIZEBOX", 0x00020000u}, {"WS_MAXIMIZEBOX", 0x00010000u}, {"WS_OVERLAPPEDWINDOW", 0x00CF0000u},
    {"WS_POPUPWINDOW", 0x80880000u},
    {"WS_EX_DLGMODALFRAME", 0x1u}, {"WS_EX_NOPARENTNOTIFY", 0x4u}, {"WS_EX_TOPMOST", 0x8u},
    {"WS_EX_ACCEPTFILES", 0x10u}, {"WS_EX_TRANSPARENT", 0x20u}, {"WS_EX_MDICHILD", 0x40u},
    {"WS_EX_TOOLWINDOW", 0x80u}, {"WS_EX_WINDOWEDGE", 0x100u}, {"WS_EX_CLIENTEDGE", 0x200u},
    {"WS_EX_CONTEXTHELP", 0x400u}, {"WS_EX_RIGHT", 0x1000u}, {"WS_EX_LEFT", 0x0u},
    {"WS_EX_RTLREADING", 0x2000u}, {"WS_EX_LTRREADING", 0x0u}, {"WS_EX_LEFTSCROLLBAR", 0x4000u},
    {"WS_EX_RIGHTSCROLLBAR", 0x0u}, {"WS_EX_CONTROLPARENT", 0x10000u}, {"WS_EX_STATICEDGE", 0x20000u},
    {"WS_EX_APPWINDOW", 0x40000u}, {"WS_EX_LAYERED", 0x80000u}, {"WS_EX_NOACTIVATE", 0x08000000u},
    {"DS_ABSALIGN", 0x1u}, {"DS_SYSMODAL", 0x2u}, {"DS_3DLOOK", 0x4u}, {"DS_FIXEDSYS", 0x8u},
    {"DS_NOFAILCREATE", 0x10u}, {"DS_LOCALEDIT", 0x20u}, {"DS_SETFONT", 0x40u}, {"DS_MODALFRAME", 0x80u},
    {"DS_NOIDLEMSG", 0x100u}, {"DS_SETFOREGROUND", 0x200u}, {"DS_CONTROL", 0x400u}, {"DS_CENTER", 0x800u},
    {"DS_CENTERMOUSE", 0x1000u}, {"DS_CONTEXTHELP", 0x2000u}, {"DS_SHELLFONT", 0x48u},
    {"SS_LEFT", 0x0u}, {"SS_CENTER", 0x1u}, {"SS_RIGHT", 0x2u}, {"SS_ICON", 0x3u}, {"SS_BLACKRECT", 0x4u},
    {"SS_GRAYRECT", 0x5u}, {"SS_WHITERECT", 0x6u}, {"SS_BLACKFRAME", 0x7u}, {"SS_GRAYFRAME", 0x8u},
    {"SS_WHITEFRAME", 0x9u}, {"SS_USERITEM", 0xAu}, {"SS_SIMPLE", 0xBu}, {"SS_LEFTNOWORDWRAP", 0xCu},
    {"SS_OWNERDRAW", 0xDu}, {"SS_BITMAP", 0xEu}, {"SS_ENHMETAFILE", 0xFu}, {"SS_ETCHEDHORZ", 0x10u},
    {"SS_ETCHEDVERT", 0x11u}, {"SS_ETCHEDFRAME", 0x12u}, {"SS_TYPEMASK", 0x1Fu},
    {"SS_REALSIZECONTROL", 0x40u}, {"SS_NOPREFIX", 0x80u}, {"SS_NOTIFY", 0x100u},
    {"SS_CENTERIMAGE", 0x200u}, {"SS_RIGHTJUST", 0x400u}, {"SS_REALSIZEIMAGE", 0x800u},
    {"SS_SUNKEN", 0x1000u}, {"SS_EDITCONTROL", 0x2000u}, {"SS_ENDELLIPSIS", 0x4000u},
    {"SS_PATHELLIPSIS", 0x8000u}, {"SS_WORDELLIPSIS", 0xC000u},
    {"BS_PUSHBUTTON", 0x0u}, {"BS_DEFPUSHBUTTON", 0x1u}, {"BS_CHECKBOX", 0x2u}, {"BS_AUTOCHECKBOX", 0x3u},
    {"BS_RADIOBUTTON", 0x4u}, {"BS_3STATE", 0x5u}, {"BS_AUTO3STATE", 0x6u}, {"BS_GROUPBOX", 0x7u},
    {"BS_USERBUTTON", 0x8u}, {"BS_AUTORADIOBUTTON", 0x9u}, {"BS_PUSHBOX", 0xAu}, {"BS_OWNERDRAW", 0xBu},
    {"BS_TYPEMASK", 0xFu}, {"BS_LEFTTEXT", 0x20u}, {"BS_RIGHTBUTTON", 0x20u}, {"BS_TEXT", 0x0u},
    {"BS_ICON", 0x40u}, {"BS_BITMAP", 0x80u}, {"BS_LEFT", 0x100u}, {"BS_RIGHT", 0x200u},
    {"BS_CENTER", 0x300u}, {"BS_TOP", 0x400u}, {"BS_BOTTOM", 0x800u}, {"BS_VCENTER", 0xC00u},
    {"BS_PUSHLIKE", 0x1000u}, {"BS_MULTILINE", 0x2000u}, {"BS_NOTIFY", 0x4000u}, {"BS_FLAT", 0x8000u},
    {"ES_LEFT", 0x0u}, {"ES_CENTER", 0x1u}, {"ES_RIGHT", 0x2u}, {"ES_MULTILINE", 0x4u},
    {"ES_UPPERCASE", 0x8u}, {"ES_LOWERCASE", 0x10u}, {"ES_PASSWORD", 0x20u}, {"ES_AUTOVSCROLL", 0x40u},
    {"ES_AUTOHSCROLL", 0x80u}, {"ES_NOHIDESEL", 0x100u}, {"ES_OEMCONVERT", 0x400u},
    {"ES_READONLY", 0x800u}, {"ES_WANTRETURN", 0x1000u}, {"ES_NUMBER", 0x2000u},
    {"CBS_SIMPLE", 0x1u}, {"CBS_DROPDOWN", 0x2u}, {"CBS_DROPDOWNLIST", 0x3u},
    {"CBS_OWNERDRAWFIXED", 0x10u}, {"CBS_OWNERDRAWVARIABLE", 0x20u}, {"CBS_AUTOHSCROLL", 0x40u},
    {"CBS_OEMCONVERT", 0x80u}, {"CBS_SORT", 0x100u}, {"CBS_HASSTRINGS", 0x200u},
    {"CBS_NOINTEGRALHEIGHT", 0x400u}, {"CBS_DISABLENOSCROLL", 0x800u}, {"CBS_UPPERCASE", 0x2000u},
    {"CBS_LOWERCASE", 0x4000u},
    {"LBS_NOTIFY", 0x1u}, {"LBS_SORT", 0x2u}, {"LBS_NOREDRAW", 0x4u}, {"LBS_MULTIPLESEL", 0x8u},
    {"LBS_OWNERDRAWFIXED", 0x10u}, {"LBS_OWNERDRAWVARIABLE", 0x20u}, {"LBS_HASSTRINGS", 0x40u},
    {"LBS_USETABSTOPS", 0x80u}, {"LBS_NOINTEGRALHEIGHT", 0x100u}, {"LBS_MULTICOLUMN", 0x200u},
    {"LBS_WANTKEYBOARDINPUT", 0x400u}, {"LBS_EXTENDEDSEL", 0x800u}, {"LBS_DISABLENOSCROLL", 0x1000u},
    {"LBS_NODATA", 0x2000u}, {"LBS_NOSEL", 0x4000u}, {"LBS_STANDARD", 0x00A00003u},
    {"SBS_HORZ", 0x0u}, {"SBS_VERT", 0x1u},
    {"TBS_AUTOTICKS", 0x1u}, {"TBS_VERT", 0x2u}, {"TBS_HORZ", 0x0u}, {"TBS_TOP", 0x4u},
    {"TBS_BOTTOM", 0x0u}, {"TBS_LEFT", 0x4u}, {"TBS_RIGHT", 0x0u}, {"TBS_BOTH", 0x8u},
    {"TBS_NOTICKS", 0x10u}, {"TBS_ENABLESELRANGE", 0x20u}, {"TBS_FIXEDLENGTH", 0x40u},
    {"TBS_NOTHUMB", 0x80u}, {"TBS_TOOLTIPS", 0x100u},
    {"PBS_SMOOTH", 0x1u}, {"PBS_VERTICAL", 0x4u},
    {"UDS_WRAP", 0x1u}, {"UDS_SETBUDDYINT", 0x2u}, {"UDS_ALIGNRIGHT", 0x4u}, {"UDS_ALIGNLEFT", 0x8u},
    {"UDS_AUTOBUDDY", 0x10u}, {"UDS_ARROWKEYS", 0x20u}, {"UDS_HORZ", 0x40u}, {"UDS_NOTHOUSANDS", 0x80u},
    {"UDS_HOTTRACK", 0x100u},
    {"DTS_UPDOWN", 0x1u}, {"DTS_SHOWNONE", 0x2u}, {"DTS_SHORTDATEFORMAT", 0x0u}, {"DTS_LONGDATEFORMAT", 0x4u},
    {"DTS_SHORTDATECENTURYFORMAT", 0xCu}, {"DTS_TIMEFORMAT", 0x9u}, {"DTS_APPCANPARSE", 0x10u},
    {"DTS_RIGHTALIGN", 0x20u},
    {"LVS_ICON", 0x0u}, {"LVS_REPORT", 0x1u}, {"LVS_SMALLICON", 0x2u}, {"LVS_LIST", 0x3u},
    {"LVS_SINGLESEL", 0x4u}, {"LVS_SHOWSELALWAYS", 0x8u}, {"LVS_SORTASCENDING", 0x10u},
    {"LVS_SORTDESCENDING", 0x20u}, {"LVS_SHAREIMAGELISTS", 0x40u}, {"LVS_NOLABELWRAP", 0x80u},
    {"LVS_AUTOARRANGE", 0x100u}, {"LVS_EDITLABELS", 0x200u}, {"LVS_OWNERDRAWFIXED", 0x400u},
    {"LVS_ALIGNTOP", 0x0u}, {"LVS_ALIGNLEFT", 0x800u}, {"LVS_OWNERDATA", 0x1000u},
    {"LVS_NOSCROLL", 0x2000u}, {"LVS_NOCOLUMNHEADER", 0x4000u}, {"LVS_NOSORTHEADER", 0x8000u},
    {"IDOK", 1u}, {"IDCANCEL", 2u}, {"IDABORT", 3u}, {"IDRETRY", 4u}, {"IDIGNORE", 5u}, {"IDYES", 6u},
    {"IDNO", 7u}, {"IDCLOSE", 8u}, {"IDHELP", 9u}, {"IDC_STATIC", 0xFFFFFFFFu},
    {"LANG_NEUTRAL", 0x00u}, {"LANG_GERMAN", 0x07u}, {"LANG_ENGLISH", 0x09u}, {"LANG_SPANISH", 0x0Au},
    {"LANG_FRENCH", 0x0Cu}, {"LANG_ITALIAN", 0x10u}, {"LANG_JAPANESE", 0x11u}, {"LANG_DUTCH", 0x13u},
    {"SUBLANG_NEUTRAL", 0x00u}, {"SUBLANG_DEFAULT", 0x01u}, {"SUBLANG_SYS_DEFAULT", 0x02u},
    {"SUBLANG_ENGLISH_US", 0x01u}, {"SUBLANG_ENGLISH_UK", 0x02u}, {"SUBLANG_GERMAN", 0x01u},
    {"SUBLANG_FRENCH", 0x01u},
};

// Keywords and window class names are matched this way. Only a to z are folded, so the result does
// not depend on the locale, and bytes of 0x80 and above must be equal.
bool EqualNoCase(const std::string& a, const char* b)
{
    size_t n = strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// Folds ASCII letters only, which leaves UTF-8 sequences whole, since their bytes are all 0x80 or
// above. Resource names pass through here, so two names that differ only in ASCII case mean the
// same resource.
std::string Upper(std::string s)
{
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    }
    return s;
}

// Reads a regular file of at most 256 MB.
bool ReadWholeFile(const std::string& path, std::string& text)
{
    struct stat st;
    // Folders and devices are refused before anything is opened. The limit is 256 << 20 =
    // 268435456 bytes, and a file of exactly that size still passes.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (256 << 20))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    // For an empty file this sets the fail bit on s, not the bad bit on in, so the file still
    // counts as read and gives empty text.
    s << in.rdbuf();
    if (in.bad())
        return false;
    // The caller's string changes only here, once nothing can fail any more.
    text = s.str();
    return true;
}

// "res/app.rc" gives "res", "app.rc" gives "." and "/app.rc" gives "/". Callers put a slash and a
// file name behind the result, so it must not be empty: that would turn a relative name into an
// absolute one.
std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// UTF-8 to UTF-16; false on malformed text.
bool ToUtf16(const std::string& s, std::u16string& out)
{
    // On failure out keeps what was converted before the bad sequence, so it is of use only after
    // true.
    out.clear();
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        size_t n;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1Fu;
            n = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0Fu;
            n = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07u;
            n = 4;
        } else {
            return false;
        }
        // Must come before the loop, which reads the n - 1 bytes after the lead byte without a
        // test of its own.
        if (i + n > s.size())
            return false;
        for (size_t k = 1; k < n; ++k) {
            auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3Fu);
        }
        // The smallest code point that needs each length, indexed by n. It refuses overlong forms:
        // C0 80 decodes to 0 with n = 2, and 0 is below 0x80. Values above 0x10FFFF and lone
        // surrogates fail in the same test.
        static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        // Splits into a surrogate pair. U+1F600 less 0x10000 is 0xF600; its upper bits give 0xD800
        // + 0x3D = 0xD83D and its lower ten give 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += n;
    }
    return true;
}

// End doubles as the answer for any place past the last token, so the parser can look ahead
// without a bounds test. Keywords get no kind of their own; they are Ident until the parser
// compares them.
enum class Tok { End, Number, Ident, String, Punct };

// One lexed unit and its place. file indexes the preprocessor's files and folders, and line counts
// from 1. For a token that came out of a macro both name the place of use, not the #define.
struct Token {
    Tok kind = Tok::End;
    std::string text; // identifier, decoded string, or punctuation
    // Set for Number only. The digits as written stay in text, where DLGINIT looks for an L
    // suffix.
    uint32_t value = 0;
    int file = 0;
    int line = 0;
};

// Reads the script and its included files into one list of tokens, with
// the preprocessor's #define, #undef, #include, #ifdef, #ifndef, #else,
// #endif and #pragma applied.
class CPreprocessor {
public:
    // The most tokens one outermost macro use may add, so that macros which double each other
    // cannot fill the memory. Twelve doublings of a single token give exactly 4096 and pass; a
    // thirteenth fails.
    static constexpr size_t kMaxExpansion = 4096;

    // files and folders run in parallel and Token::file indexes both, so entries are added to the
    // two together and none is taken away.
    std::vector<std::string> files;   // names for messages
    std::vector<std::string> folders; // where each file's named files are
    // The parser keeps a reference to this list and hands out references into it, so the list must
    // outlive the parser and stay unchanged while it runs.
    std::vector<Token> out;
    std::string error;
    // Optional. When set, the path of each included file is appended once the file could be read.
    std::vector<std::string>* inputs = nullptr;

    // RC_INVOKED is defined as 1 before the text is read, so that a header shared with C++ code
    // can tell the two uses apart with #ifdef. The script becomes file 0 at depth 0 and is lexed
    // in full whatever its extension.
    bool Run(const std::string& text, const std::string& name, const std::string& folder)
    {
        Token one;
        one.kind = Tok::Number;
        one.value = 1;
        m_macros["RC_INVOKED"] = {one};
        return Lex(text, AddFile(name, folder), false, 0);
    }

    // Keeps the first message and drops later ones, so a caller that adds its own on the way out
    // does not hide the cause. It answers false so that callers can report and stop in one
    // statement. The parser's errors end up here too.
    bool Fail(int file, int line, const std::string& message)
    {
        if (error.empty())
            error = files[static_cast<size_t>(file)] + ":" + std::to_string(line) + ": " + message;
        return false;
    }

private:
    // Bodies are stored unexpanded and looked up at each use, so a macro may name another one that
    // is defined after it.
    std::map<std::string, std::vector<Token>> m_macros;
    // Size of out when the outermost macro use began; kMaxExpansion is measured from here.
    size_t m_expansionStart = 0;

    int AddFile(const std::string& name, const std::string& folder)
    {
        files.push_back(name);
        folders.push_back(folder);
        return static_cast<int>(files.size()) - 1;
    }

    static bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
    static bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

    // One token from text[pos]; stops at a newline when `inDirective`.
    // Answers false with the error set on malformed text; an End token at
    // the end of the text (or of the directive's line).
    bool NextToken(const std::string& text, size_t& pos, int& line, int file, bool inDirective, Token& tok)
    {
        // Goes round until neither blanks, joined lines nor comments are left, since one may
        // follow another. Each newline passed is added to line, on which later messages depend.
        for (;;) {
            while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' ||
                                         text[pos] == '\f' || text[pos] == '\v'))
                ++pos;
            // A backslash at the end of a line joins it to the next, which lets a #define run over
            // several lines. The step is 2 characters before LF and 3 before CR LF.
            if (pos < text.size() && text[pos] == '\\' && pos + 1 < text.size() &&
                (text[pos + 1] == '\n' || (text[pos + 1] == '\r' && pos + 2 < text.size() && text[pos + 2] == '\n'))) {
                pos += text[pos + 1] == '\n' ? 2 : 3;
                ++line;
                continue;
            }
            if (pos + 1 < text.size() && text[pos] == '/' && text[pos + 1] == '/') {
                while (pos < text.size() && text[pos] != '\n')
                    ++pos;
                continue;
            }
            if (pos + 1 < text.size() && text[pos] == '/' && text[pos + 1] == '*') {
                // The error names the line where the comment opened; the end of the text would
                // tell the reader nothing.
                int start = line;
                pos += 2;
                while (pos + 1 < text.size() && !(text[pos] == '*' && text[pos + 1] == '/')) {
                    if (text[pos] == '\n')
                        ++line;
                    ++pos;
                }
                if (pos + 1 >= text.size())
                    return Fail(file, start, "unterminated comment");
                pos += 2;
                continue;
            }
            // Within a directive the newline is left unread. It gives the End token below, and
            // DirectiveTokens then steps over it.
            if (pos < text.size() && text[pos] == '\n') {
                if (inDirective)
                    break;
                ++pos;
                ++line;
                continue;
            }
            break;
        }
        tok = Token();
        // The place is taken after the skipping, so it is the token's own line and not that of a
        // comment before it.
        tok.file = file;
        tok.line = line;
        if (pos >= text.size() || text[pos] == '\n') {
            tok.kind = Tok::End;
            return true;
        }
        char c = text[pos];
        // The L of a wide string is dropped: L"x" and "x" give the same token. An L before
        // anything else starts an ordinary word.
        if (c == 'L' && pos + 1 < text.size() && text[pos + 1] == '"')
            c = text[++pos];
        if (c == '"')
            return LexString(text, pos, line, file, tok);
        if (c >= '0' && c <= '9') {
            size_t start = pos;
            uint64_t v = 0;
            // Only 0x changes the base. A leading zero does not mean octal, so 010 is ten.
            bool hex = c == '0' && pos + 1 < text.size() && (text[pos + 1] == 'x' || text[pos + 1] == 'X');
            if (hex)
                pos += 2;
            size_t digits = 0;
            while (pos < text.size()) {
                char d = text[pos];
                int digit;
                if (d >= '0' && d <= '9')
                    digit = d - '0';
                else if (hex && d >= 'a' && d <= 'f')
                    digit = d - 'a' + 10;
                else if (hex && d >= 'A' && d <= 'F')
                    digit = d - 'A' + 10;
                else
                    break;
                v = v * (hex ? 16u : 10u) + static_cast<unsigned>(digit);
                // Tested after each digit. v is at most 0xFFFFFFFF before the next step, so the
                // 64-bit product cannot wrap before the test sees it.
                if (v > 0xFFFFFFFFu)
                    return Fail(file, line, "number too large: " + text.substr(start, pos + 1 - start));
                ++pos;
                ++digits;
            }
            if (hex && digits == 0)
                return Fail(file, line, "malformed number");
            // The suffix has no effect on the value, but it stays in tok.text.
            while (pos < text.size() && (text[pos] == 'L' || text[pos] == 'l' || text[pos] == 'U' || text[pos] == 'u'))
                ++pos;
            // Catches input such as 12ab, which would otherwise split silently into a number and a
            // word.
            if (pos < text.size() && IsIdentChar(text[pos]))
                return Fail(file, line, "malformed number: " + text.substr(start, pos + 1 - start));
            tok.kind = Tok::Number;
            tok.value = static_cast<uint32_t>(v);
            tok.text = text.substr(start, pos - start);
            return true;
        }
        if (IsIdentStart(c)) {
            size_t start = pos;
            while (pos < text.size() && IsIdentChar(text[pos]))
                ++pos;
            tok.kind = Tok::Ident;
            tok.text = text.substr(start, pos - start);
            return true;
        }
        if (strchr(",|()&+-~{}#", c)) {
            tok.kind = Tok::Punct;
            tok.text = std::string(1, c);
            ++pos;
            return true;
        }
        // Control characters and bytes outside ASCII are given as a number, since printed raw they
        // could garble the message.
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            return Fail(file, line, "unexpected character (code " + std::to_string(static_cast<unsigned char>(c)) + ")");
        return Fail(file, line, std::string("unexpected character '") + c + "'");
    }

    // Starts with pos on the opening quote and ends just past the closing one. The decoded bytes
    // go to tok.text, which may hold NULs, so its size counts and not a C string length.
    bool LexString(const std::string& text, size_t& pos, int& line, int file, Token& tok)
    {
        ++pos; // the opening quote
        std::string s;
        for (;;) {
            // A string must close on the line where it opened. The newline is not consumed, so
            // line still names the right place.
            if (pos >= text.size() || text[pos] == '\n')
                return Fail(file, line, "unterminated string");
            char c = text[pos++];
            if (c == '"') {
                // A doubled quote stands for one, so "a""b" is the five-byte source form of a"b.
                // Two strings written with no space between them are therefore read as one.
                if (pos < text.size() && text[pos] == '"') {
                    s += '"';
                    ++pos;
                    continue;
                }
                break;
            }
            if (c != '\\') {
                s += c;
                continue;
            }
            if (pos >= text.size())
                return Fail(file, line, "unterminated string");
            char e = text[pos++];
            switch (e) {
            case 'n': s += '\n'; break;
            case 't': s += '\t'; break;
            case 'r': s += '\r'; break;
            case 'a': s += '\a'; break;
            // Takes the single zero and reads no octal number: \012 is a NUL followed by the text
            // 12.
            case '0': s += '\0'; break;
            case '\\': s += '\\'; break;
            case '"': s += '"'; break;
            case '\'': s += '\''; break;
            case 'x': {
                unsigned v = 0;
                int n = 0;
                // Takes two digits at most, so \x414 gives the letter A and then the character 4.
                while (n < 2 && pos < text.size() && isxdigit(static_cast<unsigned char>(text[pos]))) {
                    char d = text[pos++];
                    // For letters, d | 0x20 maps A to F onto a to f. In \x4C the C gives 12, and 4
                    // * 16 + 12 is 76.
                    v = v * 16 + static_cast<unsigned>(d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
                    ++n;
                }
                if (n == 0)
                    return Fail(file, line, "malformed \\x escape in string");
                s += static_cast<char>(v);
                break;
            }
            default:
                return Fail(file, line, std::string("unknown escape '\\") + e + "' in string");
            }
        }
        // Text must be valid UTF-8, since most of it is converted to UTF-16 later. A string that
        // holds a NUL is let through as raw bytes, a form that DLGINIT data can take.
        std::u16string check;
        if (!ToUtf16(s, check) && s.find('\0') == std::string::npos)
            return Fail(file, line, "string is not valid UTF-8");
        tok.kind = Tok::String;
        tok.text = s;
        return true;
    }

    // Built-in symbols count as defined, so #ifdef WS_POPUP holds without any #define. #undef
    // touches m_macros only and does not change that.
    bool Defined(const std::string& name) const
    {
        if (m_macros.count(name))
            return true;
        for (const Symbol& s : kSymbols) {
            if (name == s.name)
                return true;
        }
        return false;
    }

    // Appends a token, expanding macros.
    bool Emit(const Token& tok, std::vector<std::string>& expanding)
    {
        if (tok.kind == Tok::Ident) {
            // Macros are tried before the built-in symbols, so a script may give such a name
            // another value. A name already being expanded passes through as a plain word: #define
            // A A gives A and does not loop.
            auto it = m_macros.find(tok.text);
            if (it != m_macros.end() && std::find(expanding.begin(), expanding.end(), tok.text) == expanding.end()) {
                // Each nested macro is one more level of recursion here, so a long chain of
                // different names has to end as well.
                if (expanding.size() > 64)
                    return Fail(tok.file, tok.line, "macros nested too deeply");
                // Only the outermost use sets the mark, so nested macros count towards the same
                // limit.
                if (expanding.empty())
                    m_expansionStart = out.size();
                expanding.push_back(tok.text);
                // The copy gets the place of use. An error then points to the line that used the
                // macro, and a relative file name from a macro is looked up beside the file that
                // used it.
                for (Token t : it->second) {
                    t.file = tok.file;
                    t.line = tok.line;
                    if (!Emit(t, expanding))
                        return false;
                }
                expanding.pop_back();
                return true;
            }
        }
        // Only tokens that come from a macro are counted; plain script text has no limit here.
        if (!expanding.empty() && out.size() - m_expansionStart >= kMaxExpansion)
            return Fail(tok.file, tok.line, "a macro expands to more than " + std::to_string(kMaxExpansion) + " tokens");
        out.push_back(tok);
        return true;
    }

    // One open #ifdef or #ifndef. active is the answer of this level alone; text counts only while
    // every level on the stack is active. line is where it was opened, for the message about a
    // missing #endif.
    struct Cond {
        bool active;
        bool sawElse;
        int line;
    };

    // A C or C++ header: only its directives count; the rest of each line
    // is skipped, minding comments and quotes.
    bool LexHeader(const std::string& text, int file, int depth)
    {
        // Conditions belong to one file, so an included file can neither close nor leave open a
        // condition of the file that includes it.
        std::vector<Cond> conds;
        size_t pos = 0;
        int line = 1;
        while (pos < text.size()) {
            while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r'))
                ++pos;
            // Only a '#' that is the first non-blank character of its line gets here. Directive
            // consumes the end of the line as well, so the newline step below must be passed over.
            if (pos < text.size() && text[pos] == '#') {
                ++pos;
                if (!Directive(text, pos, line, file, depth, conds))
                    return false;
                continue;
            }
            while (pos < text.size() && text[pos] != '\n') {
                // A comment is skipped whole, over its line ends too, so that a '#' at the start
                // of a line inside it is not taken for a directive.
                if (text.compare(pos, 2, "/*") == 0) {
                    size_t end = text.find("*/", pos + 2);
                    if (end == std::string::npos)
                        return Fail(file, line, "unterminated comment");
                    // The comparison counts as 1 for a newline and 0 otherwise, which keeps line
                    // right after a comment of several lines.
                    for (size_t i = pos; i < end; ++i)
                        line += text[i] == '\n';
                    pos = end + 2;
                    continue;
                }
                if (text.compare(pos, 2, "//") == 0) {
                    // Stops on the newline instead of after it, so that the shared step at the end
                    // of the loop counts the line once.
                    pos = text.find('\n', pos);
                    if (pos == std::string::npos)
                        pos = text.size();
                    break;
                }
                char c = text[pos++];
                if (c == '"' || c == '\'') {
                    while (pos < text.size() && text[pos] != c && text[pos] != '\n')
                        pos += text[pos] == '\\' && pos + 1 < text.size() && text[pos + 1] != '\n' ? 2 : 1;
                    if (pos < text.size() && text[pos] == c)
                        ++pos;
                }
            }
            if (pos < text.size()) {
                ++pos;
                ++line;
            }
        }
        if (!conds.empty())
            return Fail(file, conds.back().line, "#if without #endif");
        return true;
    }

    // Both ways of reading share m_macros and out. A header's own text adds macros and no tokens,
    // while a script adds both.
    bool Lex(const std::string& text, int file, bool headerOnly, int depth)
    {
        if (headerOnly)
            return LexHeader(text, file, depth);
        std::vector<Cond> conds;
        // All enclosing levels must be active. An #else inside a skipped block turns its own level
        // on, yet the block stays skipped because the outer level is still off.
        auto active = [&]() {
            for (const Cond& c : conds) {
                if (!c.active)
                    return false;
            }
            return true;
        };
        size_t pos = 0;
        int line = 1;
        int lastLine = 0; // the line of the last token, 0 before the first
        for (;;) {
            Token tok;
            // Skipped regions are lexed like the rest, so an unterminated string under a false
            // #ifdef is still an error.
            if (!NextToken(text, pos, line, file, false, tok))
                return false;
            if (tok.kind == Tok::End)
                break;
            if (tok.kind == Tok::Punct && tok.text == "#") {
                // A directive starts with '#' as the first thing on its line.
                if (tok.line == lastLine)
                    return Fail(file, tok.line, "'#' must start a line");
                if (!Directive(text, pos, line, file, depth, conds))
                    return false;
                // The directive has used up its whole line, so the next token starts a new one. 0
                // matches no line number.
                lastLine = 0;
                continue;
            }
            lastLine = tok.line;
            if (active()) {
                // Names the macros being expanded for this one token. It starts empty each time,
                // so a macro may be used again right after itself.
                std::vector<std::string> expanding;
                if (!Emit(tok, expanding))
                    return false;
            }
        }
        if (!conds.empty())
            return Fail(file, conds.back().line, "#if without #endif");
        return true;
    }

    // Reads the rest of the directive's line into tokens.
    bool DirectiveTokens(const std::string& text, size_t& pos, int& line, int file, std::vector<Token>& toks)
    {
        for (;;) {
            Token t;
            if (!NextToken(text, pos, line, file, true, t))
                return false;
            if (t.kind == Tok::End)
                break;
            toks.push_back(t);
        }
        // Steps over the newline that NextToken left in place. On the last line of a text there
        // may be none.
        if (pos < text.size() && text[pos] == '\n') {
            ++pos;
            ++line;
        }
        return true;
    }

    // Carries out one directive for both kinds of file; pos stands just past the '#'. The
    // conditionals come before the test for a skipped region, because nesting has to be followed
    // there too. Everything after that test has no effect in a skipped region, so even an unknown
    // directive passes there.
    bool Directive(const std::string& text, size_t& pos, int& line, int file, int depth, std::vector<Cond>& conds)
    {
        // Kept for the messages, since reading the tokens moves line on to the next line.
        int at = line;
        std::vector<Token> toks;
        if (!DirectiveTokens(text, pos, line, file, toks))
            return false;
        if (toks.empty())
            return true; // a lone '#'
        if (toks[0].kind != Tok::Ident)
            return Fail(file, at, "malformed directive");
        const std::string& d = toks[0].text;
        if (d == "ifdef" || d == "ifndef") {
            if (toks.size() != 2 || toks[1].kind != Tok::Ident)
                return Fail(file, at, "#" + d + " needs one name");
            bool defined = Defined(toks[1].text);
            conds.push_back({d == "ifdef" ? defined : !defined, false, at});
            return true;
        }
        if (d == "else") {
            if (conds.empty() || conds.back().sawElse)
                return Fail(file, at, "#else without #if");
            // Turning the flag is enough, as it holds only this level's answer. sawElse makes a
            // second #else an error; without it the first branch would come back on.
            conds.back().active = !conds.back().active;
            conds.back().sawElse = true;
            return true;
        }
        if (d == "endif") {
            if (conds.empty())
                return Fail(file, at, "#endif without #if");
            conds.pop_back();
            return true;
        }
        // Refused even in a skipped region: as these push nothing on conds, the #endif that
        // belongs to them would close the wrong level.
        if (d == "if" || d == "elif")
            return Fail(file, at, "#" + d + " is not supported (use #ifdef or #ifndef)");
        bool on = true;
        for (const auto& c : conds)
            on = on && c.active;
        if (!on)
            return true;
        if (d == "define") {
            if (toks.size() < 2 || toks[1].kind != Tok::Ident)
                return Fail(file, at, "#define needs a name");
            // All that follows the name is the body, a parenthesis included, since macros take no
            // arguments. An empty body is allowed and makes the name vanish where it is used. A
            // second #define of a name replaces the first.
            std::vector<Token> body(toks.begin() + 2, toks.end());
            m_macros[toks[1].text] = body;
            return true;
        }
        if (d == "undef") {
            if (toks.size() != 2 || toks[1].kind != Tok::Ident)
                return Fail(file, at, "#undef needs one name");
            // Erasing a name that was not defined does nothing and is no error.
            m_macros.erase(toks[1].text);
            return true;
        }
        if (d == "pragma")
            return true;
        if (d == "include") {
            // The name was read as an ordinary string, so a backslash in it is an escape; folders
            // are to be parted by '/'.
            if (toks.size() != 2 || toks[1].kind != Tok::String)
                return Fail(file, at, "#include needs a quoted file name");
            // The script has depth 0, so 16 levels of included files are allowed. This also ends a
            // file that includes itself.
            if (depth >= 16)
                return Fail(file, at, "#include nested too deeply");
            const std::string& name = toks[1].text;
            // A relative name starts at the folder of the file that holds the #include, not at the
            // working directory.
            std::string path = !name.empty() && name[0] == '/' ? name : folders[static_cast<size_t>(file)] + "/" + name;
            std::string body;
            if (!ReadWholeFile(path, body))
                return Fail(file, at, "cannot read included file \"" + name + "\"");
            if (inputs)
                inputs->push_back(path);
            // The extension decides how the file is read. From resource.h only the directives
            // count, while controls.rc, or a name without a dot, is read as script.
            size_t dot = name.rfind('.');
            std::string ext = dot == std::string::npos ? "" : Upper(name.substr(dot));
            bool header = ext == ".H" || ext == ".HPP" || ext == ".HH" || ext == ".C" || ext == ".CPP";
            int inc = AddFile(path, FolderOf(path));
            // The file is read on the spot, so its tokens stand in out where the #include stood,
            // and its macros hold for the text that follows.
            return Lex(body, inc, header, depth + 1);
        }
        return Fail(file, at, "unknown directive #" + d);
    }
};

// A resource's type or name, given either by number or by text. isId says which of the two counts;
// the comparisons ignore the other. The default of id 0 is no valid name and is to be filled in.
struct Name {
    bool isId = true;
    uint16_t id = 0;
    std::string text; // upper case
    bool operator<(const Name& o) const
    {
        if (isId != o.isId)
            return isId < o.isId; // names before ids, as in a resource directory
        return isId ? id < o.id : text < o.text;
    }
    bool operator==(const Name& o) const { return isId == o.isId && (isId ? id == o.id : text == o.text); }
};

// A finished resource that waits for the layout. line is where its statement began, or the first
// string of a string block, and is quoted when a second one clashes with it.
struct Resource {
    Name type;
    Name name;
    uint16_t language = 0;
    std::vector<uint8_t> data;
    int file = 0;
    int line = 0;
};

// Writes the low byte first, so 0x1234 becomes 34 12. Bits above the sixteenth are dropped without
// notice, so callers check their ranges beforehand.
void Put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// The low half goes first, which makes the four bytes little-endian as a whole.
void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// The closing 0 is written here, so empty text takes two bytes and callers add no end mark.
void PutText16(std::vector<uint8_t>& b, const std::u16string& s)
{
    for (char16_t c : s)
        Put16(b, c);
    Put16(b, 0);
}

// Counts from the start of b, so b must hold the template from its first byte on.
void Align4(std::vector<uint8_t>& b)
{
    while (b.size() % 4)
        b.push_back(0);
}

// Little-endian. char may be signed, and without the casts a byte of 0x80 or above would fill the
// upper byte with ones. The caller must know that two bytes are there.
uint16_t Get16(const std::string& s, size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}

uint32_t Get32(const std::string& s, size_t at)
{
    return Get16(s, at) | static_cast<uint32_t>(Get16(s, at + 2)) << 16;
}

// Walks the finished token list by recursive descent, one method for each construct. A method that
// answers false has set the error and leaves the position where it stopped, so nothing may be
// parsed after that. Each statement adds its resources through Add, which stamps them with
// m_language.
class CParser {
public:
    // Takes pp only after its Run has succeeded: the list is read through a reference, and Peek
    // gives out references into it.
    CParser(CPreprocessor& pp, std::vector<std::string>& inputs) : m_pp(pp), m_toks(pp.out), m_inputs(inputs) {}

    bool Run()
    {
        while (Peek().kind != Tok::End) {
            if (!Statement())
                return false;
        }
        // String blocks can be built only now, as a later STRINGTABLE might have added to any of
        // them.
        return FlushStrings();
    }

    std::vector<Resource> resources;

private:
    CPreprocessor& m_pp;
    const std::vector<Token>& m_toks;
    std::vector<std::string>& m_inputs;
    size_t m_at = 0;
    // The language given to the next resource. A LANGUAGE statement between resources sets it for
    // all that follow; one inside a resource is undone when that resource ends.
    uint16_t m_language = 0;
    // Image ids count up through the whole script, over all its icon files and languages. Once
    // 65535 is used the counter wraps to 0, which IconGroup reads as none left.
    uint16_t m_nextIcon = 1;
    uint16_t m_nextCursor = 1;
    struct StringEntry {
        std::string text;
        int file;
        int line;
    };
    std::map<std::pair<uint16_t, uint16_t>, StringEntry> m_strings; // (language, id)

    const Token& Peek(size_t ahead = 0) const
    {
        // Static, because a reference is returned and has to stay valid after the call.
        static const Token kEnd;
        if (m_at + ahead < m_toks.size())
            return m_toks[m_at + ahead];
        return kEnd;
    }
    const Token& Next()
    {
        const Token& t = Peek();
        // Does not move past the end, so further calls there keep answering End.
        if (m_at < m_toks.size())
            ++m_at;
        return t;
    }
    int Line() const
    {
        if (m_at < m_toks.size())
            return m_toks[m_at].line;
        // At the end of the tokens the place of the last one is reported. 1 here and 0 in File
        // serve a script without any tokens.
        return m_toks.empty() ? 1 : m_toks.back().line;
    }
    int File() const
    {
        if (m_at < m_toks.size())
            return m_toks[m_at].file;
        return m_toks.empty() ? 0 : m_toks.back().file;
    }
    // Reports at the next unread token. Where the faulty value has already been read, methods keep
    // its line beforehand and call m_pp.Fail themselves.
    bool Fail(const std::string& message) { return m_pp.Fail(File(), Line(), message); }
    static std::string Describe(const Token& t)
    {
        switch (t.kind) {
        case Tok::End: return "end of file";
        case Tok::Number: return "'" + t.text + "'";
        case Tok::Ident: return "'" + t.text + "'";
        case Tok::String: return "a string";
        case Tok::Punct: return "'" + t.text + "'";
        }
        return "?";
    }
    bool FailAt(const std::string& expected) { return Fail("expected " + expected + ", found " + Describe(Peek())); }

    bool IsKeyword(const char* k, size_t ahead = 0) const
    {
        const Token& t = Peek(ahead);
        return t.kind == Tok::Ident && EqualNoCase(t.text, k);
    }
    bool IsPunct(const char* p) const { return Peek().kind == Tok::Punct && Peek().text == p; }
    bool Accept(const char* p)
    {
        if (!IsPunct(p))
            return false;
        Next();
        return true;
    }
    bool Expect(const char* p)
    {
        if (Accept(p))
            return true;
        return FailAt(std::string("'") + p + "'");
    }
    // BEGIN and { mean the same, as do END and } in AtEnd, and the two styles may be mixed. AtEnd
    // only looks, so the caller still has to step over the closing token.
    bool Begin()
    {
        if (IsKeyword("BEGIN") || IsPunct("{")) {
            Next();
            return true;
        }
        return FailAt("BEGIN");
    }
    bool AtEnd() const { return IsKeyword("END") || IsPunct("}"); }

    // Answers nullptr for an unknown name. That also settles how a bare word is read in a
    // statement: a built-in symbol is a number, and any other word is a name.
    static const Symbol* FindSymbol(const std::string& name)
    {
        for (const Symbol& s : kSymbols) {
            if (name == s.name)
                return &s;
        }
        return nullptr;
    }

    // Primary, Sum, And and Expr bind from tightest to loosest: a leading - or ~, then + and -,
    // then &, then |. So 1 | 6 & 3 + 1 is 1 | (6 & 4), which is 5. Values are unsigned 32-bit and
    // wrap.
    bool Primary(uint32_t& v)
    {
        const Token& t = Peek();
        if (t.kind == Tok::Number) {
            v = t.value;
            Next();
            return true;
        }
        // NOT belongs to Style alone, so in a plain expression it falls through to the error at
        // the end. The script's own macros were replaced before parsing, which leaves only
        // built-in symbols to look up.
        if (t.kind == Tok::Ident && !EqualNoCase(t.text, "NOT")) {
            const Symbol* s = FindSymbol(t.text);
            if (!s)
                return Fail("undefined symbol '" + t.text + "'");
            v = s->value;
            Next();
            return true;
        }
        if (Accept("(")) {
            if (!Expr(v))
                return false;
            return Expect(")");
        }
        if (Accept("-")) {
            if (!Primary(v))
                return false;
            // -1 becomes 0xFFFFFFFF. What that means is up to the caller: Coord reads it as
            // signed, while Word refuses it.
            v = 0u - v;
            return true;
        }
        if (Accept("~")) {
            if (!Primary(v))
                return false;
            v = ~v;
            return true;
        }
        return FailAt("a number");
    }
    bool Sum(uint32_t& v)
    {
        if (!Primary(v))
            return false;
        // Works from left to right, so 10 - 3 - 2 is 5.
        for (;;) {
            uint32_t w;
            if (Accept("+")) {
                if (!Primary(w))
                    return false;
                v += w;
            } else if (Accept("-")) {
                if (!Primary(w))
                    return false;
                v -= w;
            } else {
                return true;
            }
        }
    }
    bool And(uint32_t& v)
    {
        if (!Sum(v))
            return false;
        while (Accept("&")) {
            uint32_t w;
            if (!Sum(w))
                return false;
            v &= w;
        }
        return true;
    }
    bool Expr(uint32_t& v)
    {
        if (!And(v))
            return false;
        while (Accept("|")) {
            uint32_t w;
            if (!And(w))
                return false;
            v |= w;
        }
        return true;
    }
    // Styles: terms joined by '|'; "NOT x" takes x's bits away.
    bool Style(uint32_t& v)
    {
        // Changes the bits already in v, so a control can lose a default: 0x50000000 with NOT
        // WS_VISIBLE leaves 0x40000000. Terms apply in order, and a later one may set a bit again.
        // Each term is read with And and not Expr, which would take the '|' and miss a NOT behind
        // it.
        do {
            bool clear = false;
            if (IsKeyword("NOT")) {
                Next();
                clear = true;
            }
            uint32_t w;
            if (!And(w))
                return false;
            v = clear ? v & ~w : v | w;
        } while (Accept("|"));
        return true;
    }
    bool Coord(int16_t& c)
    {
        // Taken before Expr moves past the value, so that the message names the line of the
        // number.
        int line = Line();
        uint32_t v;
        if (!Expr(v))
            return false;
        // -5 arrives as 0xFFFFFFFB and becomes signed again here. 65535 is above 32767 and is
        // refused, not turned into -1.
        auto s = static_cast<int32_t>(v);
        if (s < -32768 || s > 32767)
            return m_pp.Fail(File(), line, "coordinate out of range: " + std::to_string(s));
        c = static_cast<int16_t>(s);
        return true;
    }
    // Reads a value that must fit 16 bits; what names it in the message. A negative number arrives
    // as a huge unsigned one, so -1 is out of range.
    bool Word(uint16_t& w, const char* what)
    {
        int line = Line();
        uint32_t v;
        if (!Expr(v))
            return false;
        if (v > 0xFFFF)
            return m_pp.Fail(File(), line, std::string(what) + " out of range: " + std::to_string(v));
        w = static_cast<uint16_t>(v);
        return true;
    }
    bool Text(std::string& s)
    {
        if (Peek().kind != Tok::String)
            return FailAt("a quoted string");
        s = Next().text;
        return true;
    }
    bool Text16(std::u16string& s)
    {
        std::string t;
        if (!Text(t))
            return false;
        ToUtf16(t, s); // checked when lexed
        return true;
    }

    // A resource's name or id: a number, a quoted name or an undefined word.
    bool ResName(Name& n)
    {
        const Token& t = Peek();
        // Macros are gone by now, so a word left here is either a built-in symbol, which is read
        // as a number further down, or the resource's own name.
        if (t.kind == Tok::String || (t.kind == Tok::Ident && !FindSymbol(t.text))) {
            std::string text = Upper(Next().text);
            if (text.empty())
                return Fail("empty resource name");
            // A quoted "#101" means the id 101 and not a name of four characters.
            if (text[0] == '#') {
                n.isId = true;
                uint32_t v = 0;
                for (size_t i = 1; i < text.size(); ++i) {
                    // v is tested before it grows. It is then at most 65535, and 65535 * 10 + 9
                    // fits well in 32 bits, so a long row of digits cannot wrap back into range.
                    if (text[i] < '0' || text[i] > '9' || v > 0xFFFF)
                        return Fail("malformed resource id \"" + text + "\"");
                    v = v * 10 + static_cast<uint32_t>(text[i] - '0');
                }
                if (v == 0 || v > 0xFFFF)
                    return Fail("resource id out of range: \"" + text + "\"");
                n.id = static_cast<uint16_t>(v);
                return true;
            }
            n.isId = false;
            n.text = text;
            return true;
        }
        int line = Line();
        uint32_t v;
        if (!Expr(v))
            return false;
        // 0 is refused because in the finished block an id of 0 says that a name is given instead.
        // The message shows the value as signed, so that -1 reads as it was typed.
        if (v == 0 || v > 0xFFFF)
            return m_pp.Fail(File(), line, "resource id out of range: " + std::to_string(static_cast<int32_t>(v)));
        n.isId = true;
        n.id = static_cast<uint16_t>(v);
        return true;
    }

    // Accepts these words in any order and number and drops them. The list is gone through again
    // until a whole pass finds nothing, since a word may come after one that stands later in the
    // list.
    void SkipMemoryOptions()
    {
        static const char* const kOptions[] = {"DISCARDABLE", "MOVEABLE", "FIXED", "PURE", "IMPURE",
                                               "PRELOAD", "LOADONCALL", "SHARED", "NONSHARED"};
        for (;;) {
            bool found = false;
            for (const char* o : kOptions) {
                if (IsKeyword(o)) {
                    Next();
                    found = true;
                }
            }
            if (!found)
                return;
        }
    }

    // Each resource goes through here, so this one place refuses duplicates and sets the language.
    // The same type and name may occur again under another language. The place is passed in
    // because the parser has already moved past the statement.
    bool Add(const Name& type, const Name& name, std::vector<uint8_t> data, int file, int line)
    {
        for (const Resource& r : resources) {
            if (r.type == type && r.name == name && r.language == m_language) {
                return m_pp.Fail(file, line,
                                 "resource defined twice (first at line " + std::to_string(r.line) + ")");
            }
        }
        Resource r;
        r.type = type;
        r.name = name;
        r.language = m_language;
        r.data = std::move(data);
        r.file = file;
        r.line = line;
        resources.push_back(std::move(r));
        return true;
    }
    // Names are ids by default, so only the number has to be set.
    static Name TypeId(uint16_t id)
    {
        Name n;
        n.id = id;
        return n;
    }

    // Reads the two numbers and packs them the Windows way: LANG_ENGLISH with SUBLANG_ENGLISH_US
    // is 1 << 10 | 9 = 0x409. The limits are the 10 and 6 bits that each part has.
    bool Language(uint16_t& lang)
    {
        uint32_t primary, sub;
        if (!Expr(primary) || !Expect(",") || !Expr(sub))
            return false;
        if (primary > 0x3FF || sub > 0x3F)
            return Fail("language out of range");
        lang = static_cast<uint16_t>(sub << 10 | primary);
        return true;
    }

    // Reads LANGUAGE, STRINGTABLE, or a name followed by its type. The place is taken before the
    // name, so an error about the whole resource points to the line where its statement starts.
    bool Statement()
    {
        int file = File(), line = Line();
        // These two words are tested before a name is read, so a resource can bear them as its
        // name only in quotes.
        if (IsKeyword("LANGUAGE")) {
            Next();
            return Language(m_language);
        }
        if (IsKeyword("STRINGTABLE")) {
            Next();
            return StringTable();
        }
        Name name;
        if (!ResName(name))
            return false;
        const Token& type = Peek();
        if (type.kind == Tok::Ident) {
            // The type keywords are compared before the module's own types are considered, so none
            // of these words can name such a type.
            if (EqualNoCase(type.text, "DIALOG") || EqualNoCase(type.text, "DIALOGEX")) {
                Next();
                return Dialog(name, file, line);
            }
            if (EqualNoCase(type.text, "MENU")) {
                Next();
                return Menu(name, file, line);
            }
            if (EqualNoCase(type.text, "BITMAP")) {
                Next();
                return Bitmap(name, file, line);
            }
            if (EqualNoCase(type.text, "ICON")) {
                Next();
                return IconGroup(name, false, file, line);
            }
            if (EqualNoCase(type.text, "CURSOR")) {
                Next();
                return IconGroup(name, true, file, line);
            }
            if (EqualNoCase(type.text, "RCDATA")) {
                Next();
                return RawFile(TypeId(kRtRcdata), name, file, line);
            }
            if (EqualNoCase(type.text, "DLGINIT")) {
                Next();
                return DlgInit(name, file, line);
            }
            if (EqualNoCase(type.text, "VERSIONINFO"))
                return Fail("VERSIONINFO is not written here: the build stamps every module's version record");
            static const char* const kUnsupported[] = {"MENUEX", "ACCELERATORS", "MESSAGETABLE", "TOOLBAR",
                                                       "FONT", "HTML", "TEXTINCLUDE"};
            // Without this list such a word would pass as a type of the module's own, and the
            // error would complain about a missing file name.
            for (const char* u : kUnsupported) {
                if (EqualNoCase(type.text, u))
                    return Fail(std::string(u) + " resources are not supported");
            }
        }
        // A type of the module's own: a name or a number, then a file.
        Name typeName;
        if (type.kind == Tok::Ident && !FindSymbol(type.text)) {
            typeName.isId = false;
            typeName.text = Upper(Next().text);
        } else if (type.kind == Tok::Number) {
            // A number that belongs to a standard type is accepted too. The file's bytes are then
            // stored as they are, with no check and no header taken off.
            uint16_t id;
            if (!Word(id, "resource type"))
                return false;
            if (id == 0)
                return Fail("resource type out of range: 0");
            typeName = TypeId(id);
        } else {
            return FailAt("a resource type");
        }
        return RawFile(typeName, name, file, line);
    }

    // Reads the file that a statement names, for all the types that take one. The place is noted
    // before Text moves on. A relative path starts at the folder of the file in which the name
    // stands, so an included script finds the files beside itself.
    bool ReadArt(std::string& data, std::string& fileName)
    {
        SkipMemoryOptions();
        int line = Line(), file = File();
        if (!Text(fileName))
            return false;
        std::string path = !fileName.empty() && fileName[0] == '/'
                               ? fileName
                               : m_pp.folders[static_cast<size_t>(file)] + "/" + fileName;
        if (!ReadWholeFile(path, data))
            return m_pp.Fail(file, line, "cannot read file \"" + fileName + "\"");
        // Noted only after the file was read. The list tells the caller which files the result
        // depends on.
        m_inputs.push_back(path);
        return true;
    }

    // Stores the bytes unchanged; an empty file gives a resource without data.
    bool RawFile(const Name& type, const Name& name, int file, int line)
    {
        std::string data, fileName;
        if (!ReadArt(data, fileName))
            return false;
        return Add(type, name, std::vector<uint8_t>(data.begin(), data.end()), file, line);
    }

    // A dialog's initial data: WORDs (DWORDs with an L suffix) and strings
    // (their bytes, no NUL added), which must make whole entries: WORD
    // control id, WORD message, DWORD length, that many bytes; a WORD 0
    // ends the list.
    bool DlgInit(const Name& name, int file, int line)
    {
        SkipMemoryOptions();
        if (!Begin())
            return false;
        std::vector<uint8_t> data;
        while (!AtEnd()) {
            if (Peek().kind == Tok::End)
                return FailAt("END");
            if (Peek().kind == Tok::String) {
                std::string text = Next().text;
                data.insert(data.end(), text.begin(), text.end());
            } else {
                const Token& t = Peek();
                // The value no longer shows the suffix, but the token's text does. Only the first
                // token of the expression is looked at, so the L belongs on the first number.
                bool dword = t.kind == Tok::Number && t.text.find_first_of("Ll") != std::string::npos;
                int at = Line();
                uint32_t v;
                if (!Expr(v))
                    return false;
                if (dword) {
                    Put32(data, v);
                } else {
                    // Allows 0 to 65535 and also -32768 to -1: -1 arrives as 0xFFFFFFFF and is
                    // stored as FF FF, while 70000 fails.
                    int32_t sv = static_cast<int32_t>(v);
                    if (v > 0xFFFF && (sv >= 0 || sv < -32768))
                        return m_pp.Fail(File(), at, "number out of range: " + std::to_string(v));
                    Put16(data, v & 0xFFFF);
                }
            }
            // The comma is optional, also after the last value.
            Accept(",");
        }
        Next();
        // The entries must fit exactly.
        size_t at = 0;
        // For 1001, 0x403, 3, 0, "ab\0", 0 the data is 13 bytes. The words 3 and 0 form the length
        // 3, so the first entry takes 8 + 3 bytes, at becomes 11, and the word there is the
        // closing 0 at the very end.
        for (;;) {
            if (at + 2 > data.size())
                return m_pp.Fail(file, line, "DLGINIT does not end with a 0");
            uint16_t id = static_cast<uint16_t>(data[at] | data[at + 1] << 8);
            if (id == 0) {
                // The closing 0 must be the last word, otherwise entries behind it would be lost
                // to a reader without notice.
                if (at + 2 != data.size())
                    return m_pp.Fail(file, line, "DLGINIT has data after its closing 0");
                break;
            }
            if (at + 8 > data.size())
                return m_pp.Fail(file, line, "DLGINIT entry for control " + std::to_string(id) + " is cut short");
            uint32_t length = static_cast<uint32_t>(data[at + 4] | data[at + 5] << 8 | data[at + 6] << 16 |
                                                    static_cast<uint32_t>(data[at + 7]) << 24);
            // Compares with the bytes that are left instead of adding to at, so a huge length
            // cannot wrap. The test for at + 8 above keeps the subtraction from going below 0.
            if (length > data.size() - at - 8)
                return m_pp.Fail(file, line,
                                 "DLGINIT entry for control " + std::to_string(id) + " is shorter than its length " +
                                     std::to_string(length));
            at += 8 + length;
        }
        return Add(TypeId(kRtDlgInit), name, std::move(data), file, line);
    }

    bool Bitmap(const Name& name, int file, int line)
    {
        std::string data, fileName;
        int at = Line();
        if (!ReadArt(data, fileName))
            return false;
        // A .bmp file: the 14-byte file header, then the info header.
        if (data.size() < 14 + 12 || data[0] != 'B' || data[1] != 'M')
            return m_pp.Fail(file, at, "\"" + fileName + "\" is not a BMP file");
        // The info header begins with its own size. 12 is the size of the oldest, smallest form,
        // and the length test above guarantees that these four bytes exist.
        uint32_t headerSize = Get32(data, 14);
        if (headerSize < 12 || 14 + static_cast<size_t>(headerSize) > data.size())
            return m_pp.Fail(file, at, "\"" + fileName + "\" has a malformed bitmap header");
        // A bitmap resource starts at the info header, so the file header is left out: a file of
        // 70 bytes gives 56 bytes of data.
        return Add(TypeId(kRtBitmap), name, std::vector<uint8_t>(data.begin() + 14, data.end()), file, line);
    }

    // An .ico or .cur file: its images become RT_ICON or RT_CURSOR
    // resources of their own ids, listed by an RT_GROUP_ICON or
    // RT_GROUP_CURSOR resource of the given name.
    bool IconGroup(const Name& name, bool cursor, int file, int line)
    {
        std::string data, fileName;
        int at = Line();
        if (!ReadArt(data, fileName))
            return false;
        std::string what = "\"" + fileName + "\" is not " + (cursor ? "a cursor" : "an icon") + " file";
        // The file opens with three words: 0, then 1 for icons or 2 for cursors, then the image
        // count. A cursor file under ICON is therefore refused, and so is the reverse.
        if (data.size() < 6 || Get16(data, 0) != 0 || Get16(data, 2) != (cursor ? 2 : 1))
            return m_pp.Fail(file, at, what);
        uint16_t count = Get16(data, 4);
        // One 16-byte entry for each image follows the 6-byte header. This test keeps the reads of
        // the entries below inside the data.
        if (count == 0 || data.size() < 6 + 16u * count)
            return m_pp.Fail(file, at, what);
        std::vector<uint8_t> group;
        Put16(group, 0);
        Put16(group, cursor ? 2 : 1);
        Put16(group, count);
        for (uint16_t i = 0; i < count; ++i) {
            size_t e = 6 + 16u * i;
            uint32_t bytes = Get32(data, e + 8), offset = Get32(data, e + 12);
            // At least 16 bytes are needed because the bit count is read at offset + 14 of the
            // image. The size is compared with what is left behind offset, so a large size cannot
            // wrap.
            if (bytes < 16 || offset > data.size() || bytes > data.size() - offset)
                return m_pp.Fail(file, at, "\"" + fileName + "\" has an image outside the file");
            uint16_t& next = cursor ? m_nextCursor : m_nextIcon;
            // The counter has wrapped after id 65535. Going on would hand out 0 and then ids that
            // are already in use.
            if (next == 0)
                return m_pp.Fail(file, at, "too many images");
            uint16_t id = next++;
            std::vector<uint8_t> image;
            auto width = static_cast<uint8_t>(data[e]), height = static_cast<uint8_t>(data[e + 1]);
            // The image's own header tells its bit count (a PNG image: 32).
            bool png = bytes >= 8 && data.compare(offset, 4, "\x89PNG") == 0;
            // In a bitmap image the bit count is the word at byte 14 of its info header. A PNG
            // image has no such header, so its bytes there mean something else.
            uint16_t planes = 1, bitCount = png ? 32 : Get16(data, offset + 14);
            if (cursor) {
                // In a cursor file these two words of the entry are the hot spot, not planes and
                // bit count. The group entry has no place for them, so they go in front of the
                // image, which is why its size is given as bytes + 4 below.
                Put16(image, Get16(data, e + 4)); // hot spot
                Put16(image, Get16(data, e + 6));
            } else {
                // An icon's entry states planes and bit count itself. A bit count of 0 means it
                // was left out, and the one from the image stays.
                planes = Get16(data, e + 4);
                if (Get16(data, e + 6))
                    bitCount = Get16(data, e + 6);
            }
            image.insert(image.end(), data.begin() + offset, data.begin() + offset + bytes);
            if (!Add(TypeId(cursor ? kRtCursor : kRtIcon), TypeId(id), std::move(image), file, line))
                return false;
            if (cursor) {
                // A byte cannot hold 256, so the file writes 0 for it; here the fields are words
                // and take the full number. The height is doubled because it covers the colour
                // image and the mask above each other: 32 becomes 64.
                Put16(group, width ? width : 256);
                Put16(group, (height ? height : 256) * 2u);
                Put16(group, 1);
                Put16(group, bitCount);
                Put32(group, bytes + 4);
            } else {
                // An icon's fields stay bytes, so 0 still stands for 256. They are width, height
                // and colour count, followed by a reserved 0.
                group.push_back(static_cast<uint8_t>(data[e]));
                group.push_back(static_cast<uint8_t>(data[e + 1]));
                group.push_back(static_cast<uint8_t>(data[e + 2]));
                group.push_back(0);
                Put16(group, planes);
                Put16(group, bitCount);
                Put32(group, bytes);
            }
            // The id takes the place of the file offset, which has no meaning in the block. A
            // group entry is thus 14 bytes long, against 16 in the file.
            Put16(group, id);
        }
        // Added after the images, so each id in the group already belongs to an accepted resource.
        return Add(TypeId(cursor ? kRtGroupCursor : kRtGroupIcon), name, std::move(group), file, line);
    }

    // Only gathers the strings; FlushStrings makes the resources. Id 1 in one table and id 5 in
    // another belong to the same block, so no table can be finished by itself.
    bool StringTable()
    {
        SkipMemoryOptions();
        uint16_t saved = m_language;
        // CHARACTERISTICS and VERSION are read and dropped. LANGUAGE holds for this table only, as
        // the old value is put back at its end.
        while (IsKeyword("LANGUAGE") || IsKeyword("CHARACTERISTICS") || IsKeyword("VERSION")) {
            bool lang = IsKeyword("LANGUAGE");
            Next();
            uint32_t ignored;
            if (lang ? !Language(m_language) : !Expr(ignored))
                return false;
        }
        if (!Begin())
            return false;
        while (!AtEnd()) {
            if (Peek().kind == Tok::End)
                return FailAt("END");
            int file = File(), line = Line();
            uint16_t id;
            if (!Word(id, "string id"))
                return false;
            // The comma between id and text is optional.
            Accept(",");
            std::string text;
            if (!Text(text))
                return false;
            // The limit is in UTF-8 bytes, not characters, because the block stores the length in
            // one word.
            if (text.size() > 0xFFFF)
                return m_pp.Fail(file, line, "string too long");
            // The language is part of the key, so an id may be given once for each language, in
            // one table or in several.
            auto key = std::make_pair(m_language, id);
            auto it = m_strings.find(key);
            if (it != m_strings.end())
                return m_pp.Fail(file, line,
                                 "string " + std::to_string(id) + " defined twice (first at line " +
                                     std::to_string(it->second.line) + ")");
            m_strings[key] = {text, file, line};
        }
        Next();
        m_language = saved;
        return true;
    }

    // Strings go in blocks of 16: block n + 1 holds ids 16n to 16n + 15,
    // each a WORD byte count, the UTF-8 bytes and a NUL.
    bool FlushStrings()
    {
        // The map sorts by language and block id, whatever the order of the tables in the script.
        // The entries are pointers into m_strings, which must not change before this method ends.
        std::map<std::pair<uint16_t, uint16_t>, std::vector<const StringEntry*>> blocks;
        for (const auto& [key, entry] : m_strings) {
            // Id 17 goes to block 17 / 16 + 1 = 2, slot 1, and id 65535 to block 4096, slot 15.
            // resize fills the 16 slots with null the first time and does nothing after that.
            auto& block = blocks[{key.first, static_cast<uint16_t>(key.second / 16 + 1)}];
            block.resize(16, nullptr);
            block[key.second % 16] = &entry;
        }
        uint16_t saved = m_language;
        for (const auto& [key, entries] : blocks) {
            std::vector<uint8_t> data;
            int file = 0, line = 0;
            for (const StringEntry* e : entries) {
                // A missing string still takes its 3 bytes, because a slot is found by counting
                // entries from the start. It looks the same as a string defined as empty.
                if (!e) {
                    Put16(data, 0);
                    data.push_back(0);
                    continue;
                }
                // The first string present gives the place for messages. A block exists only if it
                // has one, and lines count from 1, so 0 means not yet found.
                if (!line) {
                    file = e->file;
                    line = e->line;
                }
                Put16(data, static_cast<uint32_t>(e->text.size()));
                data.insert(data.end(), e->text.begin(), e->text.end());
                data.push_back(0);
            }
            // Add takes the language from the parser's state, so that is set for each block and
            // put back after the loop.
            m_language = key.first;
            if (!Add(TypeId(kRtString), TypeId(key.second), std::move(data), file, line))
                return false;
        }
        m_language = saved;
        return true;
    }

    // DLGTEMPLATEEX with DLGITEMTEMPLATEEX items.
    struct Item {
        // id has all 32 bits, so that IDC_STATIC with 0xFFFFFFFF fits.
        uint32_t helpId = 0, exStyle = 0, style = 0, id = 0;
        int16_t x = 0, y = 0, cx = 0, cy = 0;
        // 0 means that the class is given by className.
        uint16_t classOrdinal = 0;
        std::u16string className;
        bool titleIsOrdinal = false;
        uint16_t titleOrdinal = 0;
        std::u16string title;
    };

    // The word 0xFFFF in front tells the reader that a number follows and not text. Class, title
    // and menu all use this form.
    static void PutNameOrOrdinal(std::vector<uint8_t>& b, bool isOrdinal, uint16_t ordinal, const std::u16string& s)
    {
        if (isOrdinal) {
            Put16(b, 0xFFFF);
            Put16(b, ordinal);
        } else {
            PutText16(b, s);
        }
    }

    static void SetClass(Item& item, const std::string& name)
    {
        // The order counts: the index added to 0x80 gives the fixed Windows class numbers, from
        // 0x80 for Button to 0x85 for ComboBox.
        static const char* const kClasses[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
        for (uint16_t i = 0; i < 6; ++i) {
            if (EqualNoCase(name, kClasses[i])) {
                item.classOrdinal = static_cast<uint16_t>(0x80 + i);
                return;
            }
        }
        // Any other class is stored by name, and classOrdinal stays 0 to say so.
        ToUtf16(name, item.className);
    }

    // A control's text may also be a number, such as the id of the picture that a static control
    // shows. It is stored as an ordinal and not as digits.
    bool ControlText(Item& item)
    {
        if (Peek().kind == Tok::String)
            return Text16(item.title);
        uint16_t ordinal;
        if (!Word(ordinal, "control text"))
            return false;
        item.titleIsOrdinal = true;
        item.titleOrdinal = ordinal;
        return true;
    }

    // The chain stops at the first part that fails, so the message is about that part.
    bool Rect(Item& item)
    {
        return Coord(item.x) && Expect(",") && Coord(item.y) && Expect(",") && Coord(item.cx) && Expect(",") &&
               Coord(item.cy);
    }

    // [, style [, exstyle [, helpid]]]
    bool Tail(Item& item, bool styleGiven)
    {
        // CONTROL has read its style already, so the next comma there opens the extended style.
        // Elsewhere the style changes the keyword's defaults: LTEXT starts as 0x50020000, and NOT
        // WS_GROUP makes it 0x50000000.
        if (!styleGiven && Accept(",")) {
            if (!Style(item.style))
                return false;
        }
        if (Accept(",")) {
            if (!Expr(item.exStyle))
                return false;
            if (Accept(",") && !Expr(item.helpId))
                return false;
        }
        return true;
    }

    // Fills one item from any of three forms: CONTROL, which spells out class and style; ICON,
    // whose size may be left out; and the short keywords, whose class and style come from the
    // table.
    bool Control(Item& item)
    {
        // A short keyword with the class and style it stands for. textFirst says whether a text
        // comes before the id, as it does for PUSHBUTTON but not for EDITTEXT.
        struct Kind {
            const char* keyword;
            const char* cls;
            uint32_t style;
            bool textFirst;
        };
        static const Kind kKinds[] = {
            {"LTEXT", "Static", 0x0u | WS_GROUP, true},
            {"RTEXT", "Static", 0x2u | WS_GROUP, true},
            {"CTEXT", "Static", 0x1u | WS_GROUP, true},
            {"PUSHBUTTON", "Button", 0x0u | WS_TABSTOP, true},
            {"DEFPUSHBUTTON", "Button", 0x1u | WS_TABSTOP, true},
            {"CHECKBOX", "Button", 0x2u | WS_TABSTOP, true},
            {"AUTOCHECKBOX", "Button", 0x3u | WS_TABSTOP, true},
            {"RADIOBUTTON", "Button", 0x4u | WS_TABSTOP, true},
            {"STATE3", "Button", 0x5u | WS_TABSTOP, true},
            {"AUTO3STATE", "Button", 0x6u | WS_TABSTOP, true},
            {"GROUPBOX", "Button", 0x7u, true},
            {"AUTORADIOBUTTON", "Button", 0x9u | WS_TABSTOP, true},
            {"PUSHBOX", "Button", 0xAu | WS_TABSTOP, true},
            {"EDITTEXT", "Edit", 0x0u | WS_BORDER | WS_TABSTOP, false},
            {"COMBOBOX", "ComboBox", 0x1u | WS_TABSTOP, false},
            {"LISTBOX", "ListBox", 0x1u | WS_BORDER | WS_VSCROLL, false},
            {"SCROLLBAR", "ScrollBar", 0x0u, false},
        };
        // The start value for all forms, so a script writes NOT WS_VISIBLE to get a hidden
        // control.
        item.style = WS_CHILD | WS_VISIBLE;
        if (IsKeyword("CONTROL")) {
            Next();
            std::string cls;
            // Here the style stands before the rectangle, so it is read now and Tail is told not
            // to expect it again.
            if (!ControlText(item) || !Expect(",") || !Expr(item.id) || !Expect(",") || !Text(cls) || !Expect(",") ||
                !Style(item.style) || !Expect(",") || !Rect(item))
                return false;
            SetClass(item, cls);
            return Tail(item, true);
        }
        if (IsKeyword("ICON")) {
            // ICON name, id, x, y [, cx, cy [, style [, exstyle]]]
            Next();
            item.style |= 0x3u; // SS_ICON
            if (!ControlText(item) || !Expect(",") || !Expr(item.id) || !Expect(",") || !Coord(item.x) ||
                !Expect(",") || !Coord(item.y))
                return false;
            SetClass(item, "Static");
            // Without a size cx and cy stay 0. Style and extended style can follow only if the
            // size is given.
            if (Accept(",")) {
                if (!Coord(item.cx) || !Expect(",") || !Coord(item.cy))
                    return false;
                return Tail(item, false);
            }
            return true;
        }
        for (const Kind& k : kKinds) {
            if (!IsKeyword(k.keyword))
                continue;
            Next();
            // The defaults go in before Tail reads the script's style, so that a NOT there can
            // take them away.
            item.style |= k.style;
            SetClass(item, k.cls);
            if (k.textFirst) {
                if (!ControlText(item) || !Expect(","))
                    return false;
            }
            if (!Expr(item.id) || !Expect(",") || !Rect(item))
                return false;
            return Tail(item, false);
        }
        return FailAt("a control");
    }

    // Reads the whole dialog before writing any of it, because the style and the number of
    // controls stand at the front of the template and are known only at the end.
    bool Dialog(const Name& name, int file, int line)
    {
        SkipMemoryOptions();
        int16_t x, y, cx, cy;
        uint32_t helpId = 0;
        if (!Coord(x) || !Expect(",") || !Coord(y) || !Expect(",") || !Coord(cx) || !Expect(",") || !Coord(cy))
            return false;
        if (Accept(",") && !Expr(helpId))
            return false;
        // Holds when there is no STYLE statement: 0x80880000, which a CAPTION raises to
        // 0x80C80000.
        uint32_t style = WS_POPUP | WS_BORDER | WS_SYSMENU, exStyle = 0;
        bool caption = false, font = false;
        std::u16string title, face;
        uint16_t pointSize = 0, weight = 0;
        uint32_t italic = 0, charset = 1;
        bool menuGiven = false, classGiven = false;
        Name menu;
        // Only the class fields of this item are used, for the CLASS statement.
        Item klass;
        uint16_t saved = m_language;
        // The statements may come in any order. The first word that is none of them ends the loop
        // and must then be BEGIN.
        for (;;) {
            if (IsKeyword("STYLE")) {
                Next();
                // A STYLE statement replaces the default style and does not add to it. A NOT in it
                // can only take away bits named earlier in the same statement.
                style = 0;
                if (!Style(style))
                    return false;
            } else if (IsKeyword("EXSTYLE")) {
                Next();
                if (!Expr(exStyle))
                    return false;
            } else if (IsKeyword("CAPTION")) {
                Next();
                if (!Text16(title))
                    return false;
                caption = true;
            } else if (IsKeyword("FONT")) {
                Next();
                if (!Word(pointSize, "font size") || !Expect(",") || !Text16(face))
                    return false;
                // Each further part may be left out together with those behind it. The start
                // values above then hold: weight 0, not italic, character set 1.
                if (Accept(",")) {
                    if (!Word(weight, "font weight"))
                        return false;
                    if (Accept(",")) {
                        if (!Expr(italic))
                            return false;
                        if (Accept(",") && !Expr(charset))
                            return false;
                    }
                }
                font = true;
            } else if (IsKeyword("MENU")) {
                Next();
                if (!ResName(menu))
                    return false;
                menuGiven = true;
            } else if (IsKeyword("CLASS")) {
                Next();
                if (Peek().kind == Tok::String) {
                    if (!Text16(klass.className))
                        return false;
                } else {
                    if (!Word(klass.classOrdinal, "class"))
                        return false;
                }
                classGiven = true;
            } else if (IsKeyword("LANGUAGE")) {
                Next();
                if (!Language(m_language))
                    return false;
            } else if (IsKeyword("CHARACTERISTICS") || IsKeyword("VERSION")) {
                Next();
                uint32_t ignored;
                if (!Expr(ignored))
                    return false;
            } else {
                break;
            }
        }
        // Done after the loop, so it does not matter whether STYLE stands before or after CAPTION
        // and FONT.
        if (caption)
            style |= WS_CAPTION;
        // The style bit and the font data must agree, since a reader expects a font behind the
        // title whenever the bit is set. A FONT statement therefore sets it, and the bit without a
        // font is an error. DS_SHELLFONT, 0x48, contains the bit as well.
        if (font)
            style |= DS_SETFONT;
        else if (style & DS_SETFONT)
            return m_pp.Fail(file, line, "DS_SETFONT without a FONT statement");
        if (!Begin())
            return false;
        std::vector<Item> items;
        while (!AtEnd()) {
            if (Peek().kind == Tok::End)
                return FailAt("END");
            Item item;
            if (!Control(item))
                return false;
            items.push_back(std::move(item));
        }
        Next();
        // The template holds the count in one word.
        if (items.size() > 0xFFFF)
            return Fail("too many controls");
        std::vector<uint8_t> b;
        // The words 1 and 0xFFFF mark the extended template; a plain one would begin with its
        // style. The order of all the fields below is fixed by that format.
        Put16(b, 1);
        Put16(b, 0xFFFF);
        Put32(b, helpId);
        Put32(b, exStyle);
        Put32(b, style);
        Put16(b, static_cast<uint32_t>(items.size()));
        Put16(b, static_cast<uint16_t>(x));
        Put16(b, static_cast<uint16_t>(y));
        Put16(b, static_cast<uint16_t>(cx));
        Put16(b, static_cast<uint16_t>(cy));
        // A single 0 word stands for no menu, and likewise for the default class below.
        if (!menuGiven)
            Put16(b, 0);
        else {
            std::u16string m;
            ToUtf16(menu.text, m);
            PutNameOrOrdinal(b, menu.isId, menu.id, m);
        }
        if (!classGiven)
            Put16(b, 0);
        else
            PutNameOrOrdinal(b, klass.className.empty(), klass.classOrdinal, klass.className);
        PutText16(b, title);
        // These fields exist only together with DS_SETFONT, which was set above under the same
        // condition. Without it the items follow the title directly.
        if (font) {
            Put16(b, pointSize);
            Put16(b, weight);
            b.push_back(static_cast<uint8_t>(italic ? 1 : 0));
            b.push_back(static_cast<uint8_t>(charset));
            PutText16(b, face);
        }
        for (const Item& item : items) {
            // Each item starts at a multiple of 4 from the start of the template. Layout puts the
            // template itself at a multiple of 8, so this still holds inside the block.
            Align4(b);
            Put32(b, item.helpId);
            Put32(b, item.exStyle);
            Put32(b, item.style);
            Put16(b, static_cast<uint16_t>(item.x));
            Put16(b, static_cast<uint16_t>(item.y));
            Put16(b, static_cast<uint16_t>(item.cx));
            Put16(b, static_cast<uint16_t>(item.cy));
            Put32(b, item.id);
            PutNameOrOrdinal(b, item.classOrdinal != 0, item.classOrdinal, item.className);
            PutNameOrOrdinal(b, item.titleIsOrdinal, item.titleOrdinal, item.title);
            Put16(b, 0); // no creation data
        }
        // Must come before the old language is put back, so that a LANGUAGE inside the dialog
        // applies to it.
        bool ok = Add(TypeId(kRtDialog), name, std::move(b), file, line);
        m_language = saved;
        return ok;
    }

    // A menu template: the header (version 0, offset 0), then items, each
    // WORD flags, WORD id (not for popups), the UTF-16 text; MF_END marks
    // the last item of each level.
    bool MenuItems(std::vector<uint8_t>& b, int depth)
    {
        // The menu itself is depth 0 and each POPUP is one deeper, so the limit bounds the
        // recursion.
        if (depth > 32)
            return Fail("menus nested too deeply");
        if (!Begin())
            return false;
        // Where the flags of this level's latest item stand, or SIZE_MAX while there is none. An
        // offset is kept and not a pointer, because b moves in memory as it grows.
        size_t lastFlags = SIZE_MAX;
        while (!AtEnd()) {
            if (Peek().kind == Tok::End)
                return FailAt("END");
            if (IsKeyword("MENUITEM")) {
                Next();
                lastFlags = b.size();
                if (IsKeyword("SEPARATOR")) {
                    Next();
                    // A separator is an item with flags 0, id 0 and empty text, so these are three
                    // 0 words.
                    Put16(b, 0);
                    Put16(b, 0);
                    Put16(b, 0);
                    continue;
                }
                std::u16string text;
                uint16_t id;
                if (!Text16(text) || !Expect(",") || !Word(id, "menu item id"))
                    return false;
                uint16_t flags;
                if (!MenuOptions(flags))
                    return false;
                Put16(b, flags);
                Put16(b, id);
                PutText16(b, text);
            } else if (IsKeyword("POPUP")) {
                Next();
                std::u16string text;
                uint16_t flags;
                if (!Text16(text) || !MenuOptions(flags))
                    return false;
                // Noted before the nested call, which appends the popup's own items behind this
                // one and keeps a lastFlags of its own.
                lastFlags = b.size();
                Put16(b, flags | 0x10u); // MF_POPUP
                PutText16(b, text);
                if (!MenuItems(b, depth + 1))
                    return false;
            } else {
                return FailAt("MENUITEM or POPUP");
            }
        }
        // The mark for the last item needs an item to stand on, so a level without any is an
        // error.
        if (lastFlags == SIZE_MAX)
            return Fail(depth ? "empty POPUP" : "empty MENU");
        Next();
        // The flags are little-endian, so 0x80 belongs in the byte at this offset. A last item
        // with GRAYED goes from 0x0001 to 0x0081, and a last popup from 0x0010 to 0x0090.
        b[lastFlags] |= 0x80; // MF_END
        return true;
    }

    // Options may be parted by commas or just by blanks, but a comma must be followed by an
    // option. GRAYED, CHECKED gives 0x1 | 0x8 = 0x9.
    bool MenuOptions(uint16_t& flags)
    {
        struct Option {
            const char* name;
            uint16_t flag;
        };
        static const Option kOptions[] = {{"GRAYED", 0x1},       {"INACTIVE", 0x2},   {"CHECKED", 0x8},
                                          {"MENUBARBREAK", 0x20}, {"MENUBREAK", 0x40}, {"HELP", 0x4000}};
        flags = 0;
        for (;;) {
            bool comma = Accept(",");
            bool found = false;
            for (const Option& o : kOptions) {
                if (IsKeyword(o.name)) {
                    Next();
                    flags = static_cast<uint16_t>(flags | o.flag);
                    found = true;
                    break;
                }
            }
            if (!found) {
                if (comma)
                    return FailAt("a menu item option");
                return true;
            }
        }
    }

    bool Menu(const Name& name, int file, int line)
    {
        SkipMemoryOptions();
        uint16_t saved = m_language;
        // These stand before BEGIN. A LANGUAGE here applies to this menu alone, since the old
        // value comes back after Add.
        while (IsKeyword("LANGUAGE") || IsKeyword("CHARACTERISTICS") || IsKeyword("VERSION")) {
            bool lang = IsKeyword("LANGUAGE");
            Next();
            uint32_t ignored;
            if (lang ? !Language(m_language) : !Expr(ignored))
                return false;
        }
        std::vector<uint8_t> b;
        Put16(b, 0);
        Put16(b, 0);
        if (!MenuItems(b, 0))
            return false;
        bool ok = Add(TypeId(kRtMenu), name, std::move(b), file, line);
        m_language = saved;
        return ok;
    }
};

// Offsets count from the start of the block. The generated array is aligned to 16 bytes, so data
// at a multiple of 8 here is aligned in memory too.
void Align8(std::vector<uint8_t>& b)
{
    while (b.size() % 8)
        b.push_back(0);
}

// The block: "ZKRS", version 1, the entry count, 0; then the entries (32
// bytes each: type id, type name offset, name id, name offset, language,
// data offset, data size, 0), the names (NUL-terminated, upper case) and
// the data, each aligned to 8 bytes. An id of 0 means the name is given.
std::vector<uint8_t> Layout(std::vector<Resource>& resources)
{
    // Orders by type, then name, then language, so that the entries of one type stand together.
    // Add has refused equal keys, so no two entries tie.
    std::stable_sort(resources.begin(), resources.end(), [](const Resource& a, const Resource& b) {
        if (!(a.type == b.type))
            return a.type < b.type;
        if (!(a.name == b.name))
            return a.name < b.name;
        return a.language < b.language;
    });
    std::vector<uint8_t> b{'Z', 'K', 'R', 'S'};
    Put32(b, 1);
    Put32(b, static_cast<uint32_t>(resources.size()));
    Put32(b, 0);
    size_t table = b.size();
    // The whole table is set aside as zeros first, so names and data can be appended behind it
    // while the entries are filled in. With two resources it ends at 16 + 64 = 80, where the first
    // name would go. The last word of each entry is not written again and stays 0.
    b.resize(table + 32 * resources.size());
    std::map<std::string, uint32_t> names;
    // Stores each different text once, shared by types and names. 0 can mean no name because the
    // header stands there, so no text has that offset.
    auto nameOffset = [&](const Name& n) -> uint32_t {
        if (n.isId)
            return 0;
        auto it = names.find(n.text);
        if (it != names.end())
            return it->second;
        auto at = static_cast<uint32_t>(b.size());
        b.insert(b.end(), n.text.begin(), n.text.end());
        b.push_back(0);
        names[n.text] = at;
        return at;
    };
    // Writes by index, since appending a name may move b in memory. Where nameOffset gives the
    // value, it has finished appending before the write begins.
    auto set32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    // Two passes, so that all the names come before the first data.
    for (size_t i = 0; i < resources.size(); ++i) {
        const Resource& r = resources[i];
        size_t e = table + 32 * i;
        set32(e, r.type.isId ? r.type.id : 0);
        set32(e + 4, nameOffset(r.type));
        set32(e + 8, r.name.isId ? r.name.id : 0);
        set32(e + 12, nameOffset(r.name));
        set32(e + 16, r.language);
    }
    for (size_t i = 0; i < resources.size(); ++i) {
        // The first call also fills the gap behind the names, which have any length.
        Align8(b);
        size_t e = table + 32 * i;
        set32(e + 20, static_cast<uint32_t>(b.size()));
        set32(e + 24, static_cast<uint32_t>(resources[i].data.size()));
        b.insert(b.end(), resources[i].data.begin(), resources[i].data.end());
    }
    // Makes the size of the block a multiple of 8 as well.
    Align8(b);
    return b;
}

} // namespace

// Relative names in the script start at the script's own folder, and messages show path as it was
// given. A file that cannot be read has no line to report.
bool CResourceCompiler::CompileFile(const std::string& path)
{
    std::string text;
    m_inputs.clear();
    if (!ReadWholeFile(path, text)) {
        m_error = path + ": cannot read the file";
        return false;
    }
    return CompileText(text, path, FolderOf(path));
}

// Runs preprocessor, parser and layout in turn, each only if the one before succeeded. name
// appears in messages and need not be a real file; folder is where relative file names start. The
// block is emptied first and filled by the last step, so it stays empty after a failure.
bool CResourceCompiler::CompileText(const std::string& text, const std::string& name, const std::string& folder)
{
    m_block.clear();
    m_error.clear();
    // Puts the script at the front of the list; included files and then the files read by the
    // parser come behind it.
    if (m_inputs.empty() || m_inputs.front() != name)
        m_inputs.insert(m_inputs.begin(), name);
    CPreprocessor pp;
    pp.inputs = &m_inputs;
    if (!pp.Run(text, name, folder)) {
        m_error = pp.error;
        return false;
    }
    // The parser refers to pp and its tokens, so pp has to live as long as the parser does.
    CParser parser(pp, m_inputs);
    if (!parser.Run()) {
        // The parser reports through the preprocessor, so the message is in pp here too.
        m_error = pp.error;
        return false;
    }
    // The sum is 64-bit, so it cannot wrap before the test. 40 for each resource covers its
    // 32-byte entry and up to 7 bytes of padding.
    uint64_t total = 0;
    for (const Resource& r : parser.resources)
        total += r.data.size() + 40;
    if (total > 0x7FFFFFFFu) {
        m_error = name + ": the resources are too large";
        return false;
    }
    // Sorts the parser's list in place, which does no harm as the parser is done.
    m_block = Layout(parser.resources);
    return true;
}

// Writes the block as a C++ array with a function that returns it. origin appears only in the
// comment on the first line.
std::string CResourceCompiler::EmbeddingSource(const std::vector<uint8_t>& block, const std::string& origin)
{
    std::string s = "// Generated by zkrc from " + origin + ": the module's resources.\n";
    s += "alignas(16) static const unsigned char kZkResources[] = {\n";
    static const char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < block.size(); ++i) {
        s += "0x";
        // The upper four bits give the first digit, so 167 is written as 0xa7.
        s += kHex[block[i] >> 4];
        s += kHex[block[i] & 15];
        // Breaks the line after 16 values. The comma after the last value is allowed in an
        // initializer list.
        s += (i % 16 == 15) ? ",\n" : ",";
    }
    // C++ has no arrays of length 0, so an empty block gets one byte to keep the source valid.
    if (block.empty())
        s += "0";
    s += "};\n";
    // The C name and default visibility let the function be looked up from outside the module, and
    // used keeps it although nothing in this source calls it. The array is static, so a caller
    // must not free the pointer.
    s += "extern \"C\" __attribute__((visibility(\"default\"), used)) const unsigned char* "
         "ZkModuleResources(unsigned long* size)\n{\n    *size = sizeof kZkResources;\n    return kZkResources;\n}\n";
    return s;
}
