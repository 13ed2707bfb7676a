// SPDX-License-Identifier: GPL-3.0-or-later
#include "motion/TTSpeedHandler.h"

#include "motion/FingerSpeedFilter.h"
#include "motion/MotionRamps.h"
#include "motion/MotionTimer.h"
#include "motion/RoundedProduct.h"
#include "platform/screen/services/MainThread.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

// 45 rpm (0.75 rev/s) plays the record as recorded.
constexpr double playerSpeedPerRevolutionPerSecond = 4.0 / 3.0;

}

std::shared_ptr<TTSpeedHandler> TTSpeedHandler::create()
{
    std::shared_ptr<TTSpeedHandler> handler = createWithoutMotionThread();
    platform::detachThread([handler] { handler->startTimer(); }, "solmira-motion");
    return handler;
}

std::shared_ptr<TTSpeedHandler> TTSpeedHandler::createWithoutMotionThread()
{
    // The constructor is private so that every handler is owned by a
    // shared_ptr: the queued display steps hold one.
    return std::shared_ptr<TTSpeedHandler>(new TTSpeedHandler);
}

void TTSpeedHandler::setTurntableSpins(bool on)
{
    platform::assertOnMainThread("TTSpeedHandler::setTurntableSpins");
    m_turntableShouldSpin.store(on, relaxed);
    sendSpeed(on ? calculatePlayerSpeed() : 0);
    tellObservers();
}

bool TTSpeedHandler::isSpinning() const
{
    return turntableShouldSpin();
}

void TTSpeedHandler::setTurntableSpeed(float speed)
{
    platform::assertOnMainThread("TTSpeedHandler::setTurntableSpeed");
    m_turntableSpeed.store(speed, relaxed);
    sendSpeed(calculatePlayerSpeed());
    tellObservers();
}

float TTSpeedHandler::turntableSpeed() const
{
    return calculatePlayerSpeed();
}

void TTSpeedHandler::setTurntableDeviation(float deviation)
{
    platform::assertOnMainThread("TTSpeedHandler::setTurntableDeviation");
    m_turntableDeviation.store(deviation, relaxed);
    sendSpeed(calculatePlayerSpeed());
}

void TTSpeedHandler::setSliderValue(float value)
{
    setTurntableDeviation(value);
}

float TTSpeedHandler::calculatePlayerSpeed() const
{
    if (!turntableShouldSpin())
        return 0;
    float speed = motion::roundedProduct(selectedTurntableSpeed(), playerSpeedPerRevolutionPerSecond);
    return speed + speed * turntableDeviation();
}

void TTSpeedHandler::setTurntableTouchSpeed(float speed)
{
    platform::assertOnMainThread("TTSpeedHandler::setTurntableTouchSpeed");
    motion::FingerSpeedVerdict verdict = motion::filterFingerSpeed(turntableTouchSpeed(), speed);
    m_turntableTouchSpeed.store(verdict.stored, relaxed);
    if (verdict.accepted)
        sendSpeed(verdict.stored);
}

void TTSpeedHandler::setVinylSpeed(float speed)
{
    platform::assertOnMainThread("TTSpeedHandler::setVinylSpeed");
    // A finger that comes to rest on the record holds it: the target 0 is
    // taken at once, however far the last drag speed was, so the record on
    // screen brakes to a stop. The player is sent nothing here; it keeps the
    // speed it last got until the next drag step or the end of the touch.
    if (speed == 0) {
        m_vinylSpeed.store(0, relaxed);
        return;
    }
    motion::FingerSpeedVerdict verdict = motion::filterFingerSpeed(vinylSpeed(), speed);
    m_vinylSpeed.store(verdict.stored, relaxed);
    if (verdict.accepted)
        sendSpeed(verdict.stored);
}

void TTSpeedHandler::setVinylSpeedOverride(bool on)
{
    platform::assertOnMainThread("TTSpeedHandler::setVinylSpeedOverride");
    if (on == vinylOverride())
        return;
    if (on) {
        // The record leaves the platter at the platter's current speed. The
        // speed is in place before the override is raised (and published with
        // it), so no tick ramps the record from the speed a former touch left.
        float speed = turntableSpinSpeed();
        m_vinylSpinSpeed.store(speed, relaxed);
        m_vinylOverride.store(true, std::memory_order_release);
        sendFollowsHand(true);
        sendSpeed(speed);
    } else {
        m_vinylPlacedByHand.store(false, relaxed);
        m_vinylOverride.store(false, relaxed);
        // The next drag's jump filter starts from the platter's speed.
        m_vinylSpeed.store(turntableSpinSpeed(), relaxed);
        sendFollowsHand(false);
        sendSpeed(calculatePlayerSpeed());
    }
}

void TTSpeedHandler::placeVinylByHand(float degrees)
{
    platform::assertOnMainThread("TTSpeedHandler::placeVinylByHand");
    m_vinylAngle.store(motion::wrapAngleBothWays(std::fmod(degrees, 360.0f)), relaxed);
    m_vinylPlacedByHand.store(true, relaxed);
    updateViewDelegates();
}

void TTSpeedHandler::setPlayerDelegate(std::shared_ptr<TTSpeedHandlerAudioDelegate> player)
{
    platform::assertOnMainThread("TTSpeedHandler::setPlayerDelegate");
    std::shared_ptr<TTSpeedHandlerAudioDelegate> previous;
    {
        platform::MutexLock lock(m_playerMutex);
        previous = std::exchange(m_playerDelegate, std::move(player));
    }
    // A record put on a turning platter plays at once: it would otherwise
    // turn silently until the next speed message.
    if (isSpinning() && !vinylOverride())
        sendSpeed(calculatePlayerSpeed());
    // A record put on under a finger follows it from the finger's next move.
    if (vinylOverride())
        sendFollowsHand(true);
    // A player let go here is torn down outside the lock.
}

void TTSpeedHandler::unsetPlayerDelegate()
{
    setPlayerDelegate(nullptr);
}

std::shared_ptr<TTSpeedHandlerAudioDelegate> TTSpeedHandler::playerDelegate() const
{
    platform::MutexLock lock(m_playerMutex);
    return m_playerDelegate;
}

bool TTSpeedHandler::hasPlayerDelegate() const
{
    platform::MutexLock lock(m_playerMutex);
    return m_playerDelegate != nullptr;
}

void TTSpeedHandler::addTurntableObserver(std::weak_ptr<TTTurntableObserver> observer)
{
    platform::assertOnMainThread("TTSpeedHandler::addTurntableObserver");
    m_turntableObservers.push_back(std::move(observer));
}

void TTSpeedHandler::tellObservers()
{
    std::erase_if(m_turntableObservers, [](const auto& observer) { return observer.expired(); });
    // An observer may add another while it is told; the copy keeps the walk safe.
    std::vector<std::weak_ptr<TTTurntableObserver>> observers = m_turntableObservers;
    for (const auto& observer : observers) {
        if (std::shared_ptr<TTTurntableObserver> told = observer.lock())
            told->turntableDidChange(*this);
    }
}

void TTSpeedHandler::setDisplay(TTSpeedHandlerDisplay* display)
{
    platform::assertOnMainThread("TTSpeedHandler::setDisplay");
    m_display = display;
}

void TTSpeedHandler::sendSpeed(float speed) const
{
    if (std::shared_ptr<TTSpeedHandlerAudioDelegate> player = playerDelegate())
        player->setSpeed(speed);
}

void TTSpeedHandler::sendFollowsHand(bool byHand) const
{
    if (std::shared_ptr<TTSpeedHandlerAudioDelegate> player = playerDelegate())
        player->setFollowsHand(byHand);
}

void TTSpeedHandler::tick()
{
    // Pairs with the raising of the override: a tick that sees it also sees
    // the record speed set with it.
    bool recordOverridden = m_vinylOverride.load(std::memory_order_acquire);
    stepPlatter(recordOverridden);
    if (recordOverridden && !m_vinylPlacedByHand.load(relaxed))
        stepRecord();
    std::shared_ptr<TTSpeedHandlerAudioDelegate> player = playerDelegate();
    readPlayPosition(player);
    // The display step carries the tick's reference to the player, so that
    // a player detached while this tick used it is let go on the main
    // thread, like every other player, and never here.
    platform::performOnMainThread([handler = shared_from_this(), player = std::move(player)] {
        handler->updateViewDelegates();
    });
}

void TTSpeedHandler::stepPlatter(bool recordOverridden)
{
    float spinSpeed = turntableSpinSpeed();
    bool motorOn = turntableShouldSpin();
    float touchSpeed = turntableTouchSpeed();
    if (spinSpeed == 0 && !motorOn && touchSpeed == 0)
        return;

    spinSpeed = motion::rampPlatterSpeed(spinSpeed, selectedTurntableSpeed(), motorOn);
    m_turntableSpinSpeed.store(spinSpeed, relaxed);

    float step = motion::angleStep(motion::platterTurnSpeed(spinSpeed, turntableDeviation(), touchSpeed));
    m_turntableAngle.store(motion::wrapAngleFromAbove(turntableAngle() + step), relaxed);
    // The record turns with the platter unless a finger has it.
    if (!recordOverridden)
        m_vinylAngle.store(motion::wrapAngleFromAbove(vinylAngle() + step), relaxed);
}

void TTSpeedHandler::stepRecord()
{
    float spinSpeed = motion::rampRecordSpeed(vinylSpinSpeed(), vinylSpeed());
    m_vinylSpinSpeed.store(spinSpeed, relaxed);
    m_vinylAngle.store(motion::wrapAngleBothWays(vinylAngle() + motion::angleStep(spinSpeed)), relaxed);
}

void TTSpeedHandler::readPlayPosition(const std::shared_ptr<TTSpeedHandlerAudioDelegate>& player)
{
    if (player)
        m_filePosition.store(player->positionInFile(), relaxed);
}

void TTSpeedHandler::updateViewDelegates()
{
    platform::assertOnMainThread("TTSpeedHandler::updateViewDelegates");
    if (!m_display)
        return;
    m_display->showVinylAngle(vinylAngle());
    m_display->showTurntableAngle(turntableAngle());
    // Without a player the tone arm stays where the last record left it.
    if (hasPlayerDelegate())
        m_display->showPickupPosition(filePosition());
}

void TTSpeedHandler::startTimer()
{
    using Clock = std::chrono::steady_clock;
    std::int64_t sleepLength = motion::nominalTickPeriodMicroseconds;
    for (;;) {
        Clock::time_point start = Clock::now();
        std::this_thread::sleep_for(std::chrono::microseconds(sleepLength));
        tick();
        Clock::time_point end = Clock::now();
        sleepLength = motion::nextSleepLength(std::chrono::duration_cast<std::chrono::microseconds>(end - start).count());
    }
}
