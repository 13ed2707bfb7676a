// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

class AudioRing;

// Where an audio queue's rendered frames go: it takes them from the queue's
// ring at its own pace. Made by the seam in AudioOutput for one queue.
class AudioSink {
public:
    virtual ~AudioSink() = default;

    // Frames per second the sink plays at.
    virtual double sampleRate() const = 0;
    // How many frames the ring in front of the sink can hold: room for the
    // largest period a device may take at once, twice over.
    virtual uint32_t ringFrames() const = 0;
    // How many frames the queue keeps ready in the ring beyond the period
    // the sink takes at once (and two periods at least). Every frame of it
    // is latency, so no more than riding out a late wake-up needs.
    virtual uint32_t leadFrames() const = 0;
    // True when the sink plays in real time on its own and plays silence
    // when nothing is ready: the queue may then hold silence in the ring
    // instead of writing it (see AudioRing::holdSilence).
    virtual bool keepsTime() const = 0;
    // Starts taking frames from `ring`; false if the sink cannot start.
    virtual bool start(AudioRing& ring) = 0;
    // When it returns nothing reads the ring any more. Harmless when repeated.
    virtual void stop() = 0;
};

// The sink chosen through AudioOutput, for a stream of `streamRate` frames
// per second: falls back to a silent clock when no device can be opened.
std::unique_ptr<AudioSink> makeChosenAudioSink(double streamRate);

}
