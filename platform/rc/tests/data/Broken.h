// A header the compiler refuses.
#define FINE 1
#if FINE
#endif
