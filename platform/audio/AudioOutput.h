// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/AudioThreadScheduling.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The one seam through which the process chooses where audio queues play:
// the sound device (the default), a silent clock, or a capture that records
// exactly what would be heard. The choice applies to queues made after it.

namespace platform {

class AudioCapture;

// The sound device in use, as far as the system tells.
struct AudioOutputState {
    // The device as deviceNames() lists it; empty when none is open (no
    // record has played yet, or the program plays without sound).
    std::string device;
    double sampleRate { 0 };
    // Frames the device takes at once; 0 until it has called.
    uint32_t periodFrames { 0 };
    // What the device adds after what it took.
    double deviceLatencySeconds { 0 };
    // The thread the device plays from.
    ThreadScheduling scheduling;
};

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

class AudioOutput {
public:
    // The sound device named `name` as deviceNames() lists it (or a
    // device's own name, or a host interface's, such as "JACK" or "ALSA"),
    // the system's default when empty. It is opened once and kept open for
    // every later queue. Where it cannot be opened (no sound card, no such
    // device) queues play to a silent clock, and say so once.
    static void useDeviceSink(std::string name = {});
    // Opens the chosen device now, so that the next queue need not wait for
    // it: a record can play on while another output opens. Blocking.
    static void openDeviceSink();
    // The name last given to useDeviceSink.
    static std::string deviceSinkName();
    // The output devices a person can choose from. Blocking.
    static std::vector<std::string> deviceNames();
    // Whether useDeviceSink(name) would find a device. Blocking.
    static bool hasDevice(const std::string& name);
    // Told, on a thread of the output's own, when the device goes away while
    // it is open ("the sound output 'jack'"): the queues play on silently.
    static void whenDeviceLost(std::function<void(const std::string& output)> told);
    // A clock that takes frames in real time and discards them.
    static void useNullSink();
    // A capture sink; the object stays readable after the queues are gone.
    static std::shared_ptr<AudioCapture> useCaptureSink(AudioCaptureOptions options = {});

    // Closes the sound devices that no queue plays into, other than the one
    // chosen: after a queue has moved to another device. Main thread.
    static void closeUnusedDevices();
    // What is open now, for a person to see.
    static AudioOutputState state();

    // Short output buffers for scratching, in place of the standard ones;
    // players made afterwards follow it.
    static void useLowLatency(bool low);
    static bool isLowLatency();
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
