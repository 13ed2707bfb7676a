// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

// The main thread runs all view work, touches, timers and alerts, but for
// the window's painting, which it hands to a pool thread and waits for
// (render/PoolPainting.h). Other threads reach it only by queueing an
// operation, never by waiting for it.

namespace platform {

// Queues `operation` to run on the main thread after everything queued
// before it; returns at once. Safe from any thread.
void performOnMainThread(std::function<void()> operation);

// Runs `operation` on a new thread of its own; whatever the operation
// captures (a shared_ptr to its object) stays alive while it runs. `name`
// (15 characters at most) is what ps, top and a debugger show for it.
void detachThread(std::function<void()> operation, const char* name = nullptr);

bool isMainThread();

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

}
