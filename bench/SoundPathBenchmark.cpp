// SPDX-License-Identifier: GPL-3.0-or-later
// The sound path measured through a real sound server: a private JACK
// server on the dummy driver, which the program's own output (PortAudio's
// JACK interface) plays into while a JACK client of the benchmark records
// what the server is given. Prints markdown tables:
//   gaps        frames of silence inserted into a playing record, at device
//               periods of 64 to 4096 frames with the standard and the low-
//               latency buffers, with a record read 8 ms slower per refill,
//               and with a CPU-bound process on every core;
//   lag         from a synthetic touch (the speed's target changes) to the
//               recorded sound's change, standard and low-latency buffers;
//   idle        CPU used with a record loaded and the motor off, beside a
//               bare JACK client that only writes silence: the floor;
//   user        the gaps again as a desktop user runs the program: the
//               server and the program as a user without privilege, the
//               server going on without a late client as a desktop's does;
//               with no real-time priority and with it granted (an rtprio
//               limit as limits.conf grants an audio group, or where that
//               limit cannot be raised, the capability to set it), idle
//               and with a CPU-bound process on every core.
// Each row runs in a child process of its own, since PortAudio starts once
// per process with the server it finds then.
//   SoundPathBenchmark                 every table
//   SoundPathBenchmark gaps|lag|idle|user   one table
// SOLMIRA_BENCH_LOAD_SECONDS sets how long the row under load plays (60;
// 0 leaves it out). The user rows run as SOLMIRA_BENCH_USER (tester) when
// started as root; started as a user, as that user, within its own limits.

#include "audio/TTAudioPlayer.h"
#include "platform/audio/AudioOutput.h"
#include "tests/audio/FirstSoundingFrame.h"
#include "tests/audio/JackServer.h"
#include "tests/audio/RecordFixtures.h"
#include "tests/audio/TemporaryDirectory.h"
#include "tests/audio/ThreadFreezer.h"
#include "tests/support/Wait.h"

#include <jack/jack.h>
#include <sndfile.h>

#include <dlfcn.h>
#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kRate = 44100;
// Periods for the rows that are not about the period: a small one, where
// the margin in front of the device is thinnest.
constexpr uint32_t kLoadedPeriod = 256;
constexpr uint32_t kLagPeriod = 128;

// A record read this much slower: each refill of the player's sample
// buffer waits this long first (one seek of a disk).
std::atomic<int> slowReadMilliseconds { 0 };

// The benchmark's own choices of output: the program's JACK output, and the
// buffers' length.
void useJackOutput()
{
    platform::AudioOutput::useDeviceSink("JACK");
}

void useLowLatency(bool low)
{
    platform::AudioOutput::useLowLatency(low);
}

// Where the program's sound appears in the server.
const char* const kProgramPorts = "Solmira:";

// How often a wait looks at the recording, which it copies to look.
const testsupport::Pause kBetweenLooks = testsupport::sleeping(5ms);

std::filesystem::path writeRecord(const fixtures::TemporaryDirectory& directory, double seconds)
{
    const auto path = directory.file("bench.wav");
    fixtures::writeSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2,
        fixtures::patternSamples(int64_t(seconds * kRate), 2));
    return path;
}

// Busy loops on every core, ended with the object.
class Hogs {
public:
    Hogs()
    {
        for (unsigned core = 0; core < std::thread::hardware_concurrency(); ++core) {
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                volatile uint64_t spin = 0;
                while (true)
                    spin = spin + 1;
            }
            if (pid > 0)
                m_pids.push_back(pid);
        }
    }
    ~Hogs()
    {
        for (const pid_t pid : m_pids)
            kill(pid, SIGKILL);
        for (const pid_t pid : m_pids)
            waitpid(pid, nullptr, 0);
    }

private:
    std::vector<pid_t> m_pids;
};

// The record frame (modulo 65536) a frame of the pattern holds: the
// pattern's left sample is 0x0102 + 0x0305 * frame, and 0x0305 is odd, so
// it has an inverse modulo 65536.
uint16_t patternFrame(int16_t left)
{
    uint16_t inverse = 1;
    for (int i = 0; i < 16; ++i)
        inverse = uint16_t(inverse * (2 - 0x0305 * inverse));
    return uint16_t(uint16_t(uint16_t(left) - 0x0102) * inverse);
}

// The player's ramp from standstill to speed 1, whose frames are smoothed.
constexpr size_t kRampFrames = 2000;

// Frames of the record that never reached the recording, past the ramp:
// where a sounding frame does not follow the one before it (at speed 1 the
// pattern's frames come one by one).
uint64_t missingFrames(const std::vector<int16_t>& played)
{
    uint64_t missing = 0;
    for (size_t frame = kRampFrames + 1; 2 * frame + 1 < played.size(); ++frame) {
        const bool sounding = played[2 * frame] != 0 || played[2 * frame + 1] != 0;
        const bool before = played[2 * frame - 2] != 0 || played[2 * frame - 1] != 0;
        const auto step = uint16_t(patternFrame(played[2 * frame]) - patternFrame(played[2 * frame - 2]));
        if (sounding && before && step > 1 && step < 0x8000)
            missing += step - 1u;
    }
    return missing;
}

// What the server was given of a record played at speed 1.
struct Heard {
    bool reached { false };
    uint64_t silentFrames { 0 };
    uint64_t missingFrames { 0 };
    bool complete { false };
    // Cycles the server found unfinished, the program's client and the
    // recorder's, as its log says: who was late where frames went missing.
    uint64_t programLate { 0 };
    uint64_t recorderLate { 0 };
};

uint64_t occurrences(const std::string& text, const std::string& what)
{
    uint64_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// On a server that goes on without a late client, the cycles the server
// found the program late in are what a listener loses: the figure. The
// recording says it too (silence, or the cycles it missed), but a recorder
// that is late (behind a late program, or itself: a busy machine delays
// real-time threads too) misses cycles the program played: its late
// cycles are told beside.
std::string describeLateCycles(const Heard& heard)
{
    if (!heard.reached)
        return "all: no sound reached the server";
    return std::to_string(heard.programLate) + " (recording: " + std::to_string(heard.silentFrames) + " frames silent, "
        + std::to_string(heard.missingFrames) + " missing; the recorder late in "
        + std::to_string(heard.recorderLate) + " cycles)" + (heard.complete ? "" : " (incomplete)");
}

std::string describe(const Heard& heard)
{
    if (!heard.reached)
        return "all: no sound reached the server";
    return std::to_string(heard.silentFrames) + (heard.complete ? "" : " (incomplete)");
}

// How the server waits for its clients: a synchronous one waits for a late
// client, so that only the holes the program itself leaves are heard; a
// desktop's goes on without it, so that a late program is heard as silence.
enum class Server { synchronous, asDesktops };

// A record of `seconds` played at speed 1 through a server of `period`
// frames; `whilePlaying` is called once all of it has been heard, before
// it stops. Nothing when the server or the record did not start.
std::optional<Heard> playThroughJack(uint32_t period, double seconds, bool low, Server kind = Server::synchronous,
    const std::function<void()>& whilePlaying = {})
{
    useLowLatency(low);
    jacktest::JackServer server(period, kRate, kind == Server::synchronous);
    if (!server.running()) {
        std::fprintf(stderr, "jackd did not start: %s\n", server.log().c_str());
        return std::nullopt;
    }
    jacktest::JackRecorder recorder(server, kProgramPorts, seconds + 30);
    useJackOutput();
    fixtures::TemporaryDirectory directory;
    auto player = TTAudioPlayer::create(writeRecord(directory, seconds).string());
    if (!player->load())
        return std::nullopt;
    if (!recorder.connect())
        return Heard {};
    player->setSpeed(1);
    const auto frames = size_t(seconds * kRate);
    std::vector<int16_t> heard;
    const bool complete = testsupport::waitUntil(
        [&] {
            heard = recorder.recorded();
            const size_t start = fixtures::firstSoundingFrame(heard);
            return 2 * start < heard.size() && heard.size() / 2 >= start + frames;
        },
        std::chrono::seconds(int(seconds) * 3 + 30), kBetweenLooks);
    if (whilePlaying)
        whilePlaying();
    player->stop();
    const size_t start = fixtures::firstSoundingFrame(heard);
    const std::vector<int16_t> played(heard.begin() + std::ptrdiff_t(2 * start),
        heard.begin() + std::ptrdiff_t(2 * std::min(heard.size() / 2, start + frames)));
    const std::string log = server.log();
    return Heard { true, jacktest::silentFramesBetweenSound(played, 1), missingFrames(played), complete,
        occurrences(log, "client = Solmira was not finished"), occurrences(log, "client = solmira-recorder was not finished") };
}

// One row of the gaps table.
int playRecord(uint32_t period, double seconds, const char* label, bool low = false)
{
    const std::optional<Heard> heard = playThroughJack(period, seconds, low);
    if (!heard)
        return 1;
    std::printf("| %s | %u | %.1f | %s |\n", label, period, seconds, describe(*heard).c_str());
    return 0;
}

// The rtprio limit of the user rows that grant priority: what limits.conf
// commonly grants an audio group.
constexpr rlim_t kGrantedRtprio = 95;

const char* benchUser()
{
    const char* name = std::getenv("SOLMIRA_BENCH_USER");
    return name && *name ? name : "tester";
}

// Keeps, of root's capabilities, only the one that sets real-time
// priority, for this process and the programs it starts (the server):
// where the rtprio limit cannot be raised (a container without
// CAP_SYS_RESOURCE), the stand-in for a granted limit. Before setuid.
bool keepNiceCapabilityAcrossSetuid()
{
    return prctl(PR_SET_KEEPCAPS, 1) == 0;
}

bool raiseNiceCapability()
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[2] {};
    const uint32_t nice = 1u << CAP_SYS_NICE;
    data[0] = { nice, nice, nice };
    return syscall(SYS_capset, &header, data) == 0 && prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_SYS_NICE, 0, 0) == 0;
}

// Goes on as a desktop user: started as root, as the bench's user, which
// has no privilege; started as a user, as that user, within its own hard
// limit. `grant`: real-time priority is granted, by an rtprio limit where
// it can be raised, else by keeping the capability to set it. Answers how
// priority was granted; nothing when it cannot become the user.
std::optional<std::string> becomeDesktopUser(bool grant)
{
    rlimit limit {};
    getrlimit(RLIMIT_RTPRIO, &limit);
    if (geteuid() != 0) {
        limit.rlim_cur = grant ? std::min(kGrantedRtprio, limit.rlim_max) : 0;
        setrlimit(RLIMIT_RTPRIO, &limit);
        return "rtprio limit " + std::to_string(limit.rlim_cur);
    }
    const passwd* user = getpwnam(benchUser());
    if (!user || user->pw_uid == 0)
        return std::nullopt;
    rlimit wanted { grant ? kGrantedRtprio : 0, grant ? kGrantedRtprio : 0 };
    const bool limited = setrlimit(RLIMIT_RTPRIO, &wanted) == 0;
    const bool keepNice = grant && !limited;
    if (!limited && !grant) {
        limit.rlim_cur = 0;
        setrlimit(RLIMIT_RTPRIO, &limit);
    }
    if ((keepNice && !keepNiceCapabilityAcrossSetuid()) || setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0
        || setuid(user->pw_uid) != 0 || (keepNice && !raiseNiceCapability()))
        return std::nullopt;
    setenv("HOME", user->pw_dir, 1);
    if (keepNice)
        return std::string("CAP_SYS_NICE kept (the rtprio limit cannot be raised here)");
    getrlimit(RLIMIT_RTPRIO, &limit);
    return "rtprio limit " + std::to_string(limit.rlim_cur);
}

// The machine's load over the last minute, as uptime says it.
std::string loadAverage()
{
    double load = 0;
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = 0;
        std::fclose(file);
    }
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", load);
    return text;
}

// One row of the user table: a record played as a desktop user, the
// server run by that user too and going on without a late client, as on a
// desktop: every moment the program is late is heard as silence.
int playAsDesktopUser(uint32_t period, double seconds, bool low, bool grant, bool busy)
{
    const std::optional<std::string> granted = becomeDesktopUser(grant);
    if (!granted) {
        std::fprintf(stderr, "cannot run as the user %s\n", benchUser());
        return 1;
    }
    std::optional<Hogs> hogs;
    if (busy)
        hogs.emplace();
    // What the system gave the device's callback, which renders: the
    // limit allows it, the server's library or the program takes it.
    std::string scheduling = "unknown";
    const std::optional<Heard> heard = playThroughJack(period, seconds, low, Server::asDesktops, [&] {
        const platform::ThreadScheduling sound = platform::AudioOutput::state().scheduling;
        if (sound.known)
            scheduling = sound.realTime ? sound.policy + " " + std::to_string(sound.priority) : sound.policy;
    });
    if (!heard)
        return 1;
    const std::string load = busy ? "a CPU-bound process on each of " + std::to_string(std::thread::hardware_concurrency()) + " cores"
                                  : "none of its own, the machine's load average " + loadAverage();
    std::printf("| uid %u | %s, sound thread %s | %s | %s | %u | %.1f | %s |\n", unsigned(getuid()), granted->c_str(),
        scheduling.c_str(), load.c_str(),
        low ? "low-latency buffers" : "standard buffers", period, seconds, describeLateCycles(*heard).c_str());
    return 0;
}

// One row of the lag table: touches that double the speed's target for
// 0.3 s while the record plays at speed 1; each lag is from the touch to
// the first recorded frame that no longer follows the one before it.
int measureLag(uint32_t period, bool low)
{
    constexpr int kTouches = 12;
    jacktest::JackServer server(period, kRate);
    if (!server.running())
        return 1;
    jacktest::JackRecorder recorder(server, kProgramPorts, 60);
    useJackOutput();
    useLowLatency(low);
    fixtures::TemporaryDirectory directory;
    auto player = TTAudioPlayer::create(writeRecord(directory, 30).string());
    if (!player->load() || !recorder.connect())
        return 1;
    player->setSpeed(1);
    // Into the record, at speed 1.
    testsupport::waitUntil(
        [&] { return fixtures::firstSoundingFrame(recorder.recorded()) + kRate < recorder.frames(); }, 60s,
        kBetweenLooks);
    std::vector<Clock::time_point> touches;
    for (int touch = 0; touch < kTouches; ++touch) {
        // Held longer than a standard buffer, so that some render sees it.
        std::this_thread::sleep_for(700ms);
        touches.push_back(Clock::now());
        player->setSpeed(2);
        std::this_thread::sleep_for(300ms);
        player->setSpeed(1);
    }
    std::this_thread::sleep_for(1s);
    player->stop();
    const std::vector<int16_t> heard = recorder.recorded();
    std::vector<double> lags;
    size_t frame = fixtures::firstSoundingFrame(heard) + 1;
    for (const Clock::time_point touch : touches) {
        // The first frame played after the touch, then the first break.
        while (2 * frame < heard.size() && recorder.timeOfFrame(frame) < touch)
            ++frame;
        while (2 * frame < heard.size() && patternFrame(heard[2 * frame]) == uint16_t(patternFrame(heard[2 * (frame - 1)]) + 1))
            ++frame;
        if (2 * frame >= heard.size())
            break;
        lags.push_back(std::chrono::duration<double, std::milli>(recorder.timeOfFrame(frame) - touch).count());
        // Past this touch's change and its return to speed 1.
        frame += kRate * 6 / 10;
    }
    if (lags.empty())
        return 1;
    std::sort(lags.begin(), lags.end());
    std::printf("| %s | %u | %zu | %.1f | %.1f | %.1f |\n", low ? "low" : "standard", period, lags.size(), lags.front(),
        lags[lags.size() / 2], lags.back());
    return 0;
}

double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// The share of one core this process uses, in percent, over ten seconds
// that begin once what was just started has settled for one.
double idleCpuPercent()
{
    std::this_thread::sleep_for(1s);
    const double before = processCpuSeconds();
    const auto started = Clock::now();
    std::this_thread::sleep_for(10s);
    const double used = processCpuSeconds() - before;
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    return 100 * used / elapsed;
}

// One row of the idle table: a record loaded, the motor off (speed 0).
int measureIdle(uint32_t period, bool low)
{
    std::unique_ptr<jacktest::JackServer> server;
    if (period > 0) {
        server = std::make_unique<jacktest::JackServer>(period, kRate);
        if (!server->running())
            return 1;
        useJackOutput();
    } else {
        platform::AudioOutput::useNullSink();
    }
    useLowLatency(low);
    fixtures::TemporaryDirectory directory;
    auto player = TTAudioPlayer::create(writeRecord(directory, 5).string());
    if (!player->load())
        return 1;
    const double percent = idleCpuPercent();
    player->stop();
    std::printf("| %s | %s | %.2f %% |\n", period > 0 ? (std::to_string(period) + " frames").c_str() : "none (silent clock)",
        low ? "low" : "standard", percent);
    return 0;
}

// The peer of the idle rows: a JACK client of two ports that only writes
// silence, what any client costs at this period before it does anything.
int measureBareClient(uint32_t period)
{
    jacktest::JackServer server(period, kRate);
    if (!server.running())
        return 1;
    jack_client_t* client = jack_client_open("bare", JackNoStartServer, nullptr);
    if (!client)
        return 1;
    static jack_port_t* ports[2];
    ports[0] = jack_port_register(client, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    ports[1] = jack_port_register(client, "out_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(
        client,
        [](jack_nframes_t frames, void*) {
            for (jack_port_t* port : ports)
                std::memset(jack_port_get_buffer(port, frames), 0, frames * sizeof(float));
            return 0;
        },
        nullptr);
    if (!ports[0] || !ports[1] || jack_activate(client) != 0)
        return 1;
    const double percent = idleCpuPercent();
    jack_client_close(client);
    std::printf("| %u frames | a bare JACK client writing silence (the floor) | %.2f %% |\n", period, percent);
    return 0;
}

double loadSeconds()
{
    const char* text = std::getenv("SOLMIRA_BENCH_LOAD_SECONDS");
    return text ? std::atof(text) : 60;
}

// The priority a JACK server gives its clients' threads by default.
constexpr int kRecorderPriority = 5;

// This program's name as started: the rows run under it too, so that a
// sound server names their clients alike.
const char* programName = "SoundPathBenchmark";

// The recorder is the measurement's, not the program's: it runs at
// real-time priority, as a sound server's own clients do, even in a row
// that runs the program without it, so that what it misses is what the
// program did not play in time. Given from here, by root, to the threads of
// the row's process that bear its name, until the row ends; answers how it
// ended (waitpid's status).
int keepTheRecorderRealTime(pid_t rowProcess)
{
    int status = 0;
    while (waitpid(rowProcess, &status, WNOHANG) == 0) {
        for (const stall::ThreadOfProcess& thread : stall::threadsOf(rowProcess)) {
            // The row's main thread bears the name while it makes the recorder.
            if (thread.tid == rowProcess || thread.name != jacktest::JackRecorder::kRecorderThreadName
                || sched_getscheduler(thread.tid) == SCHED_FIFO)
                continue;
            sched_param priority {};
            priority.sched_priority = kRecorderPriority;
            sched_setscheduler(thread.tid, SCHED_FIFO, &priority);
        }
        std::this_thread::sleep_for(20ms);
    }
    return status;
}

// Runs this program again with `arguments`, whose one line is a row.
void row(const std::vector<std::string>& arguments)
{
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv { const_cast<char*>(programName), const_cast<char*>("--row") };
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    const int status = keepTheRecorderRealTime(pid);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string what;
        for (const std::string& argument : arguments)
            what += (what.empty() ? "" : " ") + argument;
        std::printf("| %s | (failed) |\n", what.c_str());
    }
}

void gapsTable()
{
    std::printf("\n| case | device period (frames) | seconds played | silence frames inserted |\n|---|---|---|---|\n");
    for (const char* period : { "64", "128", "256", "512", "1024", "2048", "4096" }) {
        row({ "record", period, "10", "standard buffers" });
        row({ "record-low", period, "10", "low-latency buffers" });
    }
    row({ "slow", std::to_string(kLoadedPeriod), "10" });
    if (const double seconds = loadSeconds(); seconds > 0)
        row({ "load", std::to_string(kLoadedPeriod), std::to_string(seconds) });
}

void userTable()
{
    std::printf("\n| user | real-time priority | load | buffers | device period (frames) | seconds played | cycles the program was late |\n"
                "|---|---|---|---|---|---|---|\n");
    for (const char* grant : { "0", "1" }) {
        for (const char* busy : { "0", "1" }) {
            for (const char* period : { "128", "256", "1024" }) {
                for (const char* low : { "0", "1" })
                    row({ "user", period, "10", low, grant, busy });
            }
        }
    }
}

void lagTable()
{
    std::printf("\n| buffers | device period (frames) | touches | min ms | median ms | max ms |\n|---|---|---|---|---|---|\n");
    row({ "lag", std::to_string(kLagPeriod), "0" });
    row({ "lag", std::to_string(kLagPeriod), "1" });
}

void idleTable()
{
    std::printf("\n| device period | buffers | CPU with a record loaded, motor off |\n|---|---|---|\n");
    for (const char* period : { "1024", "256", "128", "0" })
        row({ "idle", period, "0" });
    for (const char* period : { "1024", "256", "128" })
        row({ "bare", period });
    row({ "idle", "128", "1" });
    // A general DJ program playing in its light mode is what these rows
    // are best read beside, measured in the same run where one is installed.
    std::printf("| 256 frames | a general DJ program playing, its light mode (the peer) | no peer installed |\n");
}

int runRow(int argc, char** argv)
{
    const std::string kind = argv[0];
    const auto period = uint32_t(std::atoi(argv[1]));
    if (kind == "record" && argc >= 4)
        return playRecord(period, std::atof(argv[2]), argv[3]);
    if (kind == "record-low" && argc >= 4)
        return playRecord(period, std::atof(argv[2]), argv[3], true);
    if (kind == "slow" && argc >= 3) {
        slowReadMilliseconds.store(8);
        return playRecord(period, std::atof(argv[2]), "record read 8 ms slower per refill");
    }
    if (kind == "load" && argc >= 3) {
        Hogs hogs;
        const std::string label = "a CPU-bound process on each of " + std::to_string(std::thread::hardware_concurrency()) + " cores";
        return playRecord(period, std::atof(argv[2]), label.c_str());
    }
    if (kind == "user" && argc >= 6)
        return playAsDesktopUser(period, std::atof(argv[2]), std::atoi(argv[3]) != 0, std::atoi(argv[4]) != 0,
            std::atoi(argv[5]) != 0);
    if (kind == "lag" && argc >= 3)
        return measureLag(period, std::atoi(argv[2]) != 0);
    if (kind == "bare")
        return measureBareClient(period);
    if (kind == "idle" && argc >= 3)
        return measureIdle(period, std::atoi(argv[2]) != 0);
    return 2;
}

}

// The record reader's one read from the file, made slower for the row that
// asks: this definition stands in front of libsndfile's.
extern "C" sf_count_t sf_read_raw(SNDFILE* file, void* buffer, sf_count_t bytes)
{
    using Read = sf_count_t (*)(SNDFILE*, void*, sf_count_t);
    static const auto real = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "sf_read_raw"));
    if (const int delay = slowReadMilliseconds.load(); delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    return real(file, buffer, bytes);
}

int main(int argc, char** argv)
{
    programName = argv[0];
    if (argc > 2 && std::strcmp(argv[1], "--row") == 0)
        return runRow(argc - 2, argv + 2);
    const std::string only = argc > 1 ? argv[1] : "";
    if (only.empty() || only == "gaps")
        gapsTable();
    if (only.empty() || only == "lag")
        lagTable();
    if (only.empty() || only == "idle")
        idleTable();
    if (only.empty() || only == "user")
        userTable();
    return 0;
}
