#pragma once

#include "plat/kernel/types.h"
#include "zkwinui/ZkWinuiExport.h"

class CFilePrompter;

// The media file filters of the open and save prompts. Media type 1 is
// video, 2 audio; the container is the media model's splitter type, passed
// as its stored LONG value.
class ZKWINUI_API UFilePrompterTypes
{
public:
    // List 1: the video kinds (with the animation formats); list 2: the
    // video kinds of media type 1, the audio kinds of media type 2, every
    // kind for any other media type. Other lists, and a null prompter, add
    // nothing.
    static void FillOpenPrompter(CFilePrompter* prompter, LONG mediaType, LONG list);
    // The one filter of the output container, or nothing for a pair
    // without one.
    static void FillSavePrompter(CFilePrompter* prompter, LONG mediaType, LONG splitterType);
};
