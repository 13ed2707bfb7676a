// SPDX-License-Identifier: GPL-3.0-or-later
// Runs on the audio queue's thread (nextSpeed) and the main thread (the
// hand's side): nothing here allocates, locks or waits.

#include "audio/TTHandFollow.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

// How quickly the position closes in on the hand's: most of the way in a
// few milliseconds, well inside what a hand can tell.
constexpr double kCatchUpSeconds = 0.003;
// The most the speed changes in a second: a smooth bend of the sound and
// never a jump, quick enough for the fastest strokes.
constexpr double kAcceleration = 800;
// Below this speed the render fades the sound out as the record slows.
constexpr double kFadingSpeed = 0.58;
// Through that fade the speed changes more gently, so that a record taken
// from full speed falls silent over 3 ms, not in a click.
constexpr double kFadingAcceleration = kFadingSpeed / 0.003;
// Faster than any hand turns a record.
constexpr double kFastestSpeed = 8;

// The speed from which the record still stops within `distance` frames:
// braking hard down to the fading speed, then gently.
double brakingSpeed(double distance, double sampleRate)
{
    const double hard = kAcceleration / sampleRate;
    const double gentle = kFadingAcceleration / sampleRate;
    const double fadingDistance = kFadingSpeed * kFadingSpeed / (2 * gentle);
    if (distance <= fadingDistance)
        return std::sqrt(2 * gentle * distance);
    return std::sqrt(kFadingSpeed * kFadingSpeed + 2 * hard * (distance - fadingDistance));
}

}

void TTHandFollow::grip()
{
    m_frames.store(0, relaxed);
    m_speed.store(0, relaxed);
    m_carryFrames.store(0, relaxed);
    m_held.store(true, relaxed);
    // Published last: a render that sees the new grip sees the hand at rest.
    m_grips.fetch_add(1, std::memory_order_release);
}

void TTHandFollow::turn(double frames, float speed, uint32_t carryFrames)
{
    m_frames.store(frames, relaxed);
    m_speed.store(speed, relaxed);
    m_carryFrames.store(carryFrames, relaxed);
    m_moves.fetch_add(1, std::memory_order_release);
}

void TTHandFollow::release()
{
    m_held.store(false, relaxed);
}

float TTHandFollow::nextSpeed(double frame, float speed, double sampleRate)
{
    const uint32_t grips = m_grips.load(std::memory_order_acquire);
    if (grips != m_gripSeen) {
        // The record stays where the hand took it.
        m_gripSeen = grips;
        m_anchor = frame;
        m_carried = 0;
    }
    const uint32_t moves = m_moves.load(std::memory_order_acquire);
    if (moves != m_moveSeen) {
        m_moveSeen = moves;
        m_carried = 0;
    }
    // Between moves the hand is taken to go on at its speed, for as long as
    // a move takes to come, and then to wait there for the next one. When
    // that does not come either, the hand has stopped, where it last was:
    // carried on past there, the record would stay ahead of the hand.
    const float handSpeed = m_speed.load(relaxed);
    const uint32_t carryFrames = m_carryFrames.load(relaxed);
    const bool carrying = m_carried < carryFrames;
    if (m_carried < 2 * carryFrames)
        ++m_carried;
    const double carried = m_carried < 2 * carryFrames ? std::min(m_carried, carryFrames) : 0;
    const double target = m_anchor + m_frames.load(relaxed) + double(handSpeed) * carried;
    const double error = target - frame;

    // Closes in at the catch-up rate, but never faster than it can still
    // brake to a stop at the hand's position without overshooting.
    const double distance = std::fabs(error);
    const double closing = std::min(distance / (kCatchUpSeconds * sampleRate), brakingSpeed(distance, sampleRate));
    double wanted = (carrying ? handSpeed : 0) + std::copysign(closing, error);
    wanted = std::clamp(wanted, -kFastestSpeed, kFastestSpeed);
    const double step = (std::fabs(speed) < kFadingSpeed ? kFadingAcceleration : kAcceleration) / sampleRate;
    return float(speed + std::clamp(wanted - speed, -step, step));
}

TTHandFollow& handFollow()
{
    static auto* follow = new TTHandFollow;
    return *follow;
}
