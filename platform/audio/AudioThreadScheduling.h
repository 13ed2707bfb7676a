// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace platform {

// How the system schedules one thread, as a person would want to check it:
// whether the audio thread got real-time priority, whoever asked for it.
struct ThreadScheduling {
    // False when the thread is not known (it has not run, or has ended).
    bool known { false };
    bool realTime { false };
    // "SCHED_FIFO", "SCHED_RR", "SCHED_OTHER", ...
    std::string policy;
    int priority { 0 };
};

// The calling thread's system-wide id. A system call: once per thread.
int currentThreadId();
// The scheduling of the thread with system-wide id `threadId`, now.
ThreadScheduling schedulingOfThread(int threadId);

}
