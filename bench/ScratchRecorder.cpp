// SPDX-License-Identifier: GPL-3.0-or-later
// Records two JACK ports for the scratch benchmark, and when each frame was
// played, so that a hand's move can be set against the sound it made:
//   ScratchRecorder OUT SECONDS PORT_LEFT PORT_RIGHT
// OUT gets the frames, interleaved 32-bit floats; OUT.cycles one line per
// JACK cycle: "first_frame frames jack_frame_time monotonic_us called_us
// xruns", where monotonic_us is when the cycle began on CLOCK_MONOTONIC (the
// clock of Python's time.monotonic), called_us when the recorder was called
// in it (after the deck) and xruns the server's xrun count so far. The
// first line, "# playback_latency FRAMES", is how much later than its
// cycle a frame of PORT_LEFT reaches the speakers.
// A cycle whose frame time is more than one period past the last one's is
// a period the recorder missed: its frames are not in OUT.

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Cycle {
    uint64_t firstFrame;
    uint32_t frames;
    jack_nframes_t frameTime;
    int64_t monotonicMicroseconds;
    int64_t calledMicroseconds;
    uint32_t xruns;
};

struct Recording {
    jack_client_t* client { nullptr };
    jack_port_t* ports[2] {};
    std::vector<float> samples;
    std::vector<Cycle> cycles;
    uint64_t capacityFrames { 0 };
    std::atomic<uint64_t> framesTaken { 0 };
    std::atomic<size_t> cyclesTaken { 0 };
    std::atomic<uint32_t> xruns { 0 };
};

// JACK's own clock is CLOCK_MONOTONIC on Linux, but its offset is not
// promised: the cycle's start is carried over to the monotonic clock by
// the difference between the two read together.
int64_t monotonicMicroseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

int process(jack_nframes_t frames, void* data)
{
    auto& recording = *static_cast<Recording*>(data);
    const uint64_t taken = recording.framesTaken.load(std::memory_order_relaxed);
    const size_t cycle = recording.cyclesTaken.load(std::memory_order_relaxed);
    if (taken + frames > recording.capacityFrames || cycle >= recording.cycles.size())
        return 0;
    jack_nframes_t frameTime = 0;
    jack_time_t cycleStart = 0;
    jack_time_t nextStart = 0;
    float period = 0;
    jack_get_cycle_times(recording.client, &frameTime, &cycleStart, &nextStart, &period);
    const int64_t called = monotonicMicroseconds();
    const int64_t offset = called - int64_t(jack_get_time());
    recording.cycles[cycle] = { taken, frames, frameTime, int64_t(cycleStart) + offset, called, recording.xruns.load() };
    const auto* left = static_cast<const float*>(jack_port_get_buffer(recording.ports[0], frames));
    const auto* right = static_cast<const float*>(jack_port_get_buffer(recording.ports[1], frames));
    float* out = recording.samples.data() + 2 * taken;
    for (jack_nframes_t frame = 0; frame < frames; ++frame) {
        out[2 * frame] = left[frame];
        out[2 * frame + 1] = right[frame];
    }
    recording.cyclesTaken.store(cycle + 1, std::memory_order_release);
    recording.framesTaken.store(taken + frames, std::memory_order_release);
    return 0;
}

int countXrun(void* data)
{
    static_cast<Recording*>(data)->xruns.fetch_add(1);
    return 0;
}

bool write(const char* path, const Recording& recording, jack_nframes_t playbackLatency)
{
    FILE* frames = std::fopen(path, "wb");
    if (!frames)
        return false;
    const uint64_t taken = recording.framesTaken.load(std::memory_order_acquire);
    std::fwrite(recording.samples.data(), sizeof(float), 2 * taken, frames);
    std::fclose(frames);
    const std::string cyclesPath = std::string(path) + ".cycles";
    FILE* cycles = std::fopen(cyclesPath.c_str(), "w");
    if (!cycles)
        return false;
    std::fprintf(cycles, "# playback_latency %u\n", playbackLatency);
    const size_t count = recording.cyclesTaken.load(std::memory_order_acquire);
    for (size_t index = 0; index < count; ++index) {
        const Cycle& cycle = recording.cycles[index];
        std::fprintf(cycles, "%llu %u %u %lld %lld %u\n", static_cast<unsigned long long>(cycle.firstFrame), cycle.frames,
            cycle.frameTime, static_cast<long long>(cycle.monotonicMicroseconds), static_cast<long long>(cycle.calledMicroseconds),
            cycle.xruns);
    }
    std::fclose(cycles);
    return true;
}

}

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: ScratchRecorder OUT SECONDS PORT_LEFT PORT_RIGHT\n");
        return 2;
    }
    Recording recording;
    jack_status_t status {};
    recording.client = jack_client_open("scratch-recorder", JackNoStartServer, &status);
    if (!recording.client) {
        std::fprintf(stderr, "ScratchRecorder: no JACK server\n");
        return 1;
    }
    const double seconds = std::atof(argv[2]);
    const jack_nframes_t rate = jack_get_sample_rate(recording.client);
    const jack_nframes_t period = jack_get_buffer_size(recording.client);
    recording.capacityFrames = uint64_t(seconds * rate);
    recording.samples.assign(2 * recording.capacityFrames, 0.0f);
    recording.cycles.resize(recording.capacityFrames / period + 2);
    recording.ports[0] = jack_port_register(recording.client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    recording.ports[1] = jack_port_register(recording.client, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(recording.client, process, &recording);
    jack_set_xrun_callback(recording.client, countXrun, &recording);
    if (!recording.ports[0] || !recording.ports[1] || jack_activate(recording.client) != 0) {
        std::fprintf(stderr, "ScratchRecorder: could not start recording\n");
        return 1;
    }
    if (jack_connect(recording.client, argv[3], jack_port_name(recording.ports[0])) != 0
        || jack_connect(recording.client, argv[4], jack_port_name(recording.ports[1])) != 0) {
        std::fprintf(stderr, "ScratchRecorder: could not connect %s and %s\n", argv[3], argv[4]);
        return 1;
    }
    jack_latency_range_t latency {};
    if (jack_port_t* source = jack_port_by_name(recording.client, argv[3]))
        jack_port_get_latency_range(source, JackPlaybackLatency, &latency);
    // The frames come at the server's pace; a server that stops altogether
    // ends the recording short rather than never.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds + 10);
    while (recording.framesTaken.load(std::memory_order_acquire) + period <= recording.capacityFrames
        && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    jack_deactivate(recording.client);
    jack_client_close(recording.client);
    return write(argv[1], recording, latency.max) ? 0 : 1;
}
