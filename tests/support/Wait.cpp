// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/Wait.h"

#include <thread>

namespace testsupport {

// Polls a condition on the calling thread against a steady clock, which changes to the system time
// don't disturb.
void sleepBriefly()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

Pause sleeping(std::chrono::microseconds interval)
{
    return [interval] { std::this_thread::sleep_for(interval); };
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::duration<double> deadline, const Pause& pause)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(deadline);
    // The condition is looked at before the clock, so one that already holds succeeds even with a
    // zero deadline.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        pause();
    }
    return true;
}

}
