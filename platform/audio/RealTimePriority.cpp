// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/RealTimePriority.h"

#include <algorithm>

namespace platform {

RealTimeGrant requestRealTimePriority(RealTimeSystem& system, int wanted)
{
    // Root or a capable process may take any priority; a user with an
    // rtprio limit, up to that limit.
    if (system.setFifoPriority(wanted))
        return { RealTimeSource::scheduler, wanted };
    const int limited = std::min(wanted, system.rtprioLimit());
    if (limited > 0 && limited < wanted && system.setFifoPriority(limited))
        return { RealTimeSource::scheduler, limited };

    const std::optional<RealtimeKitLimits> kit = system.realtimeKit();
    if (!kit || kit->rtTimeUSecMax <= 0)
        return {};
    const int lent = std::min(wanted, kit->maxRealtimePriority);
    // RealtimeKit refuses a process that could run away with the processor;
    // the limit makes the kernel stop a thread that spins that long.
    if (lent <= 0 || !system.limitRealTimeRun(kit->rtTimeUSecMax) || !system.makeThreadRealtime(lent))
        return {};
    return { RealTimeSource::realtimeKit, lent };
}

std::string realTimeGrantLine(RealTimeGrant grant, bool lowLatency)
{
    const std::string priority = std::to_string(grant.priority);
    switch (grant.source) {
    case RealTimeSource::scheduler:
        return "solmira: the sound runs at real-time priority " + priority + "\n";
    case RealTimeSource::realtimeKit:
        return "solmira: the sound runs at real-time priority " + priority + ", lent by RealtimeKit\n";
    case RealTimeSource::none:
        break;
    }
    if (!lowLatency)
        return {};
    return "solmira: no real-time priority was granted (neither an rtprio limit nor RealtimeKit allowed it); "
           "low latency may break up when the machine is busy\n";
}

}
