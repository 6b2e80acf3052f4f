// Checks the time-format half of an IMediaSeeking that works in media time
// only: capabilities checked against `caps`, media time the one format it
// supports, uses and converts, every other format refused.
#pragma once

#include <gtest/gtest.h>

#include "plat/dshow.h"

// Runs an IMediaSeeking through its capability, format and conversion calls and compares each
// result and output value with what a media-time-only seeker must give. The caller passes the
// exact capabilities expected, which must not include backward play, since that flag serves as the
// one the seeker lacks. Null pointers are tried on most calls as well. A failed ASSERT ends only
// this function, so the calling test carries on after it.
inline void ExpectMediaTimeOnly(IMediaSeeking* seeking, DWORD caps)
{
    ASSERT_NE(seeking, nullptr);
    const DWORD missing = AM_SEEKING_CanPlayBackwards; // no such seeker plays backwards
    ASSERT_EQ(caps & missing, 0u);
    DWORD have = 0;
    EXPECT_EQ(seeking->GetCapabilities(&have), S_OK);
    EXPECT_EQ(have, caps);
    struct CapsCase {
        DWORD asked;
        HRESULT hr;
        DWORD left;
    };
    // In order: everything asked for is there; nothing is asked; one flag too many, which is
    // removed and gives S_FALSE; and only the lacking flag, which leaves 0 and gives E_FAIL.
    for (const CapsCase& c : {CapsCase{caps, S_OK, caps}, CapsCase{0, S_OK, 0},
                              CapsCase{caps | missing, S_FALSE, caps}, CapsCase{missing, E_FAIL, 0}}) {
        // CheckCapabilities writes the remaining flags back through its pointer, so it gets a copy
        // and c.asked stays intact for the messages.
        DWORD asked = c.asked;
        EXPECT_EQ(seeking->CheckCapabilities(&asked), c.hr) << c.asked;
        EXPECT_EQ(asked, c.left) << c.asked;
    }
    EXPECT_EQ(seeking->CheckCapabilities(nullptr), E_POINTER);

    const GUID media = TIME_FORMAT_MEDIA_TIME;
    const GUID frame = TIME_FORMAT_FRAME;
    EXPECT_EQ(seeking->IsFormatSupported(&media), S_OK);
    EXPECT_EQ(seeking->IsFormatSupported(&frame), S_FALSE);
    EXPECT_EQ(seeking->IsFormatSupported(nullptr), E_POINTER);
    GUID format = GUID_NULL;
    EXPECT_EQ(seeking->QueryPreferredFormat(&format), S_OK);
    EXPECT_EQ(format, media);
    EXPECT_EQ(seeking->QueryPreferredFormat(nullptr), E_POINTER);
    // Cleared again so that the answer of the previous query cannot pass for this one.
    format = GUID_NULL;
    EXPECT_EQ(seeking->GetTimeFormat(&format), S_OK);
    EXPECT_EQ(format, media);
    EXPECT_EQ(seeking->GetTimeFormat(nullptr), E_POINTER);
    EXPECT_EQ(seeking->IsUsingTimeFormat(&media), S_OK);
    EXPECT_EQ(seeking->IsUsingTimeFormat(&frame), S_FALSE);
    EXPECT_EQ(seeking->IsUsingTimeFormat(nullptr), E_POINTER);
    EXPECT_EQ(seeking->SetTimeFormat(&media), S_OK);
    EXPECT_EQ(seeking->SetTimeFormat(&frame), E_INVALIDARG);
    EXPECT_EQ(seeking->SetTimeFormat(nullptr), E_POINTER);

    struct ConvertCase {
        const GUID* target;
        const GUID* source;
        HRESULT hr;
    };
    // A null format stands for the current one, which is media time, so the first four cases
    // convert media time to itself. Frames are refused on either side, even from frames to frames.
    for (const ConvertCase& c : {ConvertCase{nullptr, nullptr, S_OK}, ConvertCase{&media, nullptr, S_OK},
                                 ConvertCase{nullptr, &media, S_OK}, ConvertCase{&media, &media, S_OK},
                                 ConvertCase{&frame, nullptr, E_INVALIDARG}, ConvertCase{nullptr, &frame, E_INVALIDARG},
                                 ConvertCase{&frame, &frame, E_INVALIDARG}, ConvertCase{&frame, &media, E_INVALIDARG}}) {
        // Starting from -1 shows that a refused conversion leaves the target alone, while a
        // successful one hands over 1234567 unchanged.
        LONGLONG target = -1;
        EXPECT_EQ(seeking->ConvertTimeFormat(&target, c.target, 1234567, c.source), c.hr);
        EXPECT_EQ(target, c.hr == S_OK ? 1234567 : -1);
    }
    EXPECT_EQ(seeking->ConvertTimeFormat(nullptr, nullptr, 1, nullptr), E_POINTER);
}
