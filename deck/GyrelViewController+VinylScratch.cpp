// SPDX-License-Identifier: GPL-3.0-or-later
// The vinyl scratch: while a finger holds the record, the record under the
// finger is the record heard. One turn of the hand is one turn of the record
// at the chosen platter speed, and the picture turns with the finger.

#include "deck/GyrelViewController.h"

#include "audio/TTAudioPlayer.h"
#include "audio/TTHandFollow.h"
#include "motion/TTSpeedHandler.h"
#include "platform/screen/services/MainThread.h"

#include <algorithm>
#include <cmath>

namespace {

// The hand's speed is smoothed over about this long: it only carries the
// position between moves, the moves themselves place it.
constexpr double handSpeedSeconds = 0.01;
// A move that comes later than this carries the position no further: the
// hand has most likely stopped.
constexpr double longestCarrySeconds = 0.1;

}

void GyrelViewController::setScratchMode(platform::ScratchMode mode)
{
    platform::assertOnMainThread("GyrelViewController::setScratchMode");
    if (mode == m_scratchMode)
        return;
    // A grip is let go the way it was taken.
    if (m_touchInfo.theTouch)
        endTouch();
    m_scratchMode = mode;
}

void GyrelViewController::gripRecord()
{
    TTSpeedHandler* speedHandler = m_outlets.speedHandler.get();
    m_handGrip = { .degrees = 0, .degreesPerSecond = 0, .angleAtGrip = speedHandler ? speedHandler->vinylAngle() : 0 };
    handFollow().grip();
    if (!speedHandler)
        return;
    // Off the platter, and standing where the finger took it.
    speedHandler->setVinylSpeedOverride(true);
    speedHandler->placeVinylByHand(m_handGrip.angleAtGrip);
}

void GyrelViewController::turnRecordByHand(float degrees, double seconds)
{
    m_handGrip.degrees += degrees;
    const double kept = std::exp(-seconds / handSpeedSeconds);
    m_handGrip.degreesPerSecond = degrees / seconds + (m_handGrip.degreesPerSecond - degrees / seconds) * kept;
    TTSpeedHandler* speedHandler = m_outlets.speedHandler.get();
    if (!speedHandler)
        return;
    speedHandler->placeVinylByHand(static_cast<float>(m_handGrip.angleAtGrip + m_handGrip.degrees));
    if (!m_audioPlayer)
        return;
    // One turn of the record is as much of it as the platter plays in one
    // turn at the chosen speed.
    const double sampleRate = m_audioPlayer->queueFormat().mSampleRate;
    const double degreesPerSecondAtNormalSpeed = 360.0 * speedHandler->selectedTurntableSpeed();
    const double framesPerDegree = sampleRate / degreesPerSecondAtNormalSpeed;
    handFollow().turn(m_handGrip.degrees * framesPerDegree,
        static_cast<float>(m_handGrip.degreesPerSecond / degreesPerSecondAtNormalSpeed),
        static_cast<uint32_t>(std::min(seconds, longestCarrySeconds) * sampleRate));
}

void GyrelViewController::releaseRecord()
{
    if (followsHand())
        handFollow().release();
}
