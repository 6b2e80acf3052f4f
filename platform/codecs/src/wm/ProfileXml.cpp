// Profile text: <profile> with one <streamconfig> a stream, each holding a
// <wmmediatype> with a <waveformatex> or a <videoinfoheader>.
#include "wm/ProfileData.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <limits>
#include <type_traits>
#include <cstdio>
#include <cstring>
#include <memory>

namespace platcodecs {

// Joins surrogate pairs into one code point, puts U+FFFD in place of an unpaired surrogate, and
// writes one to four bytes depending on the value. U+00E9 becomes C3 A9: 0xC0 | 3, then 0x80 |
// 0x29.
std::string ToUtf8(const std::u16string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The index moves on to
        // the second half here, so the loop does not read that unit again. The length test keeps a
        // high surrogate at the very end from reading past the text.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Decodes without ever failing: a byte that cannot start a sequence, or a sequence cut off by the
// end of the text, becomes U+FFFD and the loop moves on by one byte.
std::u16string ToUtf16(const std::string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        char32_t c = 0xFFFD;
        // The sequence length comes from the top bits of the first byte: 0 is one byte, 110 two,
        // 1110 three and 11110 four. E2 shifted right by 4 is 14, so three bytes. Zero marks a
        // byte that starts nothing.
        size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > text.size()) {
            ++i;
        } else {
            // Keeps the payload bits of the first byte; each following byte then adds six more. E2
            // 82 AC goes 0x2, 0x82, 0x20AC, the euro sign.
            c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
            for (size_t k = 1; k < n; ++k)
                c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            i += n;
        }
        // Beyond 16 bits a surrogate pair is needed. U+1F600 less 0x10000 is 0xF600, whose upper
        // ten bits give D83D and lower ten DE00.
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            // Four bytes can encode values above 10FFFF, which UTF-16 cannot express, so these are
            // replaced as well.
            out += static_cast<char16_t>(c > 0x10FFFF ? 0xFFFD : c);
        }
    }
    return out;
}

namespace {

std::string GuidText(const GUID& g)
{
    // The text is 38 characters long and needs one more byte for the terminator.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                  g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return buffer;
}

// Reads exactly this number of hex digits. from_chars stops without an error at the first other
// character, so the end pointer is compared too: "1G" with two digits is refused.
bool Hex(const std::string& s, size_t at, size_t digits, unsigned long long& value)
{
    if (at + digits > s.size())
        return false;
    auto r = std::from_chars(s.data() + at, s.data() + at + digits, value, 16);
    return r.ec == std::errc() && r.ptr == s.data() + at + digits;
}

bool ParseGuid(const std::string& s, GUID& g)
{
    // The length is tested first, which makes the fixed positions after it valid: braces at 0 and
    // 37, dashes at 9, 14, 19 and 24.
    if (s.size() != 38 || s[0] != '{' || s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-' || s[37] != '}')
        return false;
    unsigned long long v = 0;
    if (!Hex(s, 1, 8, v))
        return false;
    // The cast loses nothing, since eight hex digits fill 32 bits at most; the four- and two-digit
    // groups fit their fields in the same way.
    g.Data1 = static_cast<DWORD>(v);
    if (!Hex(s, 10, 4, v))
        return false;
    g.Data2 = static_cast<WORD>(v);
    if (!Hex(s, 15, 4, v))
        return false;
    g.Data3 = static_cast<WORD>(v);
    // Two bytes stand before the last dash and six after it, so the offsets jump from 22 to 25 to
    // step over position 24.
    const size_t at[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!Hex(s, at[i], 2, v))
            return false;
        g.Data4[i] = static_cast<BYTE>(v);
    }
    return true;
}

// Covers text inside double quotes, which is how Attrs writes every value, so an apostrophe can
// stay. Working character by character keeps the & of a new entity from being escaped again.
std::string Escape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Collects attributes in the order of the Add calls, which can be chained. Each one starts with a
// space, so the text can follow a tag name directly.
struct Attrs {
    std::string text;
    template <typename T>
    Attrs& Add(const char* name, T value)
    {
        text += ' ';
        text += name;
        text += "=\"";
        // The test is for exactly std::string, the one type that is escaped. Everything else goes
        // through std::to_string as a decimal number, so a plain string literal does not compile
        // here.
        if constexpr (std::is_same_v<T, std::string>)
            text += Escape(value);
        else
            text += std::to_string(value);
        text += '"';
        return *this;
    }
};

// Attribute access of one element.
class Element {
public:
    // Points into the document tree without owning it, so an Element must not outlive the document
    // held in ParseProfileXml.
    explicit Element(xmlNode* node) : mNode(node) {}
    bool Has(const char* name) const { return xmlHasProp(mNode, reinterpret_cast<const xmlChar*>(name)) != nullptr; }
    std::string Text(const char* name) const
    {
        // libxml2 returns a copy that has to be freed. A missing attribute and an empty one both
        // come back as an empty string.
        xmlChar* v = xmlGetProp(mNode, reinterpret_cast<const xmlChar*>(name));
        std::string s = v ? reinterpret_cast<const char*>(v) : "";
        xmlFree(v);
        return s;
    }
    // A decimal number within [low, high].
    bool Number(const char* name, long long& value, long long low, long long high) const
    {
        std::string s = Text(name);
        auto r = std::from_chars(s.data(), s.data() + s.size(), value);
        // The whole text must be the number: "", "+5" and "12 " all fail. The value may have been
        // written even when the answer is false, so it counts only on true.
        return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size() && value >= low && value <= high;
    }
    template <typename T>
    bool Get(const char* name, T& out) const
    {
        // The limits come from the type of the target: a WORD takes 0 to 65535, while a signed
        // field also takes negative numbers. On failure out keeps its old value.
        long long v = 0;
        constexpr long long high = static_cast<long long>(std::numeric_limits<T>::max());
        constexpr long long low = std::is_signed_v<T> ? static_cast<long long>(std::numeric_limits<T>::min())
                                                      : 0;
        if (!Number(name, v, low, high))
            return false;
        out = static_cast<T>(v);
        return true;
    }
    xmlNode* Child(const char* name) const
    {
        // Looks at direct children only and gives the first match. Element names are compared
        // without regard to case, but attribute names, looked up by libxml2, must match exactly.
        for (xmlNode* c = mNode->children; c; c = c->next) {
            if (c->type == XML_ELEMENT_NODE && xmlStrcasecmp(c->name, reinterpret_cast<const xmlChar*>(name)) == 0)
                return c;
        }
        return nullptr;
    }

private:
    xmlNode* mNode;
};

bool ParseRect(xmlNode* node, RECT& r)
{
    // Accepts null so that ParseVideo can pass the result of Child straight in; a missing
    // rectangle fails like a bad one.
    if (!node)
        return false;
    Element e(node);
    return e.Get("left", r.left) && e.Get("top", r.top) && e.Get("right", r.right) && e.Get("bottom", r.bottom);
}

// Builds s.format as a WAVEFORMATEX with the codec data directly behind it, the layout
// WriteProfileXml takes apart again.
bool ParseWave(Element e, StreamData& s)
{
    WAVEFORMATEX w{};
    if (!e.Get("wFormatTag", w.wFormatTag) || !e.Get("nChannels", w.nChannels) ||
        !e.Get("nSamplesPerSec", w.nSamplesPerSec) || !e.Get("nAvgBytesPerSec", w.nAvgBytesPerSec) ||
        !e.Get("nBlockAlign", w.nBlockAlign) || !e.Get("wBitsPerSample", w.wBitsPerSample))
        return false;
    std::string hex = e.Text("codecdata");
    // A missing codecdata is an empty string and passes as no extra data. An odd digit count would
    // leave half a byte, and the limit of 1024 bytes also keeps the size within cbSize.
    if (hex.size() % 2 || hex.size() / 2 > 1024)
        return false;
    std::vector<BYTE> extra;
    // Two digits give one byte, so "0A1F" becomes 0A and 1F.
    for (size_t i = 0; i < hex.size(); i += 2) {
        unsigned long long v = 0;
        if (!Hex(hex, i, 2, v))
            return false;
        extra.push_back(static_cast<BYTE>(v));
    }
    w.cbSize = static_cast<WORD>(extra.size());
    s.format.resize(sizeof w + extra.size());
    std::memcpy(s.format.data(), &w, sizeof w);
    if (!extra.empty())
        std::memcpy(s.format.data() + sizeof w, extra.data(), extra.size());
    s.formattype = FORMAT_WaveFormatEx;
    return true;
}

// Each number and both rectangles are required; one that is missing or out of range fails the
// whole stream.
bool ParseVideo(Element e, StreamData& s)
{
    VIDEOINFOHEADER v{};
    if (!e.Get("dwbitrate", v.dwBitRate) || !e.Get("dwbiterrorrate", v.dwBitErrorRate) ||
        !e.Get("avgtimeperframe", v.AvgTimePerFrame) || !ParseRect(e.Child("rcsource"), v.rcSource) ||
        !ParseRect(e.Child("rctarget"), v.rcTarget))
        return false;
    xmlNode* bmi = e.Child("bitmapinfoheader");
    if (!bmi)
        return false;
    Element b(bmi);
    BITMAPINFOHEADER& h = v.bmiHeader;
    // The structure size is set here and not read from the text, and the writer leaves it out as
    // well.
    h.biSize = sizeof h;
    if (!b.Get("biwidth", h.biWidth) || !b.Get("biheight", h.biHeight) || !b.Get("biplanes", h.biPlanes) ||
        !b.Get("bibitcount", h.biBitCount) || !b.Get("bicompression", h.biCompression) ||
        !b.Get("bisizeimage", h.biSizeImage) || !b.Get("bixpelspermeter", h.biXPelsPerMeter) ||
        !b.Get("biypelspermeter", h.biYPelsPerMeter) || !b.Get("biclrused", h.biClrUsed) ||
        !b.Get("biclrimportant", h.biClrImportant))
        return false;
    s.format.resize(sizeof v);
    std::memcpy(s.format.data(), &v, sizeof v);
    s.formattype = FORMAT_VideoInfo;
    return true;
}

// Reads the stream's own attributes first, then its media type and last the format block that fits
// the major type. On false s may be half filled; ParseProfileXml drops it then.
bool ParseStream(Element e, StreamData& s)
{
    long long window = 0;
    // The chain stops at the first failure, so the range test on the number runs only after it was
    // read. The window is read as a wider type because it may be -1 or any 32-bit value.
    if (!ParseGuid(e.Text("majortype"), s.majortype) || !e.Get("streamnumber", s.number) || s.number < 1 ||
        s.number > 127 || !e.Get("bitrate", s.bitrate) || !e.Number("bufferwindow", window, -1, 0xFFFFFFFFLL))
        return false;
    // -1 turns into 0xFFFFFFFF, the default in StreamData; the writer turns it back into -1.
    s.bufferWindow = static_cast<DWORD>(window);
    // Both names are optional, as a missing attribute gives empty text.
    s.name = ToUtf16(e.Text("streamname"));
    s.connection = ToUtf16(e.Text("inputname"));
    xmlNode* mt = e.Child("wmmediatype");
    if (!mt)
        return false;
    Element m(mt);
    long long fixed = 0, temporal = 0;
    if (!ParseGuid(m.Text("subtype"), s.subtype) || !m.Number("bfixedsizesamples", fixed, 0, 1) ||
        !m.Number("btemporalcompression", temporal, 0, 1) || !m.Get("lsamplesize", s.sampleSize))
        return false;
    s.fixedSize = static_cast<BOOL>(fixed);
    s.temporal = static_cast<BOOL>(temporal);
    // The major type decides which format element is looked for. A type other than audio or video
    // is refused, and with it the whole profile.
    if (s.majortype == MEDIATYPE_Audio) {
        xmlNode* w = m.Child("waveformatex");
        return w && ParseWave(Element(w), s);
    }
    if (s.majortype == MEDIATYPE_Video) {
        xmlNode* v = m.Child("videoinfoheader");
        return v && ParseVideo(Element(v), s);
    }
    return false;
}

} // namespace

bool ParseProfileXml(const std::string& utf8, ProfileData& profile)
{
    // The size limit also guarantees that the length fits the int that xmlReadMemory takes.
    if (utf8.empty() || utf8.size() > kMaxProfileText)
        return false;
    // No network, no entity substitution, no DTD loading; errors stay quiet.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS;
    // The tree is freed on every way out of this function. All nodes used below point into it, and
    // the texts kept in the profile are copies.
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
        xmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), "profile.prx", "UTF-8", options), xmlFreeDoc);
    if (!doc)
        return false;
    // A profile has no document type: one with a DTD (and its entities) is refused.
    if (xmlGetIntSubset(doc.get()) != nullptr)
        return false;
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || xmlStrcasecmp(root->name, reinterpret_cast<const xmlChar*>("profile")) != 0)
        return false;
    Element p(root);
    // The version is required, unlike the name and the description, which may be missing and are
    // then empty.
    if (!p.Get("version", profile.version))
        return false;
    profile.name = ToUtf16(p.Text("name"));
    profile.description = ToUtf16(p.Text("description"));
    // A profile object that is used again must not keep its old streams.
    profile.streams.clear();
    for (xmlNode* c = root->children; c; c = c->next) {
        // The comparison gives zero on a match, so other elements are passed over without failing
        // the profile.
        if (c->type != XML_ELEMENT_NODE || xmlStrcasecmp(c->name, reinterpret_cast<const xmlChar*>("streamconfig")))
            continue;
        StreamData s;
        if (!ParseStream(Element(c), s))
            return false;
        // A stream number may appear once only. Two streams numbered 1 make the whole profile
        // invalid, rather than the second replacing the first.
        for (const StreamData& other : profile.streams) {
            if (other.number == s.number)
                return false;
        }
        profile.streams.push_back(std::move(s));
        if (profile.streams.size() > 127)
            return false;
    }
    return true;
}

// Writes the form ParseProfileXml reads, so attribute names must be spelled exactly as there. The
// storageformat attribute is written but not read back.
std::string WriteProfileXml(const ProfileData& profile)
{
    std::string x = "<profile" +
                    Attrs()
                        .Add("version", profile.version)
                        .Add("storageformat", 1)
                        .Add("name", ToUtf8(profile.name))
                        .Add("description", ToUtf8(profile.description))
                        .text +
                    ">\r\n";
    // Streams keep their order in the vector. A bufferWindow of 0xFFFFFFFF is written as -1, any
    // other value as an unsigned decimal.
    for (const StreamData& s : profile.streams) {
        x += "  <streamconfig" +
             Attrs()
                 .Add("majortype", GuidText(s.majortype))
                 .Add("streamnumber", s.number)
                 .Add("streamname", ToUtf8(s.name))
                 .Add("inputname", ToUtf8(s.connection))
                 .Add("bitrate", s.bitrate)
                 .Add("bufferwindow", s.bufferWindow == 0xFFFFFFFF ? -1LL : static_cast<long long>(s.bufferWindow))
                 .text +
             ">\r\n";
        x += "    <wmmediatype" +
             Attrs()
                 .Add("subtype", GuidText(s.subtype))
                 .Add("bfixedsizesamples", s.fixedSize ? 1 : 0)
                 .Add("btemporalcompression", s.temporal ? 1 : 0)
                 .Add("lsamplesize", s.sampleSize)
                 .text +
             ">\r\n";
        // The format bytes are copied into a structure only if both the format type and the length
        // fit. A stream that fits neither branch gets no format element, and ParseStream refuses
        // such text.
        if (s.formattype == FORMAT_WaveFormatEx && s.format.size() >= sizeof(WAVEFORMATEX)) {
            WAVEFORMATEX w;
            std::memcpy(&w, s.format.data(), sizeof w);
            std::string hex;
            // Everything behind the structure is codec data; the length of the vector decides how
            // much, not cbSize. Each byte becomes two digits, so 0A and 1F give "0A1F".
            for (size_t i = sizeof w; i < s.format.size(); ++i) {
                char b[3];
                std::snprintf(b, sizeof b, "%02X", s.format[i]);
                hex += b;
            }
            x += "      <waveformatex" +
                 Attrs()
                     .Add("wFormatTag", w.wFormatTag)
                     .Add("nChannels", w.nChannels)
                     .Add("nSamplesPerSec", w.nSamplesPerSec)
                     .Add("nAvgBytesPerSec", w.nAvgBytesPerSec)
                     .Add("nBlockAlign", w.nBlockAlign)
                     .Add("wBitsPerSample", w.wBitsPerSample)
                     .Add("codecdata", hex)
                     .text +
                 "/>\r\n";
        } else if (s.formattype == FORMAT_VideoInfo && s.format.size() >= sizeof(VIDEOINFOHEADER)) {
            VIDEOINFOHEADER v;
            std::memcpy(&v, s.format.data(), sizeof v);
            // Shared by the source and target rectangles, which differ in their element name
            // alone.
            auto rect = [](const char* name, const RECT& r) {
                return std::string("        <") + name +
                       Attrs().Add("left", r.left).Add("top", r.top).Add("right", r.right).Add("bottom", r.bottom).text +
                       "/>\r\n";
            };
            const BITMAPINFOHEADER& h = v.bmiHeader;
            x += "      <videoinfoheader" +
                 Attrs()
                     .Add("dwbitrate", v.dwBitRate)
                     .Add("dwbiterrorrate", v.dwBitErrorRate)
                     .Add("avgtimeperframe", v.AvgTimePerFrame)
                     .text +
                 ">\r\n" + rect("rcsource", v.rcSource) + rect("rctarget", v.rcTarget) + "        <bitmapinfoheader" +
                 Attrs()
                     .Add("biwidth", h.biWidth)
                     .Add("biheight", h.biHeight)
                     .Add("biplanes", h.biPlanes)
                     .Add("bibitcount", h.biBitCount)
                     .Add("bicompression", h.biCompression)
                     .Add("bisizeimage", h.biSizeImage)
                     .Add("bixpelspermeter", h.biXPelsPerMeter)
                     .Add("biypelspermeter", h.biYPelsPerMeter)
                     .Add("biclrused", h.biClrUsed)
                     .Add("biclrimportant", h.biClrImportant)
                     .text +
                 "/>\r\n      </videoinfoheader>\r\n";
        }
        x += "    </wmmediatype>\r\n  </streamconfig>\r\n";
    }
    x += "</profile>\r\n";
    return x;
}

} // namespace platcodecs
