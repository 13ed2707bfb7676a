// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screen/services/MainThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace platform {
namespace {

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

// Main thread only: attaching and detaching are.
QueueWaker* attachedWaker = nullptr;

}

void attachMainThreadQueueToEventLoop()
{
    if (attachedWaker)
        return;
    attachedWaker = new QueueWaker;
    // Once the application starts to go away, requests must stop posting to
    // it: Qt frees the events still posted while tearing the application
    // down, which races with a thread posting more, and a waker left behind
    // would wait for a wake-up that never comes under the next application.
    // Post routines run first thing in the application's destructor.
    qAddPostRoutine(detachMainThreadQueueFromEventLoop);
    // The queue calls this under its lock, which the detaching takes before
    // the waker goes: no thread posts to a waker deleted.
    setMainThreadWakeUp([waker = attachedWaker] {
        QCoreApplication::postEvent(waker, new QEvent(QueueWaker::wakeUpType));
    });
}

void detachMainThreadQueueFromEventLoop()
{
    setMainThreadWakeUp(nullptr);
    delete attachedWaker;
    attachedWaker = nullptr;
}

}
