// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/RealTimePriority.h"

typedef struct sd_bus sd_bus;

namespace platform {

// One thread's real-time means on this machine: the scheduler, the
// process's limits (getrlimit/setrlimit), and RealtimeKit
// (org.freedesktop.RealtimeKit1) on the system bus, which is opened on the
// first question to it. The thread is the calling one, or another of the
// process by its system-wide id (the sound device's callback thread, which
// is the device library's). Blocking: never on a real-time thread.
class ThreadRealTime final : public RealTimeSystem {
public:
    explicit ThreadRealTime(int threadId);
    ~ThreadRealTime() override;
    ThreadRealTime(const ThreadRealTime&) = delete;
    ThreadRealTime& operator=(const ThreadRealTime&) = delete;

    bool setFifoPriority(int priority) override;
    int rtprioLimit() override;
    std::optional<RealtimeKitLimits> realtimeKit() override;
    bool limitRealTimeRun(int64_t microseconds) override;
    bool makeThreadRealtime(int priority) override;

private:
    int m_threadId;
    sd_bus* m_bus { nullptr };
};

}
