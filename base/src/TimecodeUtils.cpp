/*
 * Converts between a number of seconds and clock text. On the way out a time is cut to whole
 * seconds, split into hours, minutes and seconds, padded part by part and joined; Parse goes the
 * other way, working from the right end of the text. Parts and results alike are pieces from
 * UStringBuffer, so a returned string is temporary and is not freed by the caller.
 */
#include "zkbase/TimecodeUtils.h"

#include "zkbase/StringBuffer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// One number of at least two digits in a piece of 16 bytes.
const char* Part(USHORT value)
{
    char* text = UStringBuffer::Reserve(16);
    std::snprintf(text, 16, value < 10 ? "0%u" : "%u", static_cast<unsigned>(value));
    return text;
}

// The whole seconds of a time; a negative or NaN time counts as 0 and a
// time beyond 32 bits as the largest one.
ULONG WholeSeconds(double seconds)
{
    // The test is negated because every comparison with NaN is false; this and the upper bound
    // keep the cast below within range.
    if (!(seconds > 0))
        return 0;
    if (seconds >= 4294967296.0)
        return 0xFFFFFFFFu;
    return static_cast<ULONG>(seconds);
}

// Hours, minutes and seconds of a whole number of seconds; the hours are
// kept in 16 bits.
void Split(ULONG whole, USHORT& h, USHORT& m, USHORT& s)
{
    h = static_cast<USHORT>(whole / 3600);
    // For 3725 seconds the hours are 1, the minutes (3725 - 3600) / 60 = 2 and the seconds 5.
    m = static_cast<USHORT>((whole - static_cast<ULONG>(h) * 3600) / 60);
    s = static_cast<USHORT>(whole % 60);
}

// A number as by atoi, in the C locale and without overflow.
long ReadNumber(const char* p)
{
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long long value = 0;
    while (*p >= '0' && *p <= '9') {
        // Once the value reaches the cap further digits are skipped but not added, so the sum
        // stays small enough for long long before it is clamped.
        if (value < 0x7FFFFFFF)
            value = value * 10 + (*p - '0');
        ++p;
    }
    if (value > 0x7FFFFFFF)
        value = 0x7FFFFFFF;
    return static_cast<long>(negative ? -value : value);
}

} // namespace

char* UTimecodeUtils::FormatTimecode(USHORT h, USHORT m, USHORT s, USHORT f, bool dot)
{
    const char* hh = Part(h);
    const char* mm = Part(m);
    const char* ss = Part(s);
    const char* ff = Part(f);
    // Four numbers of up to five digits, three separators and the terminator take at most 24
    // bytes.
    char* text = UStringBuffer::Reserve(32);
    std::snprintf(text, 32, dot ? "%s:%s:%s.%s" : "%s:%s:%s,%s", hh, mm, ss, ff);
    return text;
}

char* UTimecodeUtils::FormatTimecode(USHORT h, USHORT m, USHORT s)
{
    return FormatTime(h, m, s);
}

char* UTimecodeUtils::Format(double seconds)
{
    ULONG whole = WholeSeconds(seconds);
    USHORT h, m, s;
    Split(whole, h, m, s);
    USHORT cc = 0;
    // At the largest whole value the time may have been capped, and the difference could then be
    // too big for cc, so the hundredths stay 0.
    if (seconds > 0 && whole < 0xFFFFFFFFu) {
        // The hundredths are cut, not rounded: 1.999 gives 99, and 3725.5 becomes "01:02:05.50".
        double fraction = (seconds - whole) * 100;
        if (fraction > 0)
            cc = static_cast<USHORT>(fraction);
    }
    return FormatTimecode(h, m, s, cc, true);
}

char* UTimecodeUtils::FormatShort(double seconds)
{
    USHORT h, m, s;
    Split(WholeSeconds(seconds), h, m, s);
    return FormatTime(h, m, s);
}

void UTimecodeUtils::ParseTime(ULONG seconds, USHORT& h, USHORT& m, USHORT& s)
{
    Split(seconds, h, m, s);
}

char* UTimecodeUtils::FormatTime(USHORT h, USHORT m, USHORT s)
{
    const char* hh = Part(h);
    const char* mm = Part(m);
    const char* ss = Part(s);
    char* text = UStringBuffer::Reserve(32);
    std::snprintf(text, 32, "%s:%s:%s", hh, mm, ss);
    return text;
}

char* UTimecodeUtils::FormatTime(ULONG seconds)
{
    USHORT h, m, s;
    ParseTime(seconds, h, m, s);
    return FormatTime(h, m, s);
}

char* UTimecodeUtils::FullFormat(USHORT h, USHORT m, USHORT s)
{
    char* hours = UStringBuffer::Reserve(32);
    char* minutes = UStringBuffer::Reserve(32);
    char* secs = UStringBuffer::Reserve(32);
    // Parts that are zero are left out of the sentence, so each piece must start as an empty
    // string; 3605 gives "1 hour 5 seconds".
    hours[0] = minutes[0] = secs[0] = '\0';
    if (h == 1)
        std::snprintf(hours, 32, "%u hour ", static_cast<unsigned>(h));
    else if (h > 1)
        std::snprintf(hours, 32, "%u hours ", static_cast<unsigned>(h));
    if (m == 1)
        std::snprintf(minutes, 32, "%u minute ", static_cast<unsigned>(m));
    else if (m > 1)
        std::snprintf(minutes, 32, "%u minutes ", static_cast<unsigned>(m));
    if (s == 1)
        std::snprintf(secs, 32, "%u second", static_cast<unsigned>(s));
    else if (s > 1)
        std::snprintf(secs, 32, "%u seconds", static_cast<unsigned>(s));
    else if (h == 0 && m == 0)
        std::snprintf(secs, 32, "0 second");
    char* text = UStringBuffer::Reserve(128);
    std::snprintf(text, 128, "%s%s%s", hours, minutes, secs);
    return text;
}

char* UTimecodeUtils::FullFormat(ULONG seconds)
{
    USHORT h, m, s;
    ParseTime(seconds, h, m, s);
    return FullFormat(h, m, s);
}

double UTimecodeUtils::Parse(const char* text)
{
    if (!text)
        return 0;
    // Every part ends at a ':' or the '.', which end a number anyway, so the
    // text is read where it stands.
    const char* dot = std::strchr(text, '.');
    const char* end = dot ? dot : text + std::strlen(text);
    // The digits after the dot are a count of hundredths, matching the two digits Format writes:
    // "1.50" gives 1.5, while "1.5" gives 1.05.
    long hundredths = dot ? ReadNumber(dot + 1) : 0;

    const char* colons[3] = {nullptr, nullptr, nullptr}; // last, next, third from the end
    int found = 0;
    // Searching backwards lets short texts fill the low units first: "90" is seconds and "1:30" is
    // minutes and seconds. With a third colon the hours start after it, and what stands before is
    // ignored.
    for (const char* p = end; p > text && found < 3;) {
        --p;
        if (*p == ':')
            colons[found++] = p;
    }
    long hours = 0, minutes = 0, seconds = 0;
    if (found == 0) {
        seconds = ReadNumber(text);
    } else if (found == 1) {
        seconds = ReadNumber(colons[0] + 1);
        minutes = ReadNumber(text);
    } else {
        seconds = ReadNumber(colons[0] + 1);
        minutes = ReadNumber(colons[1] + 1);
        hours = ReadNumber(found == 3 ? colons[2] + 1 : text);
    }
    // The floating factors keep large hours from overflowing an integer product; "01:02:05.50"
    // gives 3600 + 120 + 5 + 0.5 = 3725.5.
    return hours * 3600.0 + minutes * 60.0 + seconds + hundredths / 100.0;
}
