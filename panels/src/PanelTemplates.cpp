/*
 * Maps an application id to the dialog template number for each kind of panel. Each method tests
 * its own id lists and falls back to a default number, so an unknown id still gets a template.
 */
#include "zkpanels/PanelTemplates.h"

#include <initializer_list>

namespace {

bool OneOf(unsigned long id, std::initializer_list<unsigned long> ids)
{
    for (unsigned long each : ids)
        if (each == id)
            return true;
    return false;
}

} // namespace

// The id is ignored, as in VideoOutput and VideoType: all applications share one template.
unsigned UPanelTemplates::AudioSource(unsigned long)
{
    return 11032;
}

unsigned UPanelTemplates::AudioOutput(unsigned long id)
{
    if (OneOf(id, {102, 49853, 70729, 71371}))
        return 11035;
    if (OneOf(id, {18121, 31599, 52937}))
        return 11093;
    return 11030;
}

unsigned UPanelTemplates::AudioCodec(unsigned long id)
{
    if (OneOf(id, {102, 49853, 70729, 71371}))
        return 11024;
    // The lists differ between methods, so check each one when adding an id: 42967 gives 11082
    // here, but AudioOutput has no entry for it and returns its default 11030.
    if (OneOf(id, {18121, 42967, 52937}))
        return 11082;
    return 11013;
}

unsigned UPanelTemplates::VideoCodec(unsigned long id)
{
    if (id == 42967)
        return 11081;
    if (OneOf(id, {70729, 71371}))
        return 11040;
    return 11023;
}

unsigned UPanelTemplates::VideoOutput(unsigned long)
{
    return 11036;
}

unsigned UPanelTemplates::DirectoryPath(unsigned long id)
{
    return id == 0 ? 11078 : 11025;
}

unsigned UPanelTemplates::FilePath(unsigned long id)
{
    return OneOf(id, {49853, 70729, 71371, 71693, 84302}) ? 11015 : 11034;
}

unsigned UPanelTemplates::SaveFile(unsigned long id)
{
    // Id 0 counts as listed here and gives 11088, while FilePath does not list it and returns
    // 11034.
    return OneOf(id, {0, 49853, 70729, 71371, 71693, 84302}) ? 11088 : 11087;
}

unsigned UPanelTemplates::SaveDir(unsigned long id)
{
    if (id == 0)
        return 11090;
    if (id == 52937)
        return 11092;
    return 11089;
}

unsigned UPanelTemplates::WindowsMedia(unsigned long id)
{
    if (OneOf(id, {18121, 42967, 52937}))
        return 11085;
    if (OneOf(id, {70729, 71371}))
        return 11080;
    return 11026;
}

unsigned UPanelTemplates::VideoType(unsigned long)
{
    return 11079;
}
