// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

// The main thread runs the window's views and widgets, touches, timers and
// alerts. Two exceptions: the window's repaint is drawn on a thread of Qt's
// pool while the main thread waits for it (render/PoolPainting.h), and
// off-screen drawing of a view tree outside the window may run on any thread.
// Other threads reach the main thread only by queueing an operation, never by
// waiting for it.

namespace platform {

// Queues `operation` to run on the main thread after everything queued
// before it; returns at once. Safe from any thread.
void performOnMainThread(std::function<void()> operation);

// Runs `operation` on a new thread of its own; whatever the operation
// captures (a shared_ptr to its object) stays alive while it runs. `name`
// (15 characters at most) is what ps, top and a debugger show for it.
void detachThread(std::function<void()> operation, const char* name = nullptr);

bool isMainThread();
// Aborts naming `operation` when called off the main thread, in the builds
// that check thread rules (platform/ThreadRuleCheck.h): for what only the
// main thread may change.
void assertOnMainThread(const char* operation);

// Keeps `object` alive until the main loop has finished handling the event
// under way, then lets go of it: the deferred release.
void releaseLater(std::shared_ptr<void> object);

// Runs the requests queued so far, on the calling (main) thread. The
// application loop drains the queue by itself; tests without a loop call this.
void runPendingMainThreadRequests();

// The application loop attaches itself so that queued requests wake it up;
// before that (and after detaching) requests wait for
// runPendingMainThreadRequests. Main thread only.
void attachMainThreadQueueToEventLoop();
void detachMainThreadQueueFromEventLoop();

// The queue itself is plain C++, so that code without Qt (the motion model)
// can post to it; the event loop gives it `wakeUp`, which it calls (under its
// lock, from the posting thread) when a request arrives and none is pending,
// and wakes at once for requests already queued. An empty function detaches.
void setMainThreadWakeUp(std::function<void()> wakeUp);

}
