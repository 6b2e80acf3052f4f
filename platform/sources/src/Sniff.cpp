/*
 * Names the subtype of a byte stream by comparing its first bytes with known signatures, and turns
 * to the path's extension only when none fits. The tests run in order and the first hit wins, so
 * contents outrank a misleading extension. Each test checks the byte count before it reads, so a
 * short or empty head just fails to match. Containers that are recognised but have no subtype
 * return before the extension is considered.
 */
#include "Sniff.h"

#include <string.h>
#include <strings.h>

namespace platsources {

namespace {

// The length test comes first and keeps memcmp inside the buffer. The signature's size is passed
// in because some signatures contain zero bytes.
bool At(const BYTE* head, size_t cb, size_t offset, const char* bytes, size_t n)
{
    return cb >= offset + n && memcmp(head + offset, bytes, n) == 0;
}

const BYTE kAsfHeader[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                             0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};

struct ExtensionType {
    const char* ext;
    const GUID* subtype;
};

const ExtensionType kExtensions[] = {
    {".wav", &MEDIASUBTYPE_WAVE},          {".avi", &MEDIASUBTYPE_Avi},
    {".mpg", &MEDIASUBTYPE_MPEG1System},   {".mpeg", &MEDIASUBTYPE_MPEG1System},
    {".m1v", &MEDIASUBTYPE_MPEG1Video},    {".mp3", &MEDIASUBTYPE_MPEG1Audio},
    {".mp2", &MEDIASUBTYPE_MPEG1Audio},    {".mpa", &MEDIASUBTYPE_MPEG1Audio},
    {".asf", &MEDIASUBTYPE_Asf},           {".wma", &MEDIASUBTYPE_Asf},
    {".wmv", &MEDIASUBTYPE_Asf},           {".aif", &MEDIASUBTYPE_AIFF},
    {".aiff", &MEDIASUBTYPE_AIFF},         {".au", &MEDIASUBTYPE_AU},
    {".snd", &MEDIASUBTYPE_AU},            {".vob", &MEDIASUBTYPE_MPEG2_PROGRAM},
    {".ts", &MEDIASUBTYPE_MPEG2_TRANSPORT}, {".m2ts", &MEDIASUBTYPE_MPEG2_TRANSPORT},
};

} // namespace

GUID SniffStreamSubtype(const BYTE* head, size_t cb, const std::string& path)
{
    if (At(head, cb, 0, "RIFF", 4) && At(head, cb, 8, "WAVE", 4))
        return MEDIASUBTYPE_WAVE;
    if (At(head, cb, 0, "RIFF", 4) && At(head, cb, 8, "AVI ", 4))
        return MEDIASUBTYPE_Avi;
    if (cb >= 16 && memcmp(head, kAsfHeader, 16) == 0)
        return MEDIASUBTYPE_Asf;
    // The top two bits after the start code tell the versions apart: 0x44 masked with 0xC0 gives
    // 0x40, so MPEG-2, while 0x21 gives 0, so MPEG-1.
    if (At(head, cb, 0, "\x00\x00\x01\xBA", 4))
        return cb > 4 && (head[4] & 0xC0) == 0x40 ? MEDIASUBTYPE_MPEG2_PROGRAM : MEDIASUBTYPE_MPEG1System;
    if (At(head, cb, 0, "\x00\x00\x01\xB3", 4))
        return MEDIASUBTYPE_MPEG1Video;
    // Transport packets are 188 bytes long and begin with 0x47. Asking for two in a row keeps a
    // file that merely starts with that byte from matching.
    if (cb > 188 && head[0] == 0x47 && head[188] == 0x47)
        return MEDIASUBTYPE_MPEG2_TRANSPORT;
    if (At(head, cb, 0, "FORM", 4) && (At(head, cb, 8, "AIFF", 4) || At(head, cb, 8, "AIFC", 4)))
        return MEDIASUBTYPE_AIFF;
    if (At(head, cb, 0, ".snd", 4))
        return MEDIASUBTYPE_AU;
    if (At(head, cb, 0, "ID3", 3) || (cb >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0))
        return MEDIASUBTYPE_MPEG1Audio;
    // Containers without a subtype of their own (Ogg, Matroska, MP4, FLV...)
    // answer GUID_NULL, as do files the extension does not name.
    if (At(head, cb, 0, "OggS", 4) || At(head, cb, 0, "\x1A\x45\xDF\xA3", 4) || At(head, cb, 4, "ftyp", 4) ||
        At(head, cb, 0, "FLV", 3))
        return GUID_NULL;
    // Separators are searched for along with the dot so that a dot in a folder name does not
    // count: in /a.b/clip the last match is the slash, and there is no extension.
    size_t dot = path.find_last_of("./\\");
    if (dot != std::string::npos && path[dot] == '.') {
        for (const ExtensionType& e : kExtensions) {
            if (strcasecmp(path.c_str() + dot, e.ext) == 0)
                return *e.subtype;
        }
    }
    return GUID_NULL;
}

} // namespace platsources
