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
// the sound device (the default), a silent clock, or a test's own sink (the
// capture of AudioCapture.h). The choice applies to queues made after it.

namespace platform {

class AudioSink;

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
    // Sinks of a test's own (a capture of what would be heard): each queue
    // made from now on plays into what `make` makes for its stream's rate.
    using SinkMaker = std::function<std::unique_ptr<AudioSink>(double streamRate)>;
    static void useSinkMaker(SinkMaker make);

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

}
