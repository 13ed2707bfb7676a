// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

class AudioSource;

// Where an audio queue's frames go: it takes them from the queue at its own
// pace, on a thread of its own. Made by the seam in AudioOutput for one queue.
class AudioSink {
public:
    virtual ~AudioSink() = default;

    // Frames per second the sink plays at.
    virtual double sampleRate() const = 0;
    // The most frames the sink takes at once (a device's period); 0 when
    // it is not known.
    virtual uint32_t periodFrames() const = 0;
    // Starts taking frames from `source`; false if the sink cannot start.
    virtual bool start(AudioSource& source) = 0;
    // When it returns nothing takes from the source any more. Harmless when
    // repeated. Not on the sink's own thread.
    virtual void stop() = 0;
};

// The sink chosen through AudioOutput, for a stream of `streamRate` frames
// per second: falls back to a silent clock when no device can be opened.
std::unique_ptr<AudioSink> makeChosenAudioSink(double streamRate);

}
