// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// Stops chosen threads of a running process for a while, each wherever it
// is, as a long page fault, a preempting process or a debugger would, and
// lets them go on: to measure what a stall of one thread costs the sound.
namespace stall {

struct ThreadOfProcess {
    pid_t tid;
    std::string name;
};

// The threads of process `pid` with their names (as ps shows them).
std::vector<ThreadOfProcess> threadsOf(pid_t pid);

// Stops the threads `tids` of process `pid` together for `duration`, then
// resumes them. Traced from a process of its own (no process may trace its
// own threads), so it works on this very process too, as long as the
// calling thread is not among them. Needs no privilege beyond owning the
// process. False when a thread could not be stopped.
bool freezeThreads(pid_t pid, const std::vector<pid_t>& tids, std::chrono::milliseconds duration);

}
