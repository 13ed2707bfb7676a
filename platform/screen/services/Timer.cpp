// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/services/Timer.h"

#include "platform/screen/services/MainThread.h"

#include <QTimer>

#include <cmath>

namespace platform {

struct Timer::Native {
    QTimer timer;
    // A scheduled timer keeps itself alive until it has fired or been
    // invalidated, as its owner may drop it at once.
    std::shared_ptr<Timer> self;
};

std::shared_ptr<Timer> Timer::scheduled(double seconds, std::function<void()> action)
{
    std::shared_ptr<Timer> timer(new Timer);
    timer->m_action = std::move(action);
    timer->m_native = std::make_unique<Native>();
    timer->m_native->self = timer;
    QTimer& qtimer = timer->m_native->timer;
    qtimer.setSingleShot(true);
    // The deck's hold timers are a tenth of a second: coarse timers could be
    // late by a noticeable part of that.
    qtimer.setTimerType(Qt::PreciseTimer);
    qtimer.setInterval(static_cast<int>(std::lround(std::max(0.0, seconds) * 1000)));
    Timer* raw = timer.get();
    QObject::connect(&qtimer, &QTimer::timeout, [raw] {
        // The action may drop the owner's last reference: the timer lives
        // until the action is done, and its QTimer until the signal returns.
        std::shared_ptr<Timer> self = std::move(raw->m_native->self);
        if (raw->m_valid) {
            raw->m_valid = false;
            std::function<void()> action = std::move(raw->m_action);
            raw->m_action = nullptr;
            action();
        }
        releaseLater(std::move(self));
    });
    qtimer.start();
    return timer;
}

Timer::~Timer() = default;

void Timer::invalidate()
{
    if (!m_valid)
        return;
    m_valid = false;
    m_action = nullptr;
    m_native->timer.stop();
    // Deferred, as invalidate may be called from inside the timer's own action.
    if (m_native->self)
        releaseLater(std::move(m_native->self));
}

}
