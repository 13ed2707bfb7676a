// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

// Spaces an upload's progress updates out: the main thread draws a bar, it
// need not hear of every block (one per 2048 bytes is tens of thousands for
// a large record).
class ProgressPacer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::nanoseconds defaultInterval { 1000000000 / 30 };

    explicit ProgressPacer(std::chrono::nanoseconds interval = defaultInterval)
        : m_interval(interval)
    {
    }

    // Whether an update is due at `now`: the first one is, then one per interval.
    bool isDue(Clock::time_point now)
    {
        if (m_posted && now - m_last < m_interval)
            return false;
        m_posted = true;
        m_last = now;
        return true;
    }

private:
    std::chrono::nanoseconds m_interval;
    bool m_posted { false };
    Clock::time_point m_last {};
};
