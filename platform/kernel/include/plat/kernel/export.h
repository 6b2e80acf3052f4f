/*
 * Gives marked declarations default symbol visibility, keeping them exported even under
 * -fvisibility=hidden.
 */
#pragma once

#if defined(PLATKERNEL_BUILD)
#define PLATKERNEL_API __attribute__((visibility("default")))
#else
#define PLATKERNEL_API __attribute__((visibility("default")))
#endif
