// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/ThreadRealTime.h"

#include <sched.h>
#include <sys/resource.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace platform {
namespace {

// Carries out real-time requests for one thread through Linux system calls and the system bus. The
// bus connection opened by realtimeKit() is kept in m_bus, used again by makeThreadRealtime() and
// closed by the destructor, so RealtimeKit's limits have to be asked for before its priority.
constexpr const char* kService = "org.freedesktop.RealtimeKit1";
constexpr const char* kPath = "/org/freedesktop/RealtimeKit1";
constexpr const char* kInterface = "org.freedesktop.RealtimeKit1";
// A bus that does not answer in this time has no RealtimeKit worth waiting
// for: the thread plays on at normal priority.
constexpr uint64_t kBusTimeoutMicroseconds = 2'000'000;

}

ThreadRealTime::ThreadRealTime(int threadId)
    : m_threadId(threadId)
{
}

ThreadRealTime::~ThreadRealTime()
{
    if (m_bus)
        sd_bus_flush_close_unref(m_bus);
}

bool ThreadRealTime::setFifoPriority(int priority)
{
    sched_param parameters {};
    // Linux refuses a priority above the policy's maximum, which is 99, so a request for 120 is
    // made as 99.
    parameters.sched_priority = std::min(priority, sched_get_priority_max(SCHED_FIFO));
    // On Linux a thread's own scheduling is set by its system-wide id.
    return sched_setscheduler(m_threadId, SCHED_FIFO, &parameters) == 0;
}

int ThreadRealTime::rtprioLimit()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_RTPRIO, &limit) != 0)
        return 0;
    // RLIM_INFINITY has all bits set and would not survive the cast to int, so no limit becomes
    // INT_MAX.
    return limit.rlim_cur == RLIM_INFINITY ? INT_MAX : int(std::min<rlim_t>(limit.rlim_cur, INT_MAX));
}

std::optional<RealtimeKitLimits> ThreadRealTime::realtimeKit()
{
    if (!m_bus) {
        if (sd_bus_open_system(&m_bus) < 0) {
            // Stays null after a failure, so that a later call tries again and the destructor has
            // nothing to close.
            m_bus = nullptr;
            return std::nullopt;
        }
        sd_bus_set_method_call_timeout(m_bus, kBusTimeoutMicroseconds);
    }
    int32_t priority = 0;
    int64_t runTime = 0;
    sd_bus_error error {}; // SD_BUS_ERROR_NULL, without its C compound literal
    // The second property is asked for only when the first was answered, so error is filled at
    // most once before it is freed.
    const bool answered = sd_bus_get_property_trivial(m_bus, kService, kPath, kInterface, "MaxRealtimePriority", &error,
                              'i', &priority) >= 0
        && sd_bus_get_property_trivial(m_bus, kService, kPath, kInterface, "RTTimeUSecMax", &error, 'x', &runTime) >= 0;
    sd_bus_error_free(&error);
    if (!answered)
        return std::nullopt;
    return RealtimeKitLimits { priority, runTime };
}

bool ThreadRealTime::limitRealTimeRun(int64_t microseconds)
{
    rlimit limit {};
    if (getrlimit(RLIMIT_RTTIME, &limit) != 0)
        return false;
    const rlim_t most = rlim_t(microseconds);
    // An unprivileged process may lower its hard limit but not raise it: with 200000 asked, a hard
    // limit of 150000 stays, and an unlimited one becomes 200000.
    limit.rlim_max = limit.rlim_max == RLIM_INFINITY ? most : std::min(limit.rlim_max, most);
    limit.rlim_cur = limit.rlim_max;
    return setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

bool ThreadRealTime::makeThreadRealtime(int priority)
{
    if (!m_bus)
        return false;
    sd_bus_error error {}; // SD_BUS_ERROR_NULL, without its C compound literal
    // The values pass through C varargs, so each cast must match its letter: t reads 64 bits, u
    // reads 32.
    const int answer = sd_bus_call_method(m_bus, kService, kPath, kInterface, "MakeThreadRealtimeWithPID", &error,
        nullptr, "ttu", uint64_t(getpid()), uint64_t(m_threadId), uint32_t(priority));
    sd_bus_error_free(&error);
    return answer >= 0;
}

}
