// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/services/MainThread.h"

#include "platform/Mutex.h"
#include "platform/ThreadRuleCheck.h"

#include <pthread.h>

#include <deque>
#include <thread>

namespace platform {
namespace {

const std::thread::id mainThreadId = std::this_thread::get_id();

// The queue outlives every thread that may post to it (the motion thread
// never ends), so it is made once and never destroyed.
struct RequestQueue {
    Mutex mutex;
    std::deque<std::function<void()>> requests SOLMIRA_GUARDED_BY(mutex);
    std::function<void()> wakeUp SOLMIRA_GUARDED_BY(mutex);
    bool wakeUpPending SOLMIRA_GUARDED_BY(mutex) { false };
};

RequestQueue& queue()
{
    static auto* instance = new RequestQueue;
    return *instance;
}

}

void performOnMainThread(std::function<void()> operation)
{
    RequestQueue& q = queue();
    MutexLock lock(q.mutex);
    q.requests.push_back(std::move(operation));
    if (q.wakeUp && !q.wakeUpPending) {
        q.wakeUpPending = true;
        q.wakeUp();
    }
}

void detachThread(std::function<void()> operation, const char* name)
{
    std::thread([operation = std::move(operation), name] {
        if (name)
            pthread_setname_np(pthread_self(), name);
        operation();
    }).detach();
}

bool isMainThread()
{
    return std::this_thread::get_id() == mainThreadId;
}

void assertOnMainThread(const char* operation)
{
    checkThreadRule(isMainThread(), operation, "runs on the main thread only and was called on another");
}

void releaseLater(std::shared_ptr<void> object)
{
    // A queued request runs only after the event being handled has returned
    // to the loop, which is exactly when the release may happen.
    performOnMainThread([object = std::move(object)]() mutable { object.reset(); });
}

void runPendingMainThreadRequests()
{
    RequestQueue& q = queue();
    std::deque<std::function<void()>> batch;
    {
        MutexLock lock(q.mutex);
        batch.swap(q.requests);
        q.wakeUpPending = false;
    }
    // Requests queued while this batch runs wait for the next wake-up, so a
    // request that queues another cannot starve the event loop.
    for (auto& request : batch)
        request();
}

void setMainThreadWakeUp(std::function<void()> wakeUp)
{
    RequestQueue& q = queue();
    MutexLock lock(q.mutex);
    q.wakeUp = std::move(wakeUp);
    q.wakeUpPending = false;
    // Requests queued before the loop was there wake it up at once.
    if (q.wakeUp && !q.requests.empty()) {
        q.wakeUpPending = true;
        q.wakeUp();
    }
}

}
