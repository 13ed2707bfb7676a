// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/services/MainThread.h"

#include "platform/Mutex.h"
#include "platform/ThreadRuleCheck.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <pthread.h>

#include <deque>
#include <thread>

namespace platform {
namespace {

const std::thread::id mainThreadId = std::this_thread::get_id();

// Receives the wake-up event that makes the event loop drain the queue.
class QueueWaker final : public QObject {
public:
    static constexpr QEvent::Type wakeUpType = static_cast<QEvent::Type>(QEvent::User + 17);

    bool event(QEvent* event) override
    {
        if (event->type() != wakeUpType)
            return QObject::event(event);
        runPendingMainThreadRequests();
        return true;
    }
};

// The queue outlives every thread that may post to it (the motion thread
// never ends), so it is made once and never destroyed.
struct RequestQueue {
    Mutex mutex;
    std::deque<std::function<void()>> requests SOLMIRA_GUARDED_BY(mutex);
    QueueWaker* waker SOLMIRA_GUARDED_BY(mutex) { nullptr };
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
    if (q.waker && !q.wakeUpPending) {
        q.wakeUpPending = true;
        QCoreApplication::postEvent(q.waker, new QEvent(QueueWaker::wakeUpType));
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

void attachMainThreadQueueToEventLoop()
{
    RequestQueue& q = queue();
    MutexLock lock(q.mutex);
    if (q.waker)
        return;
    q.waker = new QueueWaker;
    // Once the application starts to go away, requests must stop posting to
    // it: Qt frees the events still posted while tearing the application
    // down, which races with a thread posting more, and a waker left behind
    // would wait for a wake-up that never comes under the next application.
    // Post routines run first thing in the application's destructor.
    qAddPostRoutine(detachMainThreadQueueFromEventLoop);
    if (!q.requests.empty()) {
        q.wakeUpPending = true;
        QCoreApplication::postEvent(q.waker, new QEvent(QueueWaker::wakeUpType));
    }
}

void detachMainThreadQueueFromEventLoop()
{
    RequestQueue& q = queue();
    MutexLock lock(q.mutex);
    delete q.waker;
    q.waker = nullptr;
    q.wakeUpPending = false;
}

}
