/*
 * Checks which filters are put into a prompter for a given media type and list or container
 * number. A hook captures the filter strings of a save prompt and cancels it, so nothing is shown
 * or chosen. The save prompt is used even for the open lists, because an open prompt would append
 * "All Files" and spoil the counts.
 */
#include "zkwinui/FilePrompterTypes.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plat/user.h"
#include "zkwinui/FilePrompter.h"

namespace {

std::vector<std::string> gFilter;

BOOL Capture(LPOPENFILENAMEA ofn, BOOL)
{
    gFilter.clear();
    // Walks the NUL-separated strings up to the empty one, so descriptions sit at even positions
    // and their patterns right after them.
    for (const char* f = ofn->lpstrFilter; f && *f; f += strlen(f) + 1)
        gFilter.push_back(f);
    return FALSE;
}

// The pairs a prompter offers in its save prompt (where nothing is added).
std::vector<std::string> Offered(CFilePrompter& prompter)
{
    // The hook is in place for this one prompt only, and PromptSaveAs calls it before returning,
    // so gFilter is filled by the time it is read.
    PlatSetFileDialogHook(Capture);
    prompter.PromptSaveAs();
    PlatSetFileDialogHook(nullptr);
    return gFilter;
}

TEST(FilePrompterTypesTest, OpenListsHoldTheirFiltersInTableOrder)
{
    struct Case
    {
        LONG mediaType;
        LONG list;
        size_t count;
        // Place n has its description at 2 * (n - 1) and its pattern one further: place 11 is
        // found at 20 and 21.
        size_t place;  // 1-based
        const char* pattern;
        const char* description;
    } cases[] = {
        {1, 1, 17, 1, "*.3gp;*.3g2", "3GPP/3GPP2 - Mobile Phone Video (*.3gp;*.3g2)"},
        {2, 1, 17, 11, "*.mov;*.qt", "MOV/QT - QuickTime (*.mov;*.qt)"},
        {1, 1, 17, 17, "*.xvid", "XVID - XviD Video (*.xvid)"},
        {1, 2, 15, 10, "*.mpg;*.mpeg;*.mp1;*.mpe;*.mpe",
         "MPG - MPEG Video (*.mpg;*.mpeg;*.mp1;*.mp2;*.mpv;*.mpe;*.mpe)"},
        {1, 2, 15, 13, "*.vob", "VOB - DVD Media File (*.vob)"},
        {2, 2, 12, 1, "*.aa", "AA - Audible (*.aa)"},
        {2, 2, 12, 6, "*.mpa;*.mp1;*.mp2", "MPA - MPEG Audio(*.mpa;*.mp1;*mp2)"},
        {2, 2, 12, 12, "*.wma", "WMA - Windows Media Audio (*.wma)"},
        {0, 2, 28, 13, "*.mov;*.qt", "MOV - QuickTime (*.mov;*.qt)"},
        {7, 2, 28, 17, "*.mpg;*.mpeg;*.mp1;*.mpe", "MPG - MPEG Video (*.mpg;*.mpeg;*.mp1;*.mp2;*.mpv;*.mpe)"},
        {7, 2, 28, 28, "*.xvid", "XVID - XviD Video (*.xvid)"},
    };
    // Each case checks the size of the whole list and one entry at a known place, so an added,
    // lost or moved filter shows up. Media types 0 and 7 are both expected to get the same
    // 28-filter list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        CFilePrompter prompter(nullptr);
        UFilePrompterTypes::FillOpenPrompter(&prompter, c.mediaType, c.list);
        std::vector<std::string> offered = Offered(prompter);
        // Every filter gives two strings, so a list of 17 yields 34.
        ASSERT_EQ(offered.size(), 2 * c.count);
        EXPECT_EQ(offered[2 * (c.place - 1)], c.description);
        EXPECT_EQ(offered[2 * (c.place - 1) + 1], c.pattern);
    }
}

TEST(FilePrompterTypesTest, OtherListsAndNullPromptersAddNothing)
{
    // With no prompter to fill there is nothing to compare; the calls only have to return.
    UFilePrompterTypes::FillOpenPrompter(nullptr, 1, 1);
    UFilePrompterTypes::FillSavePrompter(nullptr, 1, 1);
    for (LONG list : {0, 3, -1}) {
        CFilePrompter prompter(nullptr);
        UFilePrompterTypes::FillOpenPrompter(&prompter, 1, list);
        EXPECT_TRUE(Offered(prompter).empty());
    }
}

TEST(FilePrompterTypesTest, SavePromptGetsTheOneFilterOfTheContainer)
{
    struct Case
    {
        LONG mediaType;
        LONG splitter;
        // Empty where the pair has no filter. The two numbers count together: container 5 gives a
        // filter for media type 2 but none for 1, and container 3 the other way round.
        std::vector<std::string> filter;
    } cases[] = {
        {1, 3, {"MPEG Video (*.mpg)", "*.mpg"}},
        {1, 15, {"Digital video (*.dv)", "*.dv"}},
        {1, 2001, {"XviD Video (*.xvid)", "*.xvid"}},
        {2, 2, {"MPEG Layer-3 Audio(*.mp3)", "*.mp3"}},
        {2, 5, {"Audio for Windows (*.wav)", "*.wav"}},
        {2, 1000, {"OGG Vorbis (*.ogg)", "*.ogg"}},
        {2, 3, {}},
        {1, 5, {}},
        {3, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mediaType) + "/" + std::to_string(c.splitter));
        CFilePrompter prompter(nullptr);
        UFilePrompterTypes::FillSavePrompter(&prompter, c.mediaType, c.splitter);
        // The whole list is compared, so a second filter would fail the test just as a wrong one
        // would.
        EXPECT_EQ(Offered(prompter), c.filter);
    }
}

} // namespace
