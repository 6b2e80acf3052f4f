// zkcapture: the recording program.
#include "plat/afx.h"
#include "plat/user.h"
#include "zkcapture/RecorderApp.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The one application object; the class library's start-up finds it.
static CRecorderApp sRecorderApp;

namespace {

// An unset variable, an empty one and exactly "0" all count as no; other values, "false" included,
// count as yes.
bool HeadlessAsked()
{
    const char* headless = getenv("ZK_HEADLESS");
    return headless && *headless && strcmp(headless, "0") != 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Help is answered before the display is chosen, so it prints and returns 0 even where no
    // display can be opened.
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            printf("Usage: zkcapture\n"
                   "Records from a sound card input into a file, on the X display named by DISPLAY.\n"
                   "ZK_HEADLESS=1 runs without a display.\n");
            return 0;
        }
    }
    const char* backend = PlatSelectDisplayBackend();
    // A null backend is tested before strcmp reads it. The refusal returns 2, so a calling script
    // can tell it from help.
    if (!HeadlessAsked() && (!backend || strcmp(backend, "x11") != 0)) {
        const char* display = getenv("DISPLAY");
        if (display && *display)
            fprintf(stderr, "zkcapture: the X display \"%s\" cannot be opened.\n", display);
        else
            fprintf(stderr, "zkcapture: no X display (DISPLAY is not set).\n");
        fprintf(stderr, "Start it on an X11 display, or set ZK_HEADLESS=1 to run it without one.\n");
        return 2;
    }
    return AfxMain(argc, argv);
}
