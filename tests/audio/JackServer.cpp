// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/audio/JackServer.h"

#include "tests/audio/FirstSoundingFrame.h"
#include "tests/support/Wait.h"

#include <jack/jack.h>

#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace jacktest {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kStartTimeout = std::chrono::seconds(20);
constexpr auto kStopTimeout = std::chrono::seconds(5);
constexpr auto kOpenTimeout = std::chrono::seconds(5);
constexpr int kNameSlots = 8;

jack_client_t* openClient(const std::string& server, const char* name)
{
    jack_status_t status {};
    return jack_client_open(name, jack_options_t(JackNoStartServer | JackServerName), &status, server.c_str());
}

// A server answers once a client opens on it.
bool answers(const std::string& server)
{
    jack_client_t* probe = openClient(server, "probe");
    if (probe)
        jack_client_close(probe);
    return probe != nullptr;
}

bool exited(int pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

void ignoreJackMessage(const char*)
{
}

std::string temporaryDirectory()
{
    const char* directory = std::getenv("TMPDIR");
    return directory ? directory : "/tmp";
}

}

JackServer::JackServer(uint32_t periodFrames, uint32_t sampleRate, bool synchronous)
    : m_periodFrames(periodFrames)
{
    // The clients' own messages while the server starts are no failure.
    jack_set_error_function(ignoreJackMessage);
    jack_set_info_function(ignoreJackMessage);
    setenv("JACK_NO_START_SERVER", "1", 1);
    // A server that was killed stays in JACK's registry of servers, which
    // holds eight, until a server of its name starts again: the test
    // servers take their names from a few, each the first that no other
    // test server holds (a lock that the server inherits, so it is held
    // for as long as the server lives).
    for (int slot = 0; slot < kNameSlots && !m_ready; ++slot) {
        const std::string name = "solmira-test-" + std::to_string(slot);
        const int lock = ::open((temporaryDirectory() + "/" + name + ".lock").c_str(), O_RDONLY | O_CREAT, 0644);
        if (lock < 0)
            continue;
        if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
            close(lock);
            continue;
        }
        if (!m_logPath.empty())
            std::remove(m_logPath.c_str());
        start(name, sampleRate, synchronous);
        if (m_ready)
            m_lock = lock;
        else
            close(lock);
    }
    if (m_ready)
        setenv("JACK_DEFAULT_SERVER", m_name.c_str(), 1);
}

void JackServer::start(const std::string& name, uint32_t sampleRate, bool synchronous)
{
    m_name = name;
    m_logPath = temporaryDirectory() + "/" + m_name + "-" + std::to_string(getpid()) + ".log";
    const std::string period = std::to_string(m_periodFrames);
    const std::string rate = std::to_string(sampleRate);
    m_pid = fork();
    if (m_pid == 0) {
        // Ended with the test even when the test cannot end it (a sanitizer
        // halting it, a crash).
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int log = ::open(m_logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        if (synchronous)
            execlp("jackd", "jackd", "--realtime", "--sync", "-n", m_name.c_str(), "-d", "dummy", "-r", rate.c_str(),
                "-p", period.c_str(), static_cast<char*>(nullptr));
        else
            execlp("jackd", "jackd", "--realtime", "-n", m_name.c_str(), "-d", "dummy", "-r", rate.c_str(), "-p",
                period.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (m_pid < 0)
        return;
    // A server that has ended will never answer: no need to wait it out.
    bool ended = false;
    const bool answered = testsupport::waitUntil(
        [&] {
            ended = exited(m_pid);
            return ended || answers(m_name);
        },
        kStartTimeout, testsupport::sleeping(50ms));
    if (ended) {
        m_pid = -1;
        return;
    }
    if (answered) {
        m_ready = true;
        return;
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

JackServer::~JackServer()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    if (!testsupport::waitUntil([&] { return exited(m_pid); }, kStopTimeout, testsupport::sleeping(10ms))) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    std::remove(m_logPath.c_str());
    close(m_lock);
}

std::string JackServer::log() const
{
    std::ifstream file(m_logPath);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

JackRecorder::JackRecorder(const JackServer& server, std::string portPrefix, double maximumSeconds)
    : m_source(std::move(portPrefix))
{
    // The client's threads take the name of the thread that makes them:
    // named for the recorder, a stall harness tells them from the program's.
    char callerName[16] {};
    pthread_getname_np(pthread_self(), callerName, sizeof callerName);
    pthread_setname_np(pthread_self(), kRecorderThreadName);
    activate(server, maximumSeconds);
    pthread_setname_np(pthread_self(), callerName);
}

void JackRecorder::activate(const JackServer& server, double maximumSeconds)
{
    // A client may fail to open while another server starts and takes
    // clients (all of a user's servers share one registry): it opens a
    // moment later.
    jack_client_t* jack = nullptr;
    testsupport::waitUntil(
        [&] { return (jack = openClient(server.name(), "solmira-recorder")) != nullptr; }, kOpenTimeout,
        testsupport::sleeping(50ms));
    if (!jack)
        return;
    m_sampleRate = jack_get_sample_rate(jack);
    m_samples.resize(size_t(maximumSeconds * m_sampleRate) * 2);
    m_cycles.resize(size_t(maximumSeconds * m_sampleRate) / server.periodFrames() + 2);
    m_inputs[0] = jack_port_register(jack, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    m_inputs[1] = jack_port_register(jack, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(jack, process, this);
    // Before the first cycle, which reads the server's frame time through it.
    m_client = jack;
    if (!m_inputs[0] || !m_inputs[1] || jack_activate(jack) != 0) {
        jack_client_close(jack);
        m_client = nullptr;
    }
}

JackRecorder::~JackRecorder()
{
    if (m_client)
        jack_client_close(m_client);
}

std::vector<std::string> JackRecorder::clientPorts() const
{
    std::vector<std::string> names;
    if (!m_client)
        return names;
    const std::string pattern = "^" + m_source;
    if (const char** ports = jack_get_ports(m_client, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput)) {
        for (const char** port = ports; *port; ++port)
            names.emplace_back(*port);
        jack_free(ports);
    }
    return names;
}

bool JackRecorder::connect(double timeoutSeconds)
{
    std::vector<std::string> ports;
    const bool appeared = testsupport::waitUntil(
        [&] {
            ports = clientPorts();
            return ports.size() >= 2;
        },
        std::chrono::duration<double>(timeoutSeconds), testsupport::sleeping(20ms));
    // Connected already (a second record on the same ports) is connected.
    auto joined = [&](int input) {
        const int result = jack_connect(m_client, ports[size_t(input)].c_str(), jack_port_name(m_inputs[input]));
        return result == 0 || result == EEXIST;
    };
    return appeared && joined(0) && joined(1);
}

int JackRecorder::process(uint32_t frames, void* self)
{
    auto& recorder = *static_cast<JackRecorder*>(self);
    // The cycle this call is for, by the server's frame time, before and
    // after the copy: a call that began or ended in a later cycle read the
    // program's ports after the program had written that later cycle over
    // the one due here.
    const jack_nframes_t cycleStart = jack_last_frame_time(recorder.m_client);
    const auto* left = static_cast<const float*>(jack_port_get_buffer(recorder.m_inputs[0], frames));
    const auto* right = static_cast<const float*>(jack_port_get_buffer(recorder.m_inputs[1], frames));
    const uint64_t start = recorder.m_frames.load(std::memory_order_relaxed);
    const uint64_t room = recorder.m_samples.size() / 2 - start;
    const uint32_t count = uint32_t(std::min<uint64_t>(frames, room));
    for (uint32_t frame = 0; frame < count; ++frame) {
        recorder.m_samples[2 * (start + frame)] = int16_t(std::lround(std::clamp(left[frame] * 32768.0f, -32768.0f, 32767.0f)));
        recorder.m_samples[2 * (start + frame) + 1]
            = int16_t(std::lround(std::clamp(right[frame] * 32768.0f, -32768.0f, 32767.0f)));
    }
    const size_t cycle = recorder.m_cycleCount.load(std::memory_order_relaxed);
    if (cycle < recorder.m_cycles.size()) {
        recorder.m_cycles[cycle] = { start, Clock::now() };
        recorder.m_cycleCount.store(cycle + 1, std::memory_order_release);
    }
    const bool followsTheLast = cycle == 0 || cycleStart - recorder.m_lastCycleStart == frames;
    if (!followsTheLast || jack_last_frame_time(recorder.m_client) != cycleStart)
        recorder.m_lateCycles.fetch_add(1, std::memory_order_relaxed);
    recorder.m_lastCycleStart = cycleStart;
    recorder.m_frames.store(start + count, std::memory_order_release);
    return 0;
}

std::chrono::steady_clock::time_point JackRecorder::timeOfFrame(uint64_t frame) const
{
    const size_t cycles = m_cycleCount.load(std::memory_order_acquire);
    if (cycles == 0)
        return {};
    size_t cycle = 0;
    while (cycle + 1 < cycles && m_cycles[cycle + 1].firstFrame <= frame)
        ++cycle;
    const auto offset = std::chrono::duration<double>(double(frame - m_cycles[cycle].firstFrame) / m_sampleRate);
    return m_cycles[cycle].time + std::chrono::duration_cast<Clock::duration>(offset);
}

std::vector<int16_t> JackRecorder::recorded() const
{
    const uint64_t frames = m_frames.load(std::memory_order_acquire);
    return std::vector<int16_t>(m_samples.begin(), m_samples.begin() + std::ptrdiff_t(2 * frames));
}

uint64_t silentFramesBetweenSound(const std::vector<int16_t>& samples, uint64_t shortestRun)
{
    const uint64_t frames = samples.size() / 2;
    auto silent = [&](uint64_t frame) { return samples[2 * frame] == 0 && samples[2 * frame + 1] == 0; };
    const uint64_t first = fixtures::firstSoundingFrame(samples);
    uint64_t last = frames;
    while (last > first && silent(last - 1))
        --last;
    uint64_t total = 0;
    uint64_t run = 0;
    for (uint64_t frame = first; frame < last; ++frame) {
        if (silent(frame)) {
            ++run;
            continue;
        }
        if (run >= shortestRun)
            total += run;
        run = 0;
    }
    return total;
}

}
