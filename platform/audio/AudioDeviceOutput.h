// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class AudioSource;

// The sound device, opened once for the program's life: one PortAudio
// stream, so a sound server sees one client named "Solmira" whose ports keep
// their names, and whatever a person routed them to stays routed from record
// to record. Each record's queue attaches itself as the source for as long
// as it plays; in between the device plays silence.
//
// The stream's callback takes as many frames as the device asks for, each
// period (64 to 4096 frames and more), from the attached queue, which
// renders in the callback as its buffers play through; silence for
// whatever is not queued. It never waits for another thread.
class AudioDeviceOutput {
public:
    // The output named `name` (see names(); empty for the system's default),
    // opened on first use and kept open; nullptr when it cannot be opened.
    // Blocking: never on an audio thread.
    static AudioDeviceOutput* open(const std::string& name);
    // The output devices that can play stereo, "host interface: device".
    static std::vector<std::string> names();
    // The output open for `name`, if it is; opens nothing.
    static AudioDeviceOutput* opened(const std::string& name);
    // Closes every output but the one for `name` that no queue plays into,
    // so a device left behind is free for other programs. Blocking; only
    // where no queue is being made meanwhile (the main thread, whose record
    // loads wait for their queues).
    static void closeUnusedExcept(const std::string& name);

    // The device as names() lists it.
    const std::string& name() const { return m_name; }
    // What the device adds after the frames it took, as PortAudio reports it.
    double latencySeconds() const;
    // The system-wide id of the thread the callback runs on (0 before).
    int callbackThread() const { return m_callbackThread.load(std::memory_order_relaxed); }
    // Whether open(name) finds a device to open. Blocking.
    static bool exists(const std::string& name);
    // Told (on a thread of the output's own) when an opened output is lost,
    // once per loss, after the console line; set before the first open.
    static void whenLost(std::function<void(const std::string& output)> told);

    double sampleRate() const { return m_sampleRate; }
    // The most frames the device has taken in one period so far.
    uint32_t periodFrames() const { return m_largestBurst.load(std::memory_order_relaxed); }
    // From now on the device plays from `source`.
    void attach(AudioSource& source);
    // Fades the sound out over a few milliseconds, so it ends without a
    // click, and returns once the device takes from `source` no more.
    void detach(AudioSource& source);

    // The device's real-time callback: the thread it runs on, then the
    // `frames` frames it fills.
    void noteCallbackThread(int thread);
    void playFromDevice(int16_t* samples, uint32_t frames);

private:
    AudioDeviceOutput(void* stream, double sampleRate);

    void notePeriod(uint32_t frames);
    // Waits (boundedly) for the device's first periods, so its period is known.
    void awaitFirstPeriods() const;

    // Plays the attached source into `samples`: from the device's callback, or
    // from the watch while the device is lost.
    void play(int16_t* samples, uint32_t frames);
    // The watch over a device that can go away (AudioDeviceWatch.cpp): when
    // its callback stops (a sound server ended, a card was pulled) it says
    // so once and plays the attached source on in real time without sound,
    // until the device calls again.
    void watch();
    void playSilentlyWhileLost();

    void* m_stream;
    std::string m_name;
    double m_sampleRate;
    uint32_t m_fadeFrames;
    std::atomic<AudioSource*> m_source { nullptr };
    // Set by detach; the callback fades out, then clears both and counts.
    std::atomic<bool> m_fading { false };
    uint32_t m_fadeLeft { 0 };
    // The device's calls: counted as it learns its period, and watched.
    std::atomic<uint64_t> m_periods { 0 };
    // A sound server may hand its period to PortAudio in pieces called back
    // to back (JACK's 4096 frames as four callbacks of 1024): the frames of
    // callbacks that start within a fraction of the last one's length are
    // one period. The callback's own.
    std::chrono::steady_clock::time_point m_lastCallback {};
    uint32_t m_lastFrames { 0 };
    uint32_t m_burst { 0 };
    std::atomic<uint32_t> m_largestBurst { 0 };
    std::atomic<int> m_callbackThread { 0 };
    // The watch's hold on the source while the device is lost, and the
    // callback's mark while it runs, so that the two never play it at once.
    std::atomic<bool> m_lost { false };
    std::atomic<bool> m_inDeviceCall { false };
    // The watch's thread, and the word that ends it before the output is closed.
    std::thread m_watch;
    std::atomic<bool> m_closing { false };
};

}
