/*
 * Gives the file extension, without a dot, that belongs to a splitter type, for audio or for
 * video. Both functions find the same table row and take one column of it. "err" answers both an
 * unknown type and a container with no extension for that kind of media, so callers cannot tell
 * the two apart.
 */
#include "zkwinui/MediaFileExtension.h"

namespace {

struct SContainerExtensions
{
    LONG splitterType;
    const char* audio;
    const char* video;
};

// Type 5, for example, gives "wav" for audio and "err" for video.
constexpr SContainerExtensions kContainers[] = {
    {1, "avi", "avi"},     {2, "mp3", "mpg"},     {3, "err", "mpg"},     {4, "wma", "wmv"},
    {5, "wav", "err"},     {6, "err", "mov"},     {15, "err", "dv"},     {16, "aif", "err"},
    {17, "mp4", "mp4"},    {1000, "ogg", "ogm"},  {2000, "err", "divx"}, {2001, "err", "xvid"},
    {2002, "err", "3gp"},  {2003, "err", "gif"},  {2010, "err", "mkv"},
};

const SContainerExtensions* FindContainer(LONG splitterType)
{
    for (const SContainerExtensions& container : kContainers) {
        if (container.splitterType == splitterType)
            return &container;
    }
    return nullptr;
}

} // namespace

CString UMediaFileExtension::GetAudioFileExtension(LONG splitterType)
{
    const SContainerExtensions* container = FindContainer(splitterType);
    return container ? container->audio : "err";
}

CString UMediaFileExtension::GetVideoFileExtension(LONG splitterType)
{
    const SContainerExtensions* container = FindContainer(splitterType);
    return container ? container->video : "err";
}
