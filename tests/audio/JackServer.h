// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace jacktest {

// A private JACK server on the dummy driver (no sound card needed) that
// runs in real time at a chosen period, synchronously (each cycle waits for
// every client, so a client that is late on a busy machine delays the
// cycle instead of dropping it from a recording) and in real time where the
// system allows it, as a sound server runs on a DJ's machine, started for one test or benchmark
// and ended with it. Its name is the process's own, set as the default
// server for this process, so the program's real output path (PortAudio's
// JACK interface) reaches it: make it before PortAudio starts.
class JackServer {
public:
    // `synchronous` false: as a desktop's JACK runs by default, each cycle
    // goes on without a client that is late, which then is not heard: how
    // a stall of the program shows.
    JackServer(uint32_t periodFrames, uint32_t sampleRate, bool synchronous = true);
    ~JackServer();
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    // False when jackd could not be started or did not answer in time.
    bool running() const { return m_pid > 0 && m_ready; }
    const std::string& name() const { return m_name; }
    uint32_t periodFrames() const { return m_periodFrames; }
    // What jackd printed, for a failure message.
    std::string log() const;

private:
    void start(const std::string& name, uint32_t sampleRate, bool synchronous);

    std::string m_name;
    std::string m_logPath;
    uint32_t m_periodFrames;
    int m_pid { -1 };
    int m_lock { -1 };
    bool m_ready { false };
};

// A JACK client with two inputs that records, every cycle, what the first
// two output ports whose names start with `portPrefix` ("Solmira:" for the
// program's client) play, as 16-bit stereo: the float samples a 16-bit
// stream becomes are turned back exactly. It notes when each cycle ran.
class JackRecorder {
public:
    // What the recorder's threads are called.
    static constexpr const char* kRecorderThreadName = "jack-recorder";

    JackRecorder(const JackServer& server, std::string portPrefix, double maximumSeconds);
    ~JackRecorder();
    JackRecorder(const JackRecorder&) = delete;
    JackRecorder& operator=(const JackRecorder&) = delete;

    bool running() const { return m_client != nullptr; }
    // Connects to the client's ports once they exist; false if they never came.
    bool connect(double timeoutSeconds = 10);
    // The ports of the client it records, as JACK names them.
    std::vector<std::string> clientPorts() const;
    // Frames recorded so far, and a copy of them (two samples a frame).
    uint64_t frames() const { return m_frames.load(std::memory_order_acquire); }
    std::vector<int16_t> recorded() const;
    // When the cycle that recorded `frame` ran (steady clock), interpolated
    // within the cycle; the last cycle's time for frames beyond it.
    std::chrono::steady_clock::time_point timeOfFrame(uint64_t frame) const;
    // Cycles in which the recorder itself ran late. A server that goes on
    // without a late client lets the program write the next cycle over the
    // one the recorder has not read yet: the recording then jumps a cycle
    // that the program did play. Never on a synchronous server.
    uint64_t lateCycles() const { return m_lateCycles.load(std::memory_order_relaxed); }

private:
    struct Cycle {
        uint64_t firstFrame;
        std::chrono::steady_clock::time_point time;
    };

    void activate(const JackServer& server, double maximumSeconds);
    static int process(uint32_t frames, void* self);

    std::string m_source;
    jack_client_t* m_client { nullptr };
    jack_port_t* m_inputs[2] {};
    std::vector<int16_t> m_samples;
    std::atomic<uint64_t> m_frames { 0 };
    double m_sampleRate { 0 };
    std::vector<Cycle> m_cycles;
    std::atomic<size_t> m_cycleCount { 0 };
    uint32_t m_lastCycleStart { 0 };
    std::atomic<uint64_t> m_lateCycles { 0 };
};

// Digital silence inside a recording: the frames of silence between the
// first and the last sounding frame, counting only runs of at least
// `shortestRun` frames (a sound may cross zero on its own).
uint64_t silentFramesBetweenSound(const std::vector<int16_t>& samples, uint64_t shortestRun);

}
