#include "platform/audio/AudioRealTime.h"

#include <cstdio>
#include <cstdlib>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace platform {
namespace {

// Kept in release builds too: setting it costs one store per thread, and the
// tests that check the real-time path for allocations and locks need it.
thread_local bool onAudioRealTimeThread = false;

}

void markAudioRealTimeThread()
{
    onAudioRealTimeThread = true;
}

bool isAudioRealTimeThread()
{
    return onAudioRealTimeThread;
}

void flushSubnormalsToZero()
{
#if defined(__SSE__)
    // Flush-to-zero (bit 15) and denormals-are-zero (bit 6).
    _mm_setcsr(_mm_getcsr() | 0x8040);
#elif defined(__aarch64__)
    __builtin_aarch64_set_fpcr(__builtin_aarch64_get_fpcr() | (1 << 24));
#endif
}

void assertNotOnAudioRealTimeThread([[maybe_unused]] const char* operation)
{
#ifndef NDEBUG
    if (onAudioRealTimeThread) {
        std::fprintf(stderr, "%s may block and was called on a real-time audio thread\n", operation);
        std::abort();
    }
#endif
}

}
