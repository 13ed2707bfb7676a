// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class AudioRing;

// The sound device, opened once for the program's life: one PortAudio
// stream, so a sound server sees one client named "Solmira" whose ports keep
// their names, and whatever a person routed them to stays routed from record
// to record. Each record's queue attaches its ring for as long as it plays;
// in between the device plays silence.
//
// The stream's callback takes as many frames as the device asks for, each
// period (64 to 4096 frames and more), copies what is ready in the attached
// ring and plays silence for the rest; it never waits for the queue.
class AudioDeviceOutput {
public:
    // The output named `name` (see names(); empty for the system's default),
    // opened on first use and kept open; nullptr when it cannot be opened.
    // Blocking: never on an audio thread.
    static AudioDeviceOutput* open(const std::string& name);
    // The output devices that can play stereo, "host interface: device".
    static std::vector<std::string> names();
    // Whether open(name) finds a device to open. Blocking.
    static bool exists(const std::string& name);
    // Told (on a thread of the output's own) when an opened output is lost,
    // once per loss, after the console line; set before the first open.
    static void whenLost(std::function<void(const std::string& output)> told);

    double sampleRate() const { return m_sampleRate; }
    // From now on the device plays from `ring`.
    void attach(AudioRing& ring);
    // Fades out what the ring still holds over a few milliseconds, so the
    // sound ends without a click, and returns once the device reads the ring
    // no more.
    void detach(AudioRing& ring);

    // The device's real-time callback: fills `frames` frames.
    void playFromDevice(int16_t* samples, uint32_t frames);

private:
    AudioDeviceOutput(std::string name, void* stream, double sampleRate);

    // Plays the attached ring into `samples`: from the device's callback, or
    // from the watch while the device is lost.
    void play(int16_t* samples, uint32_t frames);
    // The watch over a device that can go away (AudioDeviceWatch.cpp): when
    // its callback stops (a sound server ended, a card was pulled) it says
    // so once and plays the attached ring on in real time without sound,
    // until the device calls again.
    void watch();
    void playSilentlyWhileLost();

    std::string m_name;
    void* m_stream;
    double m_sampleRate;
    uint32_t m_fadeFrames;
    std::atomic<AudioRing*> m_ring { nullptr };
    // Set by detach; the callback fades out, then clears both and counts.
    std::atomic<bool> m_fading { false };
    uint32_t m_fadeLeft { 0 };
    // A sound server may hand its period to PortAudio in pieces called back
    // to back (JACK's 4096 frames as four callbacks of 1024): the frames of
    // callbacks that start within a fraction of the last one's length are
    // one period. The callback's own.
    std::chrono::steady_clock::time_point m_lastCallback {};
    uint32_t m_lastFrames { 0 };
    uint32_t m_burst { 0 };
    uint32_t m_largestBurst { 0 };
    // The device's calls, counted for the watch; the watch's hold on the
    // ring while the device is lost, and the callback's mark while it runs,
    // so that the two never play the ring at once.
    std::atomic<uint64_t> m_deviceCalls { 0 };
    std::atomic<bool> m_lost { false };
    std::atomic<bool> m_inDeviceCall { false };
};

}
