// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

namespace platform {

// A one-shot timer on the main thread. It runs its action once after the
// interval unless invalidated first, and never in the middle of a touch
// handler or another event: it fires from the main loop. A scheduled timer
// keeps itself alive until it has fired or been invalidated.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    static std::shared_ptr<Timer> scheduled(double seconds, std::function<void()> action);
    ~Timer();

    void invalidate();
    bool isValid() const { return m_valid; }

private:
    Timer() = default;
    struct Native;
    std::unique_ptr<Native> m_native;
    std::function<void()> m_action;
    bool m_valid { true };
};

}
