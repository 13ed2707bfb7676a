#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

// The one seam through which the process chooses where audio queues play:
// the sound device (the default), a silent clock, or a capture that records
// exactly what would be heard. The choice applies to queues made after it.

namespace platform {

class AudioCapture;

struct AudioCaptureOptions {
    // The rate the capture plays at; 0 plays at each stream's own rate. Any
    // other rate makes the queue convert, as for a device that runs at
    // another rate than the record's.
    double sampleRate { 0 };
    // false: the test takes frames by hand with AudioCapture::pull, exactly
    // as a device would, and nothing plays in between. true: a clock takes
    // them in real time, like a device, and records everything it took.
    bool realTimeClock { false };
};

class AudioOutput {
public:
    // The PortAudio default output device (falls back to the silent clock
    // when none can be opened).
    static void useDeviceSink();
    // A clock that takes frames in real time and discards them.
    static void useNullSink();
    // A capture sink; the object stays readable after the queues are gone.
    static std::shared_ptr<AudioCapture> useCaptureSink(AudioCaptureOptions options = {});
};

// What a capture sink heard: 16-bit interleaved stereo frames in the order
// they would have been played. Thread safe; tests only.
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

}
