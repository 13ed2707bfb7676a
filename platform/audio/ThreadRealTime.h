// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/RealTimePriority.h"

typedef struct sd_bus sd_bus;

namespace platform {

// The calling thread's real-time means on this machine: pthreads for the
// scheduler, getrlimit/setrlimit for the limits, and RealtimeKit
// (org.freedesktop.RealtimeKit1) on the system bus, which is opened on the
// first question to it. Blocking: for a thread's start, before it is marked
// real-time.
class ThreadRealTime final : public RealTimeSystem {
public:
    ThreadRealTime() = default;
    ~ThreadRealTime() override;
    ThreadRealTime(const ThreadRealTime&) = delete;
    ThreadRealTime& operator=(const ThreadRealTime&) = delete;

    bool setFifoPriority(int priority) override;
    int rtprioLimit() override;
    std::optional<RealtimeKitLimits> realtimeKit() override;
    bool limitRealTimeRun(int64_t microseconds) override;
    bool makeThreadRealtime(int priority) override;

private:
    sd_bus* m_bus { nullptr };
};

}
