// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

// The capture sink, for tests and benchmarks only (the program does not
// link it): queues play into it through AudioOutput's seam, and it records
// exactly what would be heard.

namespace platform {

struct AudioCaptureOptions {
    // The rate the capture plays at; 0 plays at each stream's own rate. Any
    // other rate makes the queue convert, as for a device that runs at
    // another rate than the record's.
    double sampleRate { 0 };
    // false: the test takes frames by hand with AudioCapture::pull, exactly
    // as a device would, and nothing plays in between. true: a clock takes
    // them in real time, like a device, and records everything it took.
    bool realTimeClock { false };
    // The real-time clock's period, as a device's (0: 3 ms worth).
    uint32_t periodFrames { 0 };
};

// What a capture sink heard: 16-bit interleaved stereo frames in the order
// they would have been played. Thread safe.
class AudioCapture {
public:
    virtual ~AudioCapture() = default;

    // Manual clock: takes the next `frames` frames from the queue playing into
    // this capture, waiting up to `timeout` for them to be rendered, appends
    // them to `samples` (two per frame) and to the recording. False when the
    // time ran out (whatever was taken stays taken) or no queue is playing.
    virtual bool pull(uint32_t frames, std::vector<int16_t>& samples,
        std::chrono::milliseconds timeout = std::chrono::seconds(10)) = 0;
    // Every frame taken so far by either clock, across all queues.
    virtual std::vector<int16_t> recorded() const = 0;
    virtual uint64_t recordedFrames() const = 0;
    virtual void clearRecorded() = 0;
    // The rate of the last queue that played into the capture (0 before).
    virtual double sampleRate() const = 0;
};

// Queues made from now on play into a new capture; the object stays readable
// after the queues are gone.
std::shared_ptr<AudioCapture> useCaptureSink(AudioCaptureOptions options = {});

}
