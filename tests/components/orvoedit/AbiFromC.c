/* The interface header as a C compiler sees it: a host or component in C can use it. */
#include <stddef.h>

#include "orvoedit/orvo_abi.h"

size_t orvoCallbacksSizeInC(void) { return sizeof(OrvoCallbacks); }
size_t orvoFactoriesSizeInC(void) { return sizeof(OrvoFactories); }
size_t orvoSetClipOffsetInC(void) { return offsetof(OrvoCallbacks, setClip); }
