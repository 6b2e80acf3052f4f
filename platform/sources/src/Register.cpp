// The library's classes with COM and its file types with the source table.
#include <mutex>

#include "Builtin.h"
#include "FileSource.h"
#include "plat/sources.h"

namespace platsources {

void RegisterDemuxClasses();
void RegisterDecoderClasses();

namespace {

// Every file type the demultiplexer reads opens through the async reader.
const WCHAR* const kExtensions[] = {
    u".wav", u".avi", u".mpg", u".mpeg", u".m1v", u".m2v", u".mpv", u".mp2", u".mp3", u".mpa", u".vob",
    u".ts",  u".m2ts", u".mts", u".dv",  u".dif", u".ogg", u".oga", u".ogv", u".ogm", u".mkv", u".mka",
    u".webm", u".mp4", u".m4a", u".m4v", u".mov", u".qt",  u".3gp", u".asf", u".wma", u".wmv", u".flv",
    u".ac3", u".aac", u".flac", u".aif", u".aiff", u".au",  u".snd",
};

// The length is stored apart because a pattern may contain zero bytes, at which a string length
// would stop; some entries below begin with one.
struct Pattern {
    LONG offset;
    const char* bytes;
    ULONG cb;
};

// RIFF and FORM each cover several formats; the sniffing in Load tells those apart. The entry for
// ftyp starts at 4 because a box's size field comes before its name.
const Pattern kPatterns[] = {
    {0, "RIFF", 4},
    {0, "OggS", 4},
    {0, "\x1A\x45\xDF\xA3", 4},
    {0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8},
    {0, "\x00\x00\x01\xBA", 4},
    {0, "\x00\x00\x01\xB3", 4},
    {0, "ID3", 3},
    {4, "ftyp", 4},
    {0, "FLV", 3},
    {0, "FORM", 4},
    {0, ".snd", 4},
    {0, "fLaC", 4},
    {0, "\x0B\x77", 2},
};

// MPEG audio frame sync: eleven set bits.
const BYTE kSyncBytes[2] = {0xFF, 0xE0};
// The mask ignores the low five bits of the second byte, which vary from file to file: FF FB
// masked gives FF E0 and matches.
const BYTE kSyncMask[2] = {0xFF, 0xE0};

} // namespace

} // namespace platsources

void PlatSourcesRegisterClasses()
{
    using namespace platsources;
    // Both the load-time call below and an explicit call come through here; the flag lets the
    // registrations run once, and a concurrent caller waits until they are done.
    static std::once_flag once;
    std::call_once(once, [] {
        PlatRegisterBuiltinClass(CLSID_AsyncReader, CreateBuiltin<CFileSourceAsync::CreateInstance>);
        for (const WCHAR* ext : kExtensions)
            PlatRegisterSourceFilter(CLSID_AsyncReader, ext, 0, nullptr, nullptr, 0);
        for (const Pattern& p : kPatterns)
            PlatRegisterSourceFilter(CLSID_AsyncReader, nullptr, p.offset, reinterpret_cast<const BYTE*>(p.bytes),
                                     nullptr, p.cb);
        PlatRegisterSourceFilter(CLSID_AsyncReader, nullptr, 0, kSyncBytes, kSyncMask, 2);
        RegisterDemuxClasses();
        RegisterDecoderClasses();
    });
}

namespace {
// Runs as the library is loaded, so the classes are registered without a call from the program.
__attribute__((constructor)) void RegisterAtLoad() { PlatSourcesRegisterClasses(); }
} // namespace
