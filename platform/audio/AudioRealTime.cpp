// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/AudioRealTime.h"

#include "platform/ThreadRuleCheck.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioThreadScheduling.h"
#include "platform/audio/ThreadRealTime.h"

#include <atomic>
#include <cstdio>
#include <string>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace platform {
namespace {

// Kept in release builds too: setting it costs one store per thread, and the
// tests that check the real-time path for allocations and locks need it.
thread_local bool onAudioRealTimeThread = false;

// JACK's own threads run at 70 or more and a desktop sound server's near
// 20; 15 stays below both, so a clock thread never delays the server
// it feeds, yet any normal process yields to it.
constexpr int kRealTimePriority = 15;

}

void markAudioRealTimeThread()
{
    onAudioRealTimeThread = true;
}

bool isAudioRealTimeThread()
{
    return onAudioRealTimeThread;
}

AudioRealTimeSection::AudioRealTimeSection()
    : m_wasMarked(onAudioRealTimeThread)
{
    onAudioRealTimeThread = true;
}

AudioRealTimeSection::~AudioRealTimeSection()
{
    onAudioRealTimeThread = m_wasMarked;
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

bool requestRealTimeScheduling(int threadId)
{
    assertNotOnAudioRealTimeThread("requestRealTimeScheduling");
    if (threadId == 0)
        threadId = currentThreadId();
    if (schedulingOfThread(threadId).realTime)
        return true;
    ThreadRealTime system(threadId);
    const RealTimeGrant grant = requestRealTimePriority(system, kRealTimePriority);
    // Every sound thread asks; the first answer stands for them all.
    static std::atomic<bool> told { false };
    const std::string line = realTimeGrantLine(grant, AudioOutput::isLowLatency());
    if (!line.empty() && !told.exchange(true))
        std::fputs(line.c_str(), stderr);
    return grant.source != RealTimeSource::none;
}

void assertNotOnAudioRealTimeThread(const char* operation)
{
    checkThreadRule(!onAudioRealTimeThread, operation, "may block and was called on a real-time audio thread");
}

}
