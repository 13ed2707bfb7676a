// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/audio/ThreadFreezer.h"

#include <dirent.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <fstream>

namespace stall {
namespace {

// In the tracing child, which may only make system calls: the parent has
// other threads, whose locks the child may have copied held.
[[noreturn]] void traceAndFreeze(const std::vector<pid_t>& tids, std::chrono::milliseconds duration)
{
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
    _exit(stopped ? 0 : 1);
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
    const pid_t tracer = fork();
    if (tracer == 0)
        traceAndFreeze(tids, duration);
    if (tracer < 0)
        return false;
    int status = 0;
    while (waitpid(tracer, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}
