// zkcapture: the recording program.
#include "plat/afx.h"
#include "zkcapture/RecorderApp.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The one application object; the class library's start-up finds it.
static CRecorderApp sRecorderApp;

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            printf("Usage: zkcapture\nRecords from a sound card input into a file.\n"
                   "ZK_HEADLESS=1 runs without a display.\n");
            return 0;
        }
    }
    return AfxMain(argc, argv);
}
