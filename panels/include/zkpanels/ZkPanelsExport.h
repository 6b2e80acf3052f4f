#pragma once

// Classes of zkpanels that other modules use are exported whole.
#if defined(ZKPANELS_COMPILED_IN)
#define ZKPANELS_API
#else
#define ZKPANELS_API __attribute__((visibility("default")))
#endif
