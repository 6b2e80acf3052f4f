#pragma once

// The recording program's classes live in a library of their own, so the
// tests drive the same dialog the program shows.
#define ZKCAPTURE_API __attribute__((visibility("default")))
