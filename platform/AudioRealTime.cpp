#include "platform/AudioRealTime.h"

#include <cstdio>
#include <cstdlib>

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
