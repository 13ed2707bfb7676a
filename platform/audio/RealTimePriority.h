// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// How a sound thread gets real-time priority, the way desktop audio
// programs get it: set it itself where the system lets it (root, or an
// rtprio limit in limits.conf), else ask RealtimeKit on the system bus,
// which lends it to desktop users within limits of its own. The order and
// the priorities asked are decided here, apart from the system calls, so
// that they can be checked without a system bus.

namespace platform {

// What RealtimeKit lends at most.
struct RealtimeKitLimits {
    int maxRealtimePriority { 0 };
    // The CPU time a real-time thread may run without sleeping; RealtimeKit
    // lends only to a process whose RLIMIT_RTTIME is set within it.
    int64_t rtTimeUSecMax { 0 };
};

// The means of the calling thread: the scheduler, the process's limits and
// RealtimeKit. Each call is one request to the system and its answer.
class RealTimeSystem {
public:
    virtual ~RealTimeSystem() = default;
    // Puts the calling thread first-in first-out at `priority`.
    virtual bool setFifoPriority(int priority) = 0;
    // RLIMIT_RTPRIO: the highest priority the process may set itself.
    virtual int rtprioLimit() = 0;
    // RealtimeKit's limits; nothing when no system bus or no RealtimeKit.
    virtual std::optional<RealtimeKitLimits> realtimeKit() = 0;
    // Sets RLIMIT_RTTIME (soft and hard) to at most `microseconds`.
    virtual bool limitRealTimeRun(int64_t microseconds) = 0;
    // Asks RealtimeKit to put the calling thread at `priority`.
    virtual bool makeThreadRealtime(int priority) = 0;
};

enum class RealTimeSource { none, scheduler, realtimeKit };

struct RealTimeGrant {
    RealTimeSource source { RealTimeSource::none };
    int priority { 0 };
};

// Asks for `wanted` (or the most below it that a limit allows) in turn from
// the scheduler and from RealtimeKit; answers what was granted.
RealTimeGrant requestRealTimePriority(RealTimeSystem& system, int wanted);

// The console line that says what was granted; where nothing was, a line
// only for low latency, whose short queue needs the priority. Empty when
// there is nothing to say.
std::string realTimeGrantLine(RealTimeGrant grant, bool lowLatency);

}
