// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/AudioThreadScheduling.h"

#include <sched.h>
#include <unistd.h>

namespace platform {
namespace {

// Asks the Linux scheduler how a thread is run and reports it as a ThreadScheduling. The policy
// and the priority come from two separate system calls, and a failure of either leaves the default
// result, whose known is false.
std::string policyName(int policy)
{
    switch (policy) {
    case SCHED_FIFO: return "SCHED_FIFO";
    case SCHED_RR: return "SCHED_RR";
    case SCHED_OTHER: return "SCHED_OTHER";
    case SCHED_BATCH: return "SCHED_BATCH";
    case SCHED_IDLE: return "SCHED_IDLE";
    default: return "policy " + std::to_string(policy);
    }
}

}

int currentThreadId()
{
    return int(gettid());
}

ThreadScheduling schedulingOfThread(int threadId)
{
    ThreadScheduling scheduling;
    // The kernel takes id 0 to mean the calling thread, so without this test the caller's own
    // scheduling would be reported.
    if (threadId <= 0)
        return scheduling;
    // Without its reset-on-fork flag, which RealtimeKit sets.
    const int policy = sched_getscheduler(threadId);
    sched_param parameters {};
    if (policy < 0 || sched_getparam(threadId, &parameters) != 0)
        return scheduling;
    const int plainPolicy = policy & ~SCHED_RESET_ON_FORK;
    scheduling.known = true;
    scheduling.realTime = plainPolicy == SCHED_FIFO || plainPolicy == SCHED_RR;
    scheduling.policy = policyName(plainPolicy);
    scheduling.priority = parameters.sched_priority;
    return scheduling;
}

}
