/*
 * Serves the Windows version-info calls from a text record kept in a section of a 64-bit ELF file.
 * ReadRecord finds and checks the record, BuildBlock turns its key=value lines into a tree of
 * length-prefixed nodes, and VerQueryValueA walks that tree by a backslash-separated path. The
 * size call and the fetch call each read the file and build the block anew, so the size holds only
 * while the file stays unchanged. Query results point into the caller's buffer and live as long as
 * it does.
 */
#include "plat/kernel/version.h"

#include "KernelInternal.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

using namespace platk;

namespace {

const char kSection[] = ".zkversion";
const char kMagic[] = "ZKVERSION\n";
constexpr uint64_t kMaxRecord = 65536;

// Fills the whole range or fails: pread may return fewer bytes than asked, so the loop goes on
// from where it stopped. End of file counts as failure, an interrupted call is retried.
bool ReadAt(int fd, uint64_t offset, void* data, size_t size)
{
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = pread(fd, p, size, static_cast<off_t>(offset));
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return false;
        }
        p += n;
        offset += static_cast<uint64_t>(n);
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The text of the file's version section; false (with the error set) when
// the file has none or cannot be read.
bool ReadRecord(const char* path, std::string& record)
{
    int fd = path ? open(path, O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        // errno means something only if open was called, so a null path gets its own error.
        SetLastError(path ? PathErrorFromErrno(errno, path) : ERROR_INVALID_PARAMETER);
        return false;
    }
    bool found = false;
    Elf64_Ehdr header;
    // The entry size must equal Elf64_Shdr because the table is read straight into an array of
    // them, and the name-table index must lie inside that array.
    if (ReadAt(fd, 0, &header, sizeof header) && memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
        header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_shentsize == sizeof(Elf64_Shdr) && header.e_shnum > 0 &&
        header.e_shnum < 65280 && header.e_shstrndx < header.e_shnum) {
        std::vector<Elf64_Shdr> sections(header.e_shnum);
        if (ReadAt(fd, header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr))) {
            const Elf64_Shdr& names = sections[header.e_shstrndx];
            // A name table of 1 MiB or more is given size 0, which ends the search as not found.
            // The string's own terminator also stops strcmp when the last name in the table has
            // none.
            std::string table(names.sh_size < (1u << 20) ? names.sh_size : 0, '\0');
            if (!table.empty() && ReadAt(fd, names.sh_offset, table.data(), table.size())) {
                for (const Elf64_Shdr& s : sections) {
                    if (s.sh_name >= table.size() || strcmp(table.c_str() + s.sh_name, kSection) != 0)
                        continue;
                    // A NOBITS section occupies no bytes in the file, so there is nothing to read
                    // from it.
                    if (s.sh_type == SHT_NOBITS || s.sh_size == 0 || s.sh_size > kMaxRecord)
                        break;
                    record.assign(s.sh_size, '\0');
                    found = ReadAt(fd, s.sh_offset, record.data(), record.size());
                    break;
                }
            }
        }
    }
    close(fd);
    if (found) {
        // Cuts the record at its first zero byte, so padding after the text is not parsed as a
        // line.
        record.resize(strnlen(record.c_str(), record.size()));
        found = record.compare(0, sizeof kMagic - 1, kMagic) == 0;
    }
    if (!found)
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return found;
}

void ParseVersion(const std::string& text, DWORD& ms, DWORD& ls)
{
    unsigned parts[4] = {0, 0, 0, 0};
    size_t i = 0;
    for (int k = 0; k < 4 && i < text.size(); ++k) {
        unsigned value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            value = value * 10 + static_cast<unsigned>(text[i++] - '0');
        parts[k] = value & 0xFFFF;
        if (i < text.size() && text[i] == '.')
            ++i;
        else
            break;
    }
    ms = (parts[0] << 16) | parts[1];
    ls = (parts[2] << 16) | parts[3];
}

void Pad(std::string& block)
{
    while (block.size() % 4)
        block += '\0';
}

// Appends a node; `children` is already laid out.
void Node(std::string& block, const std::string& key, const std::string& value, const std::string& children)
{
    // Pad measures from the start of the string, so start must be a multiple of 4. That holds
    // because each node ends padded and children are built from padded nodes.
    size_t start = block.size();
    block.append(4, '\0');
    block += key;
    block += '\0';
    Pad(block);
    block += value;
    Pad(block);
    block += children;
    // Lengths are known only now, so the four bytes reserved above are filled in last. For
    // "Translation" the header, key and terminator take 16 bytes and the value 4, giving length 20
    // and value length 4.
    auto length = static_cast<WORD>(block.size() - start);
    auto valueLength = static_cast<WORD>(value.size());
    memcpy(&block[start], &length, 2);
    memcpy(&block[start + 2], &valueLength, 2);
}

std::string BuildBlock(const std::string& record)
{
    std::vector<std::pair<std::string, std::string>> fields;
    size_t start = sizeof kMagic - 1;
    while (start < record.size()) {
        size_t end = record.find('\n', start);
        if (end == std::string::npos)
            end = record.size();
        std::string line = record.substr(start, end - start);
        size_t eq = line.find('=');
        // The first '=' splits the line, so a value may contain more of them. Lines without one
        // are dropped.
        if (eq != std::string::npos)
            fields.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        start = end + 1;
    }
    VS_FIXEDFILEINFO fixed = {};
    fixed.dwSignature = VS_FFI_SIGNATURE;
    fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
    fixed.dwFileFlagsMask = VS_FFI_FILEFLAGSMASK;
    fixed.dwFileOS = VOS_NT_WINDOWS32;
    std::string strings;
    // If a key occurs twice, the fixed info keeps the last version while a lookup by name finds
    // the first node.
    for (const auto& [key, value] : fields) {
        if (key == "FileVersion")
            ParseVersion(value, fixed.dwFileVersionMS, fixed.dwFileVersionLS);
        else if (key == "ProductVersion")
            ParseVersion(value, fixed.dwProductVersionMS, fixed.dwProductVersionLS);
        if (key == "FileType") {
            fixed.dwFileType = value == "app" ? VFT_APP : value == "dll" ? VFT_DLL : VFT_UNKNOWN;
            continue;
        }
        // The terminator is counted in the value length, so even an empty value has length 1 and
        // VerQueryValueA reports success for it.
        Node(strings, key, value + '\0', "");
    }
    std::string table;
    // The tree is built from the inside out, because Node needs its children complete to write the
    // length.
    Node(table, "040904b0", "", strings);
    std::string stringInfo;
    Node(stringInfo, "StringFileInfo", "", table);
    // The same pair of numbers as in the table name "040904b0", so a caller that forms the name
    // from Translation reaches that table.
    const WORD translation[2] = {0x0409, 0x04B0};
    std::string var;
    Node(var, "Translation", std::string(reinterpret_cast<const char*>(translation), 4), "");
    std::string varInfo;
    Node(varInfo, "VarFileInfo", "", var);
    std::string block;
    Node(block, "VS_VERSION_INFO", std::string(reinterpret_cast<const char*>(&fixed), sizeof fixed),
         stringInfo + varInfo);
    return block;
}

// A view into the caller's block; it owns nothing and copies no text.
struct NodeView {
    const char* start;
    WORD length;
    WORD valueLength;
    const char* key;
    const char* value;
    const char* children;
};

// Reads the node at p inside [p, end); false when it is malformed.
bool ReadNode(const char* p, const char* end, NodeView& node)
{
    // Four header bytes and a key terminator are the least a node can have. The same minimum on
    // length makes the child loop in VerQueryValueA advance on every round.
    if (end - p < 5)
        return false;
    node.start = p;
    memcpy(&node.length, p, 2);
    memcpy(&node.valueLength, p + 2, 2);
    if (node.length < 5 || node.length > end - p)
        return false;
    const char* nodeEnd = p + node.length;
    node.key = p + 4;
    const void* nul = memchr(node.key, 0, static_cast<size_t>(nodeEnd - node.key));
    if (!nul)
        return false;
    size_t offset = static_cast<size_t>(static_cast<const char*>(nul) + 1 - p);
    // Offsets are rounded relative to the node, matching how Node pads, so the buffer itself need
    // not be aligned.
    offset = (offset + 3) & ~static_cast<size_t>(3);
    if (offset + node.valueLength > node.length)
        return false;
    node.value = p + offset;
    offset = (offset + node.valueLength + 3) & ~static_cast<size_t>(3);
    // Rounding may pass the end of a node whose last value is unpadded; clamping then gives an
    // empty child range.
    node.children = p + (offset < node.length ? offset : node.length);
    return true;
}

} // namespace

extern "C" {

DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle)
{
    if (lpdwHandle)
        *lpdwHandle = 0;
    std::string record;
    if (!ReadRecord(lptstrFilename, record))
        return 0;
    // Builds the full block just to measure it; on failure the error comes from ReadRecord.
    return static_cast<DWORD>(BuildBlock(record).size());
}

BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData)
{
    std::string record;
    if (!lpData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!ReadRecord(lptstrFilename, record))
        return FALSE;
    std::string block = BuildBlock(record);
    // A short buffer is refused outright; no part of the block is copied.
    if (dwLen < block.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    memcpy(lpData, block.data(), block.size());
    return TRUE;
}

BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen)
{
    if (puLen)
        *puLen = 0;
    if (!pBlock || !lpSubBlock || !lplpBuffer)
        return FALSE;
    const char* p = static_cast<const char*>(pBlock);
    WORD rootLength;
    // No buffer size is passed in, so the root node's own length sets the bound for the whole
    // walk.
    memcpy(&rootLength, p, 2);
    NodeView node;
    if (!ReadNode(p, p + rootLength, node))
        return FALSE;
    const char* q = lpSubBlock;
    for (;;) {
        // Skips leading, doubled and trailing backslashes, so "\" alone selects the root, whose
        // value is the VS_FIXEDFILEINFO.
        while (*q == '\\')
            ++q;
        if (!*q)
            break;
        const char* stop = strchr(q, '\\');
        std::string key = stop ? std::string(q, static_cast<size_t>(stop - q)) : std::string(q);
        q += key.size();
        const char* child = node.children;
        const char* end = node.start + node.length;
        bool found = false;
        while (child < end) {
            NodeView c;
            if (!ReadNode(child, end, c))
                return FALSE;
            if (EqualNoCase(c.key, key)) {
                // The match becomes the new parent, and its length bounds the search for the next
                // path part.
                node = c;
                found = true;
                break;
            }
            child += (c.length + 3) & ~3u;
        }
        if (!found)
            return FALSE;
    }
    *lplpBuffer = const_cast<char*>(node.value);
    if (puLen)
        *puLen = node.valueLength;
    // A node without a value, such as StringFileInfo, gives FALSE although the path was found.
    return node.valueLength > 0;
}

} // extern "C"
