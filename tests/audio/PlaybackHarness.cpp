// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/audio/PlaybackHarness.h"

#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace playback {
namespace {

// A double, as the player compares: the float nearest 0.58 lies below it.
constexpr double kSmoothingSpeed = 0.58;
// Up to here the smoothed sound hands over to the plain one.
constexpr double kHandOverSpeed = 0.68;

// The inverse of the pattern's step 0x0305 modulo 2^16.
constexpr uint16_t inverseOfPatternStep()
{
    uint32_t inverse = 0x0305;
    for (int i = 0; i < 5; ++i)
        inverse = inverse * (2 - 0x0305 * inverse);
    return uint16_t(inverse);
}

}

float Motion::step(float target)
{
    const float played = speed;
    if (speed < target)
        speed = std::min(float(speed + 0.0005), target);
    else if (speed > target)
        speed = std::max(float(speed - 0.0005), target);
    index = index + 2 * speed;
    return played;
}

std::optional<int64_t> recordFrameOf(const int16_t* frame)
{
    const auto frameNumber = uint16_t(uint16_t(uint16_t(frame[0]) - 0x0102) * inverseOfPatternStep());
    if (uint16_t(frame[1]) != uint16_t(0x0102 + frameNumber * 0x0305 + 0x4000))
        return std::nullopt;
    return frameNumber;
}

uint32_t leadInFrames()
{
    Motion motion;
    uint32_t frames = 0;
    // The frame whose step runs off the buffer is the last silent one.
    do {
        motion.step(1);
        ++frames;
    } while (motion.index < float(2 * kWindowFrames));
    return frames;
}

std::vector<int16_t> expectedWithinWindow(const std::vector<int16_t>& record, int64_t windowStart, Motion& motion,
    float target, int16_t (&last)[2], uint32_t frames)
{
    std::vector<int16_t> expected;
    for (uint32_t i = 0; i < frames; ++i) {
        const int64_t frame = windowStart + ((uint32_t(motion.index) & ~1u) / 2);
        const float speed = std::fabs(motion.step(target));
        for (int channel = 0; channel < 2; ++channel) {
            int16_t sample = record[size_t(2 * frame + channel)];
            if (speed < kSmoothingSpeed) {
                const int mean = (sample + last[channel]) / 2;
                sample = int16_t(double(speed) * mean * (1 / 0.58));
            } else if (speed < kHandOverSpeed) {
                const int mean = (sample + last[channel]) / 2;
                sample = int16_t(mean + (speed - kSmoothingSpeed) / (kHandOverSpeed - kSmoothingSpeed) * (sample - mean));
            }
            last[channel] = sample;
            expected.push_back(sample);
        }
        EXPECT_GE(motion.index, 0) << "the expectation left its window at frame " << i;
        EXPECT_LT(motion.index, float(2 * kWindowFrames)) << "the expectation left its window at frame " << i;
    }
    return expected;
}

Deck::Deck() = default;

Deck::~Deck()
{
    if (m_player) {
        m_player->stop();
        // The loading thread lets go within a second of the stop; waiting
        // for it keeps one test's player out of the next test's engine.
        std::weak_ptr<TTAudioPlayer> gone = m_player;
        m_player.reset();
        EXPECT_TRUE(testsupport::waitUntil([&] { return gone.expired(); }, std::chrono::seconds(5)))
            << "the player outlived its loading thread";
    }
    platform::AudioOutput::useDeviceSink();
}

bool Deck::load(const std::filesystem::path& path)
{
    m_capture = platform::useCaptureSink();
    m_player = TTAudioPlayer::create(path.string());
    return m_player->load();
}

bool Deck::hearUntil(uint64_t frames)
{
    // The test pulls far faster than real time. A buffer at a time, each
    // after the loading thread has caught up, the record is always in
    // memory where the render reads, as in real time: what is heard is
    // what the player plays, never a frame the loader had not decoded yet.
    while (heardFrames() < frames) {
        testsupport::waitUntil([&] { return m_player->isDecodedAhead(); }, std::chrono::seconds(5),
            testsupport::sleeping(std::chrono::microseconds(200)));
        if (!m_capture->pull(uint32_t(std::min<uint64_t>(frames - heardFrames(), kBufferFrames)), m_heard))
            return false;
    }
    return true;
}

bool Deck::beforeBuffer(uint32_t buffer, const std::function<void()>& change)
{
    // Buffer b is rendered once the last frame of buffer b - 3 has been
    // heard. Halfway through hearing buffer b - 3, buffer b - 1 is rendered
    // (the capture waits for that) and buffer b is not.
    const uint64_t halfway = uint64_t(buffer - 3) * kBufferFrames + kBufferFrames / 2;
    if (buffer < 3 || heardFrames() > halfway) {
        ADD_FAILURE() << "too late to change buffer " << buffer;
        return false;
    }
    if (!hearUntil(halfway))
        return false;
    change();
    return true;
}

}
