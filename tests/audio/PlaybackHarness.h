// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/TTAudioPlayer.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioOutput.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A player on a generated 8000 Hz record, heard frame by frame through the
// manual capture sink, so that what it plays can be compared sample by
// sample with the record.
namespace playback {

constexpr int kRate = 8000;
constexpr uint32_t kBufferFrames = 960;   // one 0.12 s output buffer
constexpr uint32_t kWindowFrames = 4000;  // the half-second sample buffer
constexpr uint32_t kWindowBytes = kWindowFrames * 4;
constexpr uint32_t kPrimedFrames = 3 * kBufferFrames;

// The speed in use and the read position in the sample buffer, stepped as
// the player steps them for every output frame: the speed moves 0.0005
// toward its target, then the position moves by twice the new speed.
struct Motion {
    float speed { 0 };
    float index { 0 };

    // Answers the speed the frame is played at (the one before the step).
    float step(float target);
};

// The record frame of the pattern samples (fixtures::patternSamples) that
// `frame` holds, or none if it is no unaltered frame of the pattern.
std::optional<int64_t> recordFrameOf(const int16_t* frame);

// Output frames from the first buffer rendered at speed 1 after loading to
// the frame where the record's first frame is heard: the silent sample
// buffer is run through first, ramping up.
uint32_t leadInFrames();

// What the player plays while its read position stays inside the window of
// the record that starts at `windowStart` (frames): frame by frame, with the
// slow-speed smoothing. Advances `motion` and `last` (left, right).
std::vector<int16_t> expectedWithinWindow(const std::vector<int16_t>& record, int64_t windowStart, Motion& motion,
    float target, int16_t (&last)[2], uint32_t frames);

class Deck {
public:
    Deck();
    ~Deck();

    // Loads the record at `path` through a fresh capture.
    bool load(const std::filesystem::path& path);
    TTAudioPlayer& player() { return *m_player; }
    const std::vector<int16_t>& heard() const { return m_heard; }
    uint64_t heardFrames() const { return m_heard.size() / 2; }

    // Takes output frames from the player until `frames` have been heard in
    // all; false if the player stopped delivering.
    bool hearUntil(uint64_t frames);
    // Runs `change` so that it is in force from output buffer `buffer` (the
    // one starting at output frame buffer * kBufferFrames) and not before:
    // the buffer before it has been rendered, that one not yet.
    bool beforeBuffer(uint32_t buffer, const std::function<void()>& change);

private:
    std::shared_ptr<platform::AudioCapture> m_capture;
    std::shared_ptr<TTAudioPlayer> m_player;
    std::vector<int16_t> m_heard;
};

}
