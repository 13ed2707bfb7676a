// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/audio/ThreadFreezer.h"

#include <dirent.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <fstream>

namespace stall {
namespace {

struct Freeze {
    const std::vector<pid_t>* tids;
    std::chrono::milliseconds duration;
};

// In the tracing process, which shares the traced one's memory and may
// only make system calls: the other threads may hold any lock.
int traceAndFreeze(void* argument)
{
    const Freeze& freeze = *static_cast<const Freeze*>(argument);
    const std::vector<pid_t>& tids = *freeze.tids;
    const std::chrono::milliseconds duration = freeze.duration;
    bool stopped = true;
    for (const pid_t tid : tids) {
        if (ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) != 0 || ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) != 0)
            stopped = false;
    }
    for (const pid_t tid : tids) {
        int status = 0;
        while (waitpid(tid, &status, __WALL) < 0 && errno == EINTR) {
        }
    }
    timespec left { time_t(duration.count() / 1000), long(duration.count() % 1000) * 1000000L };
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    for (const pid_t tid : tids)
        ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
    return stopped ? 0 : 1;
}

}

std::vector<ThreadOfProcess> threadsOf(pid_t pid)
{
    std::vector<ThreadOfProcess> threads;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* directory = opendir(tasks.c_str());
    if (!directory)
        return threads;
    while (const dirent* entry = readdir(directory)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream comm(tasks + "/" + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        threads.push_back({ pid_t(std::stoi(entry->d_name)), name });
    }
    closedir(directory);
    return threads;
}

bool freezeThreads(pid_t pid, const std::vector<pid_t>& tids, std::chrono::milliseconds duration)
{
    if (tids.empty())
        return false;
    // Where the system restricts tracing to a process's descendants, the
    // traced process lets its tracer in.
    if (pid == getpid())
        prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    // A process of its own that shares this one's memory: a fork would mark
    // every page copy-on-write, and the threads that go on running (the
    // sound device's) would stall on page faults of the harness's making.
    constexpr size_t kStackBytes = 64 * 1024;
    std::vector<char> stack(kStackBytes);
    Freeze freeze { &tids, duration };
    const pid_t tracer = clone(traceAndFreeze, stack.data() + stack.size(), CLONE_VM | SIGCHLD, &freeze);
    if (tracer < 0)
        return false;
    int status = 0;
    while (waitpid(tracer, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}
